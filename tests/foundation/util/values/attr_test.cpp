/*
 * Checks a set of message attributes held as two 32-bit words: reading it from keywords, merging,
 * writing it as text and storing it in eight bytes. Parsing and merging add bits to what is there,
 * while the text follows a fixed order of its own and is bounded by the caller's buffer.
 */
#include "foundation/util/attr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

Attr Make(uint32_t w0, uint32_t w1) {
  Attr a;
  a.word[0] = w0;
  a.word[1] = w1;
  return a;
}

TEST(AttrParse, SubstringsIgnoringCase) {
  struct {
    const char* text;
    uint32_t w0, w1;
  } cases[] = {
      {"PVT K/S crash", ATTR_PVT | ATTR_KS | ATTR_CRA, 0},
      {"LOCK", ATTR_LOC, 0},
      {"del scn fax prn r/o nwm", 0, ATTR1_DEL | ATTR1_SCN | ATTR1_FAX | ATTR1_PRN | ATTR1_RO | ATTR1_NWM},
      {"a/s uns Let", ATTR_AS | ATTR_UNS | ATTR_LET, 0},
      {"PV", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Attr a;
    attr_parse(a, c.text);
    EXPECT_EQ(c.w0, a.word[0]);
    EXPECT_EQ(c.w1, a.word[1]);
  }
  // Bits are only added.
  Attr a = Make(ATTR_HLD, ATTR1_POS);
  attr_parse(a, "pvt");
  EXPECT_EQ(ATTR_HLD | ATTR_PVT, a.word[0]);
  EXPECT_EQ(ATTR1_POS, a.word[1]);
  // A null text is accepted and leaves the bits as they were.
  attr_parse(a, nullptr);
  EXPECT_EQ(ATTR_HLD | ATTR_PVT, a.word[0]);
}

TEST(AttrParse, EveryKeywordFindsItsBit) {
  const char* all =
      "PVT CRA RCV SNT ATT TRS ORP K/S LOC HLD RSV FRQ RRQ RRC ARQ URQ GRP IMM DIR TFS KFS LOK A/S ZON "
      "HUB XMA CFM HIR COV SIG LET UNS DEL NWM ROT HEX UPD TOU FMU SCN POS R/O NOK FAX PRN";
  Attr a;
  attr_parse(a, all);
  EXPECT_EQ(0xFFFFFFFFu, a.word[0]);
  EXPECT_EQ(ATTR1_DEFINED, a.word[1]);
}

TEST(AttrMerge, Word1OnlyNamedBits) {
  Attr d = Make(ATTR_PVT, 0);
  attr_merge(d, Make(0x80000002u, 0xFFFF0002u));
  EXPECT_EQ(ATTR_PVT | ATTR_CRA | ATTR_UNS, d.word[0]);
  // The mask keeps the low 13 bits, so 0xFFFF0002 leaves 2.
  EXPECT_EQ(0x1FFFu & 0xFFFF0002u, d.word[1]);
}

TEST(AttrText, OrderAndTrimming) {
  EXPECT_EQ("Pvt Cra K/s", attr_text(Make(ATTR_PVT | ATTR_CRA | ATTR_KS, 0)));
  EXPECT_EQ("DEL Rcv Pvt", attr_text(Make(ATTR_PVT | ATTR_RCV, ATTR1_DEL)));
  // This bit has no word in the text form, so setting it alone gives an empty text.
  EXPECT_EQ("", attr_text(Make(0, ATTR1_NWM)));
  EXPECT_EQ("", attr_text(Attr{}));
  EXPECT_EQ("Fax Rsv Grp Scn Prn", attr_text(Make(ATTR_RSV | ATTR_GRP, ATTR1_FAX | ATTR1_SCN | ATTR1_PRN)));
}

TEST(AttrText, FullSetFitsTheBuffer) {
  const char* want =
      "DEL Rcv Snt Uns Imm Dir Lok Tfs Kfs Pvt Cra Loc Hld K/s Frq URq Att ARq RRq RRc Trs Orp A/s "
      "Zon Hub Xma Cfm Hir Cov Sig Let Fax Rsv Grp Scn Prn";
  // The eight spare bytes, filled with X, show a write past the size passed in.
  char buf[ATTR_TEXT_SIZE + 8];
  std::memset(buf, 'X', sizeof buf);
  attr_text(buf, ATTR_TEXT_SIZE, Make(0xFFFFFFFFu, 0xFFFFFFFFu));
  EXPECT_STREQ(want, buf);
  EXPECT_LT(std::strlen(want), ATTR_TEXT_SIZE);
  EXPECT_EQ('X', buf[ATTR_TEXT_SIZE]);  // nothing written beyond the size

  // A short buffer is cut and stays terminated.
  char small[9];
  // Eight characters fit beside the terminator, which would be "DEL Rcv" and a blank; the trailing
  // blank is not kept.
  EXPECT_STREQ("DEL Rcv", attr_text(small, sizeof small, Make(0xFFFFFFFFu, 0xFFFFFFFFu)));
}

TEST(AttrStored, EncodeDecode) {
  const Attr a = Make(0x80000102u, 0x00001001u);
  uint8_t b[8];
  a.encode(b);
  // Word 0 comes first, low byte first: 0x80000102 becomes 02 01 00 80.
  const uint8_t want[8] = {0x02, 0x01, 0x00, 0x80, 0x01, 0x10, 0x00, 0x00};
  EXPECT_EQ(0, std::memcmp(want, b, 8));
  EXPECT_EQ(a, Attr::decode(b));
}

}  // namespace
