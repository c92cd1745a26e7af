/*
 * Exercises the in-place tokenizer for configuration lines. A call takes one token off the front
 * of a writable line, ends it with a NUL inside that same buffer and moves the cursor to the rest.
 * Tokens are therefore pointers into the line and stay valid only as long as it does. The tests
 * cover single cuts, whole-line walks, the shorter variant for a rest whose comment is already
 * gone, and the hash of a token.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/util/crc.h"
#include "foundation/util/tokens.h"

namespace {

// Copies of the token and of the text left behind it, which outlive the buffer they were cut from.
struct Cut {
  std::string token;
  std::string rest;
};

Cut cut(const std::string& line, bool split) {
  std::vector<char> buf(line.begin(), line.end());
  // The tokenizer works on a C string, and a vector adds no terminator by itself.
  buf.push_back('\0');
  char* cursor = buf.data();
  char* token = nullptr;
  get_keyval_token(token, cursor, split);
  // Both must point into the caller's text.
  EXPECT_TRUE(token >= buf.data() && token < buf.data() + buf.size());
  // The cursor may rest on the final NUL, which buf.size() includes, but not beyond it.
  EXPECT_TRUE(cursor >= buf.data() && cursor < buf.data() + buf.size());
  return Cut{token, cursor};
}

TEST(Tokenizer, QuotingSeparatorsAndComments) {
  struct Row { const char* line; bool split; const char* token; const char* rest; };
  const Row rows[] = {
      {"  AREA  \"two words\" ; comment  ", false, "AREA", "\"two words\""},
      {"\"two words\"", false, "two words", ""},
      {"A,B, C", false, "A,B", "C"},
      {"A,B,, C", false, "A,B", "C"},
      {"A,B,", false, "A,B,", ""},  // ran to the end: commas stay
      {"\"say \\\"hi\\\"\" next", false, "say \\\"hi\\\"", "next"},
      {"'single q' rest", false, "single q", "rest"},
      {"'open to the end", false, "open to the end", ""},
      {"(a \"b\" c) tail", false, "a \"b\" c", "tail"},
      {"(unclosed", false, "unclosed", ""},
      {"name=value", true, "name", "value"},
      {"name = value", true, "name", "value"},
      {"name =   value more", true, "name", "value more"},
      {"name=value", false, "name=value", ""},
      {"KEY value ; comment", false, "KEY", "value"},
      {"KEY ;all comment", false, "KEY", ""},
      {"KEY \"a;b\" c ; cut", false, "KEY", "\"a;b\" c"},
      {"KEY \"a\\\";b\" c", false, "KEY", "\"a\\\";b\" c"},  // an escaped quote does not close
      {"KEY a\\\";b", false, "KEY", "a\\\""},                  // nor open a quote
      {"KEY 'a;b'", false, "KEY", "'a"},                 // single quotes do not protect
      {"\tKEY\x01value\r\n", false, "KEY", "value"},
      {"", false, "", ""},
      {"   ", false, "", ""},
  };
  for (const Row& r : rows) {
    Cut c = cut(r.line, r.split);
    EXPECT_EQ(c.token, r.token) << r.line;
    EXPECT_EQ(c.rest, r.rest) << r.line;
  }
}

TEST(Tokenizer, WalksALineTokenByToken) {
  // An array and not a pointer to a literal, since the tokenizer writes terminators into the text.
  char line[] = "AREA  \"My Echo\" FIDO.ECHO,  J  ; a comment";
  char* cursor = line;
  char* token = nullptr;
  std::vector<std::string> seen;
  for (;;) {
    get_token(token, cursor);
    // The end of the line shows as an empty token, not as a null pointer.
    if (!*token) break;
    seen.emplace_back(token);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"AREA", "My Echo", "FIDO.ECHO", "J"}));
}

// Once a get_token has cut the rest at its comment, the words behind can
// be taken without looking for it again: the same words.
TEST(Tokenizer, WordsOfARestCutOnceAreTheSame) {
  const char* lines[] = {"EchoArea \"My; Echo\" FIDO.ECHO /srv/fido -$ 2:280/1 ; comment",
                         "EchoArea 'x y' TAG path ; c", "EchoArea \"a\\\";b\" c d"};
  for (const char* l : lines) {
    // Each walk changes its text, so both need a copy of their own.
    std::string a = l, b = l;
    char* ca = a.data();
    char* cb = b.data();
    char* token = nullptr;
    // This first call removes the comment from both copies; the short variant relies on that
    // having happened.
    get_token(token, ca);
    get_token(token, cb);
    for (;;) {
      char* ta;
      char* tb;
      get_token(ta, ca);
      get_token_in_cut_rest(tb, cb);
      EXPECT_STREQ(ta, tb) << l;
      EXPECT_STREQ(ca, cb) << l;
      // Tested after the comparisons, so the final empty token and rest are compared too.
      if (!*ta) break;
    }
  }
}

TEST(Tokenizer, TokenCrcIsTheUpperCasedKeywordHash) {
  char line[] = "  include other.cfg";
  char* cursor = line;
  char* token = nullptr;
  // The hash ignores case, but the token itself keeps its spelling: "include" gives the value of
  // "INCLUDE".
  EXPECT_EQ(get_token_crc(token, cursor), 0x379B);
  EXPECT_STREQ(token, "include");
  EXPECT_STREQ(cursor, "other.cfg");
}

}  // namespace
