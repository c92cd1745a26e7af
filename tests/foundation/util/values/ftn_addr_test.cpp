/*
 * Checks a four-part address of zone, net, node and point, held as signed 16-bit fields in which
 * -2 stands for any and -3 for unknown. Text is parsed over the fields already present, or over
 * zeros with the reset form, and a domain goes to a separate buffer of the caller. Further tests
 * cover formatting, the round trip back through the parser, ordering, pattern matching and the
 * eight stored bytes.
 */
#include "foundation/util/ftn_addr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Takes plain ints so that the cases need no casts; values above 32767 are written as their signed
// form, such as 65000 - 65536.
ftn_addr A(int z, int n, int nd, int p) {
  ftn_addr a;
  a.set(static_cast<int16_t>(z), static_cast<int16_t>(n), static_cast<int16_t>(nd),
        static_cast<int16_t>(p));
  return a;
}

// Prints the raw signed fields without using make_string, so parse failures do not depend on the
// formatter and -2 stays visible as a number.
std::string Show(const ftn_addr& a) {
  return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node) + "." +
         std::to_string(a.point);
}

struct ParseCase {
  const char* text;
  ftn_addr before;
  ftn_addr after;
  const char* domain;  // expected domain buffer afterwards
};

TEST(FtnAddrParse, FormsOverExistingFields) {
  const ftn_addr pre = A(9, 9, 9, 9);
  // A part given in the text resets the ones after it that are missing: 234/56 keeps zone 9 but
  // turns point 9 into 0. A star with nothing after it spreads to the lower parts, so 1:* gives -2
  // for net, node and point.
  const ParseCase cases[] = {
      {"1:234/56.7", pre, A(1, 234, 56, 7), ""},  // a zone without domain clears it
      {"234/56", pre, A(9, 234, 56, 0), "old"},  // zone kept
      {".5", pre, A(9, 9, 9, 5), "old"},         // only the point
      {"56", pre, A(9, 9, 56, 0), "old"},        // a bare number is a node
      {"1:*", pre, A(1, -2, -2, -2), ""},
      {"*", pre, A(-2, -2, -2, -2), "old"},
      {"1:234", pre, A(1, 234, 0, 0), ""},       // zone and net: node and point 0
      {"2:?/1", pre, A(2, -3, 1, 0), ""},
      {"othernet#1:234/56", pre, A(1, 234, 56, 0), "othernet"},
      {"1:234/56@othernet", pre, A(1, 234, 56, 0), "othernet"},
      {"1:234/56.7@fidonet,rest", pre, A(1, 234, 56, 7), "fidonet"},
      {"56@net", pre, A(9, 9, 56, 0), "net"},
      {"1:234/56 2:345/67", pre, A(1, 234, 56, 0), ""},  // stops at the blank
      {"1:234/56\t9", pre, A(1, 234, 56, 0), ""},
      {"<1:234/56>", pre, pre, "old"},                  // changes nothing
      {"1:234/56{comment 2:3/4}", pre, A(1, 234, 56, 0), ""},
      {"1:234/56{unterminated 7", pre, A(1, 234, 56, 0), ""},
      {"1:70000/1", pre, A(1, 70000 - 65536, 1, 0), ""},  // kept to 16 bits
      {"1:99999999999999999999/1", pre, A(1, -1, 1, 0), ""},  // 10^20 - 1 is 0xFFFF mod 2^16
      {"", pre, pre, "old"},
      {"Fido", pre, pre, "old"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    ftn_addr a = c.before;
    // The preset tells a buffer that was left alone ("old") from one that was cleared ("").
    char domain[41] = "old";
    const char* r = a.parse(c.text, domain, sizeof domain);
    EXPECT_EQ(Show(c.after), Show(a));
    EXPECT_STREQ(c.domain, domain);
    // The result is normally the domain buffer itself, compared here as a pointer. After a leading
    // '<' it is a separate empty text, while the buffer keeps its content.
    if (c.text[0] == '<')
      EXPECT_STREQ("", r);
    else
      EXPECT_EQ(r, domain);
  }
}

TEST(FtnAddrParse, WithoutDomainBufferAndReset) {
  ftn_addr a = A(3, 3, 3, 3);
  // Without a buffer both domain forms are skipped, and the address between them is still read.
  EXPECT_STREQ("", a.parse("dom#1:2/3@x", nullptr, 0));
  EXPECT_EQ(Show(A(1, 2, 3, 0)), Show(a));

  a = A(3, 3, 3, 3);
  // Starts from zeros, so the missing zone becomes 0; plain parse would have kept the 3.
  a.reset_parse("234/56.1");
  EXPECT_EQ(Show(A(0, 234, 56, 1)), Show(a));

  // A text starting with '<' yields the empty text even with a domain buffer.
  char d[41] = "keep";
  EXPECT_STREQ("", a.parse("<x>", d, sizeof d));
  EXPECT_STREQ("keep", d);
}

TEST(FtnAddrParse, DomainIsBoundedByItsBuffer) {
  // An over-long domain is cut to the buffer, and parsing ends at the end of
  // the text without reading further.
  const std::string longdom(200, 'd');
  char small[8];
  // No terminator is left in the buffer, so the one found afterwards must come from the parser.
  std::memset(small, 'X', sizeof small);
  ftn_addr a;
  a.parse(("1:2/3@" + longdom).c_str(), small, sizeof small);
  EXPECT_STREQ("ddddddd", small);
  EXPECT_EQ(Show(A(1, 2, 3, 0)), Show(a));

  std::memset(small, 'X', sizeof small);
  // With the domain in front, cutting it must not stop the scan: the address comes after 200
  // characters and the '#'.
  a.reset_parse((longdom + "#1:2/3").c_str(), small, sizeof small);
  EXPECT_STREQ("ddddddd", small);
  EXPECT_EQ(Show(A(1, 2, 3, 0)), Show(a));

  // Size 1 holds only the terminator.
  char one[1] = {'X'};
  a.reset_parse("1:2/3@dom", one, sizeof one);
  EXPECT_EQ('\0', one[0]);
}

TEST(FtnAddrParse, ParsePart) {
  int16_t f = 7;
  EXPECT_TRUE(ftn_addr::parse_part(f, "*"));
  EXPECT_EQ(FTN_ANY, f);
  EXPECT_TRUE(ftn_addr::parse_part(f, "?x"));
  EXPECT_EQ(FTN_UNKNOWN, f);
  // Text after the part is allowed. 65535 does not fit a signed 16-bit field and is held as -1.
  EXPECT_TRUE(ftn_addr::parse_part(f, "65535/"));
  EXPECT_EQ(-1, f);
  // Set again so that the failing calls below prove they leave the field untouched.
  f = 7;
  EXPECT_FALSE(ftn_addr::parse_part(f, "x1"));
  EXPECT_FALSE(ftn_addr::parse_part(f, ""));
  EXPECT_FALSE(ftn_addr::parse_part(f, "-1"));
  EXPECT_EQ(7, f);
}

TEST(FtnAddrFormat, Forms) {
  struct {
    ftn_addr a;
    const char* domain;
    // 0 leaves the domain out, 1 puts it in front with '#', 2 behind with '@'.
    int kind;
    const char* want;
  } cases[] = {
      {A(1, 234, 56, 0), nullptr, 0, "1:234/56"},
      {A(0, 234, 56, 0), nullptr, 0, "234/56"},
      {A(1, 0, 56, 7), "dom", 1, ""},
      {A(1, 234, 56, 7), "othernet", 1, "othernet#1:234/56.7"},
      {A(1, 234, 56, 7), "othernet", 2, "1:234/56.7@othernet"},
      {A(1, 234, 56, 7), "othernet", 0, "1:234/56.7"},
      {A(1, 234, 56, 7), "", 2, "1:234/56.7"},
      {A(-2, -2, -2, -2), nullptr, 0, "*:*/*.*"},
      {A(1, -3, 5, -3), nullptr, 0, "1:?/5.?"},
      {A(-1, -1, -1, -1), nullptr, 0, "65535:65535/65535.65535"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    char buf[FTN_ADDR_DOMAIN_TEXT_SIZE];
    EXPECT_STREQ(c.want, c.a.make_string(buf, sizeof buf, c.domain, c.kind));
    // The string overload has to give the same text as the buffer one.
    EXPECT_EQ(c.want, c.a.make_string(c.domain, c.kind));
  }
  // The largest text fits the advertised size; a short buffer is cut, not
  // overrun.
  char exact[FTN_ADDR_TEXT_SIZE];
  EXPECT_STREQ("65535:65535/65535.65535", A(-1, -1, -1, -1).make_string(exact, sizeof exact));
  // Six bytes hold five characters and the terminator, so "/56.7" is lost.
  char shortbuf[6] = "XXXXX";
  EXPECT_STREQ("1:234", A(1, 234, 56, 7).make_string(shortbuf, sizeof shortbuf));
}

TEST(FtnAddrFormat, RoundTripThroughParse) {
  const ftn_addr list[] = {A(1, 234, 56, 7), A(2, 5020, 1, 0), A(65535 - 65536, 1, 1, 1), A(1, -2, -2, -2)};
  for (const ftn_addr& a : list) {
    char d[41];
    ftn_addr b;
    // A point of 0 is not written, and parsing brings it back as 0.
    b.reset_parse(a.make_string("fsxnet", FTN_DOMAIN_BEHIND).c_str(), d, sizeof d);
    EXPECT_EQ(Show(a), Show(b));
    EXPECT_STREQ("fsxnet", d);
  }
}

TEST(FtnAddrCompare, LevelsAndUnsignedOrder) {
  // The sign gives the order and the size names the first part that differs: 1 zone, 2 net, 3
  // node, 4 point.
  EXPECT_EQ(-4, ftn_addr::compare(A(1, 2, 3, 4), A(1, 2, 3, 5)));
  EXPECT_EQ(1, ftn_addr::compare(A(2, 1, 1, 0), A(1, 9, 9, 0)));
  EXPECT_EQ(0, ftn_addr::compare(A(1, 2, 3, 4), A(1, 2, 3, 4)));
  EXPECT_EQ(-3, ftn_addr::compare(A(1, 2, 3, 9), A(1, 2, 4, 0)));
  // Fields compare as unsigned, so -2 counts as 65534 and sorts above 32767, and -3, as 65533,
  // sorts just below it.
  EXPECT_EQ(2, ftn_addr::compare(A(1, -2, 0, 0), A(1, 32767, 0, 0)));
  EXPECT_EQ(2, ftn_addr::compare(A(1, -3, 0, 0), A(1, 65000 - 65536, 0, 0)));
  EXPECT_EQ(-2, ftn_addr::compare(A(1, -3, 0, 0), A(1, -2, 0, 0)));
}

TEST(FtnAddrMatch, Patterns) {
  const ftn_addr a = A(1, 234, 56, 7);
  EXPECT_TRUE(ftn_addr::match(a, A(1, 234, -2, -2)));
  // Unknown is no wildcard: -3 in the pattern matches just a -3 in the address.
  EXPECT_FALSE(ftn_addr::match(a, A(1, -3, 56, 7)));
  ftn_addr any;
  any.set_all(FTN_ANY);
  EXPECT_TRUE(ftn_addr::match(a, any));
  EXPECT_TRUE(ftn_addr::match(A(1, -3, 56, 7), A(1, -3, 56, 7)));
  EXPECT_FALSE(ftn_addr::match(a, A(1, 234, 56, 8)));
  // Wildcards in the address are not wildcards for the pattern.
  EXPECT_FALSE(ftn_addr::match(A(1, -2, 1, 0), A(1, 5, 1, 0)));
}

TEST(FtnAddrStored, EncodeDecodeLittleEndian) {
  const ftn_addr a = A(1, 0x1234, -2, 0x7F01);
  uint8_t b[8];
  a.encode(b);
  // Zone, net, node and point in that order, two bytes each with the low byte first; -2 becomes FE
  // FF.
  const uint8_t want[8] = {0x01, 0x00, 0x34, 0x12, 0xFE, 0xFF, 0x01, 0x7F};
  EXPECT_EQ(0, std::memcmp(b, want, 8));
  EXPECT_EQ(a, ftn_addr::decode(b));
}

}  // namespace
