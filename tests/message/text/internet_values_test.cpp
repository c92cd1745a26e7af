// RFC-822 addresses split as Python's email.utils.parseaddr splits them,
// and Message-IDs in their FidoNet form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message/control_values.h"
#include "message/message_id.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

struct Split {
  std::string name, addr;
};

Split ours(const std::string& text) {
  char name[128], addr[128];
  ParseInternetAddr(text.c_str(), name, sizeof name, addr, sizeof addr);
  return {name, addr};
}

TEST(InternetAddress, CommonFormsAsParseaddrSplitsThem) {
  // The harder forms are the comma inside quotation marks, which does not separate addresses, and
  // the relay route before the colon, which is not part of the address.
  const std::vector<std::string> forms = {
      "jane@example.org",
      "<jane@example.org>",
      "Jane Doe <jane@example.org>",
      "\"Jane Doe\" <jane@example.org>",
      "\"Doe, Jane\" <jane@example.org>",
      "jane@example.org (Jane Doe)",
      "<@relay.example.net:jane@example.org>",
      "  Jane   <jane@example.org>  ",
  };
  ktr_test::TempDir dir;
  std::string input;
  for (const std::string& f : forms) input += f + "\n";
  ktr_test::write_file(dir.file("in.txt"), input);
  ASSERT_EQ(ktr_test::run_program({"python3", "-c",
                                   "import sys,email.utils\n"
                                   "for l in open(sys.argv[1]).read().split('\\n')[:-1]:\n"
                                   "  n,a=email.utils.parseaddr(l); print(n); print(a)\n",
                                   dir.file("in.txt")},
                                  dir.file("out.txt")),
            0);
  const std::string out = ktr_test::read_file(dir.file("out.txt"));
  std::vector<std::string> lines;
  for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(out.substr(at, nl - at));
  // Checked before the loop, which would otherwise index past the end if Python printed fewer
  // lines.
  ASSERT_EQ(lines.size(), 2 * forms.size()) << out;
  for (size_t i = 0; i < forms.size(); ++i) {
    const Split s = ours(forms[i]);
    EXPECT_EQ(s.name, lines[2 * i]) << forms[i];
    EXPECT_EQ(s.addr, lines[2 * i + 1]) << forms[i];
  }
}

TEST(InternetAddress, OurOwnRules) {
  // Expected values are written out here because these are our own choices. Round brackets hold a
  // name only when no angle brackets are present; otherwise they stay part of the name, as in
  // "Jane (home)".
  const struct Case {
    const char* text;
    const char* name;
    const char* addr;
  } cases[] = {
      {"a@b.c, d@e.f", "", "a@b.c"},            // only the first of a list
      {"Jane (home) <jane@x.org>", "Jane (home)", "jane@x.org"},
      {"(Jane) jane@x.org", "", "(Jane) jane@x.org"},
      {"Jane (jane@x.org)", "Jane", "jane@x.org"},  // the part with the '@' is the address
      {"jane@x.org <Jane>", "Jane", "jane@x.org"},
      {"broken (name", "", "broken (name"},     // an unmatched '(' stays with the address
      {"name)", "", "name)"},
      {"jane@x.org (Jane (the) Doe)", "Jane (the) Doe", "jane@x.org"},  // nested brackets stay
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const Split s = ours(c.text);
    EXPECT_EQ(s.name, c.name) << c.text;
    EXPECT_EQ(s.addr, c.addr) << c.text;
  }
  // Eight bytes leave room for seven characters and the NUL, so both parts are cut and still
  // terminated.
  char name[8], addr[8];
  ParseInternetAddr("Janet Longname <janet@example.org>", name, sizeof name, addr, sizeof addr);
  EXPECT_STREQ(name, "Janet L");
  EXPECT_STREQ(addr, "janet@e");
}

TEST(MessageIdToMsgid, FidoFormsOfInternetIds) {
  // An id that is not in the MSGID_ form is kept whole and followed by a checksum of eight hex
  // digits.
  EXPECT_EQ(MessageIdToMsgid("abc", "", "MSGID"), "\x01MSGID: abc 352441c2");
  // =3A becomes a colon, =2F a slash and _ a blank, and the part from the @ on is dropped, which
  // leaves 1:2/3 abcd.
  EXPECT_EQ(MessageIdToMsgid("<MSGID_1=3A2=2F3_abcd@fidonet.org>", "ANY", "MSGID"), "\x01MSGID: 1:2/3 abcd");
  // Marker and hex digits are accepted in lower case. The =4 before the @ lacks its second digit
  // and stays as text.
  EXPECT_EQ(MessageIdToMsgid("<msgid_1=3a2=2f3_ab=4@x>", "", "REPLY"), "\x01REPLY: 1:2/3 ab=4");
  EXPECT_EQ(MessageIdToMsgid("<MSGID_1=3A2=", "", "REPLY"), "\x01REPLY: 1:2");  // cut short
  // The echo id counts in the checksum, upper-cased.
  EXPECT_EQ(MessageIdToMsgid("abc", "echo", "MSGID"), MessageIdToMsgid("abc", "ECHO", "MSGID"));
  EXPECT_NE(MessageIdToMsgid("abc", "echo", "MSGID"), MessageIdToMsgid("abc", "", "MSGID"));
  const std::string quoted = MessageIdToMsgid("a \"b\"", "", "MSGID");
  // An id with quotation marks is put in quotes and its own are doubled. The first 17 characters
  // are the 8 of the keyword part and the 9 of the quoted id; the checksum after them is left out.
  EXPECT_EQ(quoted.substr(0, 17), "\x01MSGID: \"a \"\"b\"\"\"");
}

// A received id never ends its control line or starts another: an escaped
// control character stays as its escape, one that arrived as it is goes.
TEST(MessageIdToMsgid, ControlCharactersNeverReachTheLine) {
  // Just the escapes for control characters are kept back; the _ in the same id still becomes a
  // blank.
  EXPECT_EQ(MessageIdToMsgid("<MSGID_1=3A2=2F3_ab=0D=01PID:_x=00@x>", "", "MSGID"),
            "\x01MSGID: 1:2/3 ab=0D=01PID: x=00");
  EXPECT_EQ(MessageIdToMsgid("<MSGID_1=3A2=2F3_a\rb@x>", "", "MSGID"), "\x01MSGID: 1:2/3 ab");
  // Equal results, checksum included, show that raw control characters are removed before the
  // checksum is taken.
  EXPECT_EQ(MessageIdToMsgid("ab\r\x01" "c", "", "REPLY"), MessageIdToMsgid("abc", "", "REPLY"));
}

}  // namespace
