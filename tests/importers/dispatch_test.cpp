// The one table of importer names: every name in any case reaches its
// importer, any word of the hash 0x8007 reaches FastEcho's, every row has
// its importer, and names that are no program's are reported on the line.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/util/crc.h"
#include "tests/importers/importer_site.h"

namespace {

using ktr_test::ImportEnv;
using Read = void (kareafile::*)(char*);

// Finds a four-letter word whose keyword_hash is the target by trying all 26^4 = 456976 words from
// AAAA on. It returns an empty string when none matches, so the caller must check for that before
// using the word.
std::string word_of_hash(uint16_t target) {
  std::string w = "AAAA";
  for (int i = 0; i < 26 * 26 * 26 * 26; ++i) {
    // The digits are taken from a copy, since dividing i itself would upset the count. The first
    // letter is the lowest base-26 digit: i = 27 gives 1, 1, 0, 0 and so BBAA.
    int v = i;
    for (char& c : w) {
      c = static_cast<char>('A' + v % 26);
      v /= 26;
    }
    if (keyword_hash(w) == target) return w;
  }
  return "";
}

// Gives nullptr both for a name without a row and for a row whose read is null; a test that must
// tell the two apart has to ask find_importer itself.
Read importer_of(const std::string& name) {
  const AreafileImporter* row = kareafile::find_importer(keyword_hash(name));
  return row ? row->read : nullptr;
}

TEST(AreafileDispatch, EveryNameInAnyCaseFindsItsImporter) {
  size_t n = 0;
  const AreafileImporter* table = kareafile::importer_table(n);
  // A row added to or taken from the table needs this number changed too.
  ASSERT_EQ(n, 33u);
  std::set<uint16_t> hashes;
  for (size_t i = 0; i < n; ++i) {
    hashes.insert(table[i].hash);
    // A row may have no keyword and is then reached by its hash alone, so there is no name to
    // check it against.
    if (table[i].keyword) {
      EXPECT_EQ(keyword_hash(table[i].keyword), table[i].hash) << table[i].keyword;
    }
  }
  // The lookup gets nothing but the hash, so two rows sharing one could not be told apart; a
  // duplicate would leave the set smaller than n.
  EXPECT_EQ(hashes.size(), n);

  const std::string any = word_of_hash(0x8007);
  ASSERT_FALSE(any.empty());
  const struct {
    std::string name;
    Read read;
  } cases[] = {
      {"AreasBBS", &kareafile::read_areasbbs}, {"areasbbs", &kareafile::read_areasbbs},
      {"AREASBBS", &kareafile::read_areasbbs}, {"DBRIDGE", &kareafile::read_dbridge},
      {"dbridge", &kareafile::read_dbridge},   {"D'Bridge", &kareafile::read_dbridge},
      {"Dutchie", &kareafile::read_dutchie},   {"EZYCOM", &kareafile::read_ezycom},
      {"frontdoor", &kareafile::read_frontdoor}, {"FastEcho", &kareafile::read_fastecho},
      {"FASTECHO", &kareafile::read_fastecho}, {any, &kareafile::read_fastecho},
      {"fidopcb", &kareafile::read_fidopcb},   {"FMail", &kareafile::read_fmail},
      {"GECHO", &kareafile::read_gecho},       {"imail", &kareafile::read_imail},
      {"squish", &kareafile::read_squish},     {"MAXIMUS", &kareafile::read_maximus},
      {"pcboard", &kareafile::read_pcboard},   {"TimEd", &kareafile::read_timed},
      {"TosScan", &kareafile::read_tosscan},   {"ra-echo", &kareafile::read_raecho},
      {"RAECHO", &kareafile::read_raecho},     {"xmail", &kareafile::read_xmail},
      {"FastEchoo", nullptr},                  {"TosScann", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(importer_of(c.name), c.read) << c.name;
  // Every row has its importer; a misspelt name is no row.
  for (size_t i = 0; i < n; ++i) EXPECT_NE(table[i].read, nullptr) << (table[i].keyword ? table[i].keyword : any);
  // Asked directly because importer_of would give the same nullptr for a row lacking its importer.
  EXPECT_EQ(kareafile::find_importer(keyword_hash("FastEchoo")), nullptr);
}

TEST(AreafileDispatch, LinesReachTheImporterOrAreReported) {
  ImportEnv env;
  // Both loops name this same readable list, so only the importer name decides whether its one
  // area appears.
  const std::string file = env.write("areas.bbs", "/srv/a A.ECHO\n");
  for (const char* name : {"AreasBBS", "areasbbs", "AREASBBS"}) {
    env.compile(std::string("AREAFILE ") + name + " " + file + "\n");
    EXPECT_EQ(ImportEnv::echo_ids(), "A.ECHO") << name;
    EXPECT_EQ(ImportEnv::output().find("No area-file importer"), std::string::npos) << name;
    // AREAS is shared by all the rounds: an area left here would spoil the count of 0 expected
    // below.
    AREAS.reset();
  }
  // Names that are no program's say so on the line, so that a misspelt name
  // shows.
  for (const char* name : {"TosScann", "FastEchoo"}) {
    // Emptied so that the message found below can only come from this name's compile.
    ImportEnv::output().clear();
    env.compile(std::string("AREAFILE ") + name + " " + file + "\n");
    EXPECT_EQ(AREAS.count(), 0u) << name;
    EXPECT_NE(ImportEnv::output().find("No area-file importer \"" + std::string(name) + "\""), std::string::npos)
        << ImportEnv::output();
  }
}

}  // namespace
