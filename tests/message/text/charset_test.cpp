// Character sets: the compiled tables read back from KESTXLAT.KSO (made by
// the configuration's compiler from a table that iconv's LATIN-1 to CP437
// conversion gives), the translation a message's CHRS kludge or its area
// asks for, and the escape tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/xlat_compiler.h"
#include "message/charset_xlat.h"
#include "tests/message/message_test_env.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"

namespace {

using ktr_test::line_texts;
using ktr_test::ReaderEnv;
using Texts = std::vector<std::string>;

// The CP437 byte iconv makes of each LATIN-1 code from 128 (empty where
// CP437 has none); empty when iconv did not run.
std::vector<std::string> iconv_latin1_to_cp437(const std::string& dir) {
  std::string input;
  for (int c = 128; c < 256; ++c) {
    input += static_cast<char>(c);
    input += '\n';
  }
  ktr_test::write_file(dir + "/latin1.txt", input);
  if (ktr_test::run_program({"iconv", "-c", "-f", "ISO-8859-1", "-t", "CP437", dir + "/latin1.txt"},
                            dir + "/cp437.txt") < 0)
    return {};
  std::vector<std::string> lines;
  const std::string text = ktr_test::read_file(dir + "/cp437.txt");
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  return lines.size() == 128 ? lines : std::vector<std::string>{};
}

// KESTXLAT.KSO with the LATIN-1 to IBMPC table and a Composed escape table,
// compiled from their sources by the configuration.
class CharsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cp437 = iconv_latin1_to_cp437(env.cfg.dir.string());
    ASSERT_EQ(cp437.size(), 128u) << "iconv did not run";
    std::string table = "; LATIN-1 to CP437 from iconv\n1\n0\n2\nIBMPC\nIBMPC\n";
    for (const std::string& o : cp437)
      table += o.empty() ? std::string("\\0\n") : "\\d" + std::to_string(static_cast<unsigned char>(o[0])) + "\n";
    env.cfg.write("latin1in.tbl", table + "END\n");
    env.cfg.write("compose.esc", "Composed\ne' \\d130\na` \\d133\nEND\n");
    env.cfg.write("i51.esc", "I51\nAe \\d142\nEND\n");
    env.cfg.compile(
        "XLATTABLE LATIN-1 IBMPC latin1in.tbl\n"
        "XLATESCAPE COMPOSED COMPOSED compose.esc\n"
        "XLATESCAPE I51 I51 i51.esc\n");
    ASSERT_TRUE(CompileXlat());
    ASSERT_EQ(LoadXlatEscapeTables(), 2);
  }
  // The CP437 byte of a LATIN-1 code.
  char ibm(unsigned char latin1) { return cp437[latin1 - 128][0]; }

  ReaderEnv env;
  std::vector<std::string> cp437;
};

TEST_F(CharsetTest, TheCompiledTableTranslatesAsIconvDoes) {
  EXPECT_EQ(LoadXlatTable("LATIN-1 2", "IBMPC"), 2u);
  const XlatTable* t = CurrentXlatTable();
  ASSERT_NE(t, nullptr);
  for (int c = 128; c < 256; ++c) {
    if (c == 0x8D) continue;  // below
    const std::string& want = cp437[static_cast<size_t>(c - 128)];
    ASSERT_EQ(t->count[c], want.size()) << c;
    if (!want.empty()) {
      EXPECT_EQ(t->bytes[c][0], static_cast<uint8_t>(want[0])) << c;
    }
  }
  EXPECT_EQ(t->count[0x8D], 1);  // soft CRs stay what they are
  EXPECT_EQ(t->bytes[0x8D][0], 0x8D);
  EXPECT_EQ(LoadXlatTable("KOI8-R", "IBMPC"), 0u);
  EXPECT_EQ(CurrentXlatTable(), t);  // the old table stays
}

TEST_F(CharsetTest, AChrsKludgeTranslatesTextAndHeader) {
  env.plain_area(AREA_ECHO);
  ReaderMsg m;
  std::strcpy(m.from_name, "Ren\xe9");
  std::strcpy(m.subject, "Caf\xe9");
  env.format(m, "\x01" "CHRS: LATIN-1 2\rcr\xe8me br\xfbl\xe9" "e\r", 80);
  EXPECT_STREQ(m.charset, "LATIN-1 2");
  EXPECT_EQ(m.charset_level, 2u);
  EXPECT_EQ(line_texts(m)[1], std::string("cr") + ibm(0xE8) + "me br" + ibm(0xFB) + "l" + ibm(0xE9) + "e");
  EXPECT_EQ(std::string(m.from_name), std::string("Ren") + ibm(0xE9));
  EXPECT_EQ(std::string(m.subject), std::string("Caf") + ibm(0xE9));

  // A file request's subject names files: it stays as it is.
  ReaderMsg frq;
  frq.attr.word[0] = ATTR_FRQ;
  std::strcpy(frq.subject, "Caf\xe9.zip");
  env.format(frq, "\x01" "CHRS: LATIN-1 2\rx\r", 80);
  EXPECT_STREQ(frq.subject, "Caf\xe9.zip");

  // Without a kludge nothing is translated.
  ReaderMsg plain;
  env.format(plain, "cr\xe8me\r", 80);
  EXPECT_EQ(line_texts(plain), Texts{"cr\xe8me"});
  EXPECT_STREQ(plain.charset, "");
}

TEST_F(CharsetTest, TheAreaImportSetTranslatesUnlessItIsTheLocalSet) {
  env.plain_area(AREA_ECHO);
  env.settings().xlatimport = "LATIN-1";
  ReaderMsg m;
  env.format(m, "cr\xe8me\r", 80);
  EXPECT_EQ(line_texts(m), Texts{std::string("cr") + ibm(0xE8) + "me"});
  EXPECT_STREQ(m.charset, "LATIN-1");
  env.settings().xlatimport = "ibmpc";
  env.format(m, "cr\xe8me\r", 80);
  EXPECT_EQ(line_texts(m), Texts{"cr\xe8me"});
}

TEST_F(CharsetTest, EscapeTables) {
  env.plain_area(AREA_ECHO);
  ReaderMsg m;
  env.format(m, "caf" "e\x8D'" " \x02" "Ae x\r", 80);
  EXPECT_EQ(line_texts(m), Texts{"caf\x82 \x8E x"});
  char out[32];
  // Without a table nothing is looked up.
  EXPECT_STREQ(XlatStr(out, sizeof out, "\xe9\x02" "Ae", 2, nullptr, false), "\xe9\x02" "Ae");
  LoadXlatTable("LATIN-1", "IBMPC");
  // Level 0: the escapes, but no translation.
  EXPECT_STREQ(XlatStr(out, sizeof out, "e\x8D' \x02" "Ae\xe9", 0, CurrentXlatTable(), false), "\x82 \x8E\xe9");
  EXPECT_EQ(std::string(XlatStr(out, sizeof out, "=E9\xe9", 2, CurrentXlatTable(), true)),
            std::string(2, ibm(0xE9)));
  EXPECT_EQ(std::string(XlatStr(out, 3, "\xe9\xe9\xe9\xe9", 2, CurrentXlatTable(), false)),
            std::string(2, ibm(0xE9)));  // cut to the buffer
}

}  // namespace
