// The keyword table and the small word tables inside arguments: every listed
// hash is its name's keyword hash, no two names of one table can be mistaken
// for each other (nor a keyword for a reader keyword), no name of ours takes
// a foreign program's value, and the user documentation lists every name.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/event_keys.h"
#include "config/ext_options.h"
#include "config/keyword_table.h"
#include "foundation/util/crc.h"
#include "tests/config/foreign_hashes.h"

namespace {

const char* const kReaderKeywords[] = {"IF",      "ELIF",     "ELSEIF",   "ELSE",      "ENDIF", "IGNORE",
                                       "INCLUDE", "AREAFILE", "NOOPLINE", "REMARKLINE"};

TEST(KeywordTable, HashesAreTheNamesHashesAndNeverCollide) {
  std::map<uint16_t, std::string> seen;
  auto claim = [&](uint16_t hash, const std::string& who) {
    auto [it, fresh] = seen.emplace(hash, who);
    EXPECT_TRUE(fresh) << who << " collides with " << it->second;
  };
  for (const char* r : kReaderKeywords) claim(keyword_hash(r), std::string("reader ") + r);
  size_t current = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    for (const KeywordEntry& e : KeywordsOfLetter(letter)) {
      EXPECT_EQ(e.hash, keyword_hash(e.name)) << e.name;
      EXPECT_EQ(e.name[0], letter) << e.name;
      EXPECT_NE(e.handler, nullptr) << e.name;
      claim(e.hash, e.name);
      ++current;
    }
  }
  for (const KeywordEntry& e : OldKeywordNames()) {
    EXPECT_EQ(e.hash, keyword_hash(e.name)) << e.name;
    claim(e.hash, std::string("old ") + e.name);
  }
  EXPECT_EQ(current, 319u);
  // Only the names given by their meaning hash to a foreign value: none
  // of ours does.
  for (const auto& [hash, who] : seen)
    EXPECT_FALSE(ktr_test::is_foreign_hash(ktr_test::kForeignKeywordHashes, hash)) << who;
  EXPECT_EQ(OldKeywordNames().count, 102u);
  EXPECT_EQ(KeywordsOfLetter('Y').count, 0u);
  EXPECT_EQ(KeywordsOfLetter('1').count, 0u);
}

// Each small table is looked up by hash, so two words of one table must
// differ in it, and none may take a foreign word's value.
void check_word_table(const char* table, const std::vector<std::string>& words) {
  std::map<uint16_t, std::string> seen;
  for (const std::string& w : words) {
    const uint16_t h = keyword_hash(w);
    auto [it, fresh] = seen.emplace(h, w);
    EXPECT_TRUE(fresh) << table << ": " << w << " collides with " << it->second;
    EXPECT_FALSE(ktr_test::is_foreign_hash(ktr_test::kForeignWordHashes, h)) << table << ": " << w;
  }
}

TEST(KeywordTable, WordTablesInsideArguments) {
  std::vector<std::string> options;
  for (const ExtOptionWord& w : kExtOptionWords) options.push_back(w.word);
  EXPECT_EQ(options.size(), 16u);
  check_word_table("external-program options", options);
  std::vector<std::string> events;
  for (const EventName& e : kEventNames) {
    events.push_back(e.name);
    EXPECT_EQ(e.key, keyword_hash(e.name)) << e.name;
  }
  check_word_table("events", events);
  check_word_table("disguise pairs", {"ORIGIN", "TEARLINE", "SEEN-BY"});
}

TEST(KeywordTable, LookupIsByLetterThenOldNames) {
  EXPECT_NE(FindKeyword('a', keyword_hash("address"), false), nullptr);
  // A hash is found only under its own initial letter.
  EXPECT_EQ(FindKeyword('B', keyword_hash("ADDRESS"), false), nullptr);
  // KESTLANG is only an old name: the switch decides.
  EXPECT_NE(FindKeyword('K', keyword_hash("KESTLANG"), true), nullptr);
  EXPECT_EQ(FindKeyword('K', keyword_hash("KESTLANG"), false), nullptr);
  // An old name leads to the handler of its current keyword.
  const KeywordEntry* old = FindKeyword('S', keyword_hash("SCANAREA"), true);
  const KeywordEntry* now = FindKeyword('A', keyword_hash("AREASCAN"), false);
  ASSERT_TRUE(old && now);
  EXPECT_EQ(old->handler, now->handler);
}

TEST(KeywordTable, DocumentationListsEveryName) {
  std::ifstream in(std::string(KTR_SOURCE_DIR) + "/docs/keywords.md");
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string doc = ss.str();
  ASSERT_FALSE(doc.empty());
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    for (const KeywordEntry& e : KeywordsOfLetter(letter))
      EXPECT_NE(doc.find(std::string("`") + e.name + "`"), std::string::npos) << e.name;
  for (const KeywordEntry& e : OldKeywordNames())
    EXPECT_NE(doc.find(std::string("`") + e.name + "`"), std::string::npos) << e.name;
  for (const ExtOptionWord& w : kExtOptionWords)
    EXPECT_NE(doc.find(std::string("`") + w.word + "`"), std::string::npos) << w.word;
  for (const EventName& e : kEventNames)
    EXPECT_NE(doc.find(std::string("`") + e.name + "`"), std::string::npos) << e.name;
}

}  // namespace
