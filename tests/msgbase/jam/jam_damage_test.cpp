// Damaged and hostile bases: each gives a clear report or skips the damaged
// message, nothing crashes, and not one byte of a damaged base is written.
#include <functional>
#include <map>
#include <string>

#include "jam_fixture.h"

namespace jamtest {
namespace {

using Files = std::map<std::string, std::string>;

// Damages JAM bases byte by byte and checks what the driver still lists and loads, and that it
// leaves the files alone. For each case a healthy base of three messages is written through the
// driver, read into a map from extension to bytes, damaged there and written back. The same map is
// later the expected content of the files. A last test keeps the damage within one message's
// subfields, which must not mark the base as damaged.
struct DamageCase {
  const char* name;
  std::function<void(Files&)> damage;
  std::vector<uint32_t> listed;   // what the scan lists
  std::vector<uint32_t> loadable;  // what load_msg gives 1 for
};

// An index record has 8 bytes with the header offset in its second half, so message 3 is looked up
// at byte 20. This holds while numbering starts at 1, and must be read before the index is
// damaged.
uint32_t hdr_of(Files& f, uint32_t n) { return u32(f[".jdx"], (n - 1) * 8 + 4); }

class JamDamageTest : public JamTest {
 protected:
  Files snapshot(const std::string& b) {
    Files f;
    for (const char* ext : {".jhr", ".jdx", ".jlr", ".jdt"}) f[ext] = read_file(b + ext);
    return f;
  }
};

TEST_F(JamDamageTest, DamagedBasesAreReportedAndNeverWritten) {
  // Listing and loading can differ: a header without its signature is still listed but not loaded.
  // Text or subfields past the end leave all three messages loadable, yet the base counts as
  // damaged. In the last case the base number becomes 0xFFFFFFFE, so the three index records would
  // be 0xFFFFFFFE, 0xFFFFFFFF and, wrapped round, 0; only the first two are listed.
  const DamageCase cases[] = {
      {"truncated_jhr",
       [](Files& f) { f[".jhr"].resize(hdr_of(f, 3) + 30); },
       {1, 2},
       {1, 2}},
      {"subfields_past_end",
       [](Files& f) { put_u32(f[".jhr"], hdr_of(f, 3) + 8, 0x7FFFFFF0u); },
       {1, 2, 3},
       {1, 2, 3}},
      {"text_past_end",
       [](Files& f) { put_u32(f[".jhr"], hdr_of(f, 2) + 64, 0xFFFFFF00u); },
       {1, 2, 3},
       {1, 2, 3}},
      {"text_offset_past_end",
       [](Files& f) { put_u32(f[".jhr"], hdr_of(f, 1) + 60, 0xFFFFFFF0u); },
       {1, 2, 3},
       {1, 2, 3}},
      {"index_points_nowhere",
       [](Files& f) { put_u32(f[".jdx"], 8 + 4, 0x7FFFFFFFu); },
       {1, 3},
       {1, 3}},
      {"index_points_into_base_header",
       [](Files& f) { put_u32(f[".jdx"], 4, 12); },
       {2, 3},
       {2, 3}},
      {"header_without_signature",
       [](Files& f) { f[".jhr"][hdr_of(f, 2)] = 'X'; },
       {1, 2, 3},
       {1, 3}},
      {"wrong_base_signature",
       [](Files& f) { f[".jhr"][0] = 'X'; },
       {},
       {}},
      {"short_base_header",
       [](Files& f) { f[".jhr"].resize(600); f[".jdx"].clear(); },
       {},
       {}},
      {"index_not_whole_records",
       [](Files& f) { f[".jdx"] += std::string(3, '\0'); },
       {1, 2, 3},
       {1, 2, 3}},
      // One file of the pair emptied: the other's messages are not gone,
      // and a new message must not take a number beside them.
      {"emptied_index",
       [](Files& f) { f[".jdx"].clear(); },
       {},
       {}},
      {"empty_header_file",
       [](Files& f) { f[".jhr"].clear(); },
       {},
       {}},
      {"numbers_past_the_top",
       [](Files& f) { put_u32(f[".jhr"], 20, 0xFFFFFFFEu); },
       {0xFFFFFFFEu, 0xFFFFFFFFu},
       {0xFFFFFFFEu, 0xFFFFFFFFu}},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name is also the file name, so no case meets the files of another.
    TestArea& a = make_area(c.name, AREA_ECHO);
    a->open();
    post(a, "Ann", "Sysop Name", "one", "First body\r");
    post(a, "Bob", "Sysop Name", "two", "\x01MSGID: 1:2/3 4\rSecond body\r");
    post(a, "Cy", "All", "three", "Third body\r * Origin: o (1:2/3)\rSEEN-BY: 2/3\r");
    a->close();
    Files f = snapshot(base(c.name));
    c.damage(f);
    for (auto& [ext, bytes] : f) write_file(base(c.name) + ext, bytes);

    a->scan_area_pm();
    a->open();
    std::vector<uint32_t> listed(a.list.entries(), a.list.entries() + a.list.count());
    EXPECT_EQ(listed, c.listed);
    std::vector<uint32_t> loadable;
    for (uint32_t n : {1u, 2u, 3u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
      // Separate records, so that nothing left by one call can help the next.
      Loaded h(n), m(n), d(n);
      int hl = a->load_hdr(h.get());
      int ml = a->load_msg(m.get());
      EXPECT_EQ(hl, ml) << n;
      if (ml) loadable.push_back(n);
      // The lines are not looked at; the dump only has to survive the damage.
      a->dump_lines(d.get());
    }
    EXPECT_EQ(loadable, c.loadable);
    EXPECT_TRUE(a->damaged());
    // Nothing may be written now: not a header, not a new message, not the mark.
    Loaded m(c.loadable.empty() ? 1 : c.loadable.front());
    // The result is not checked, since in the cases with nothing loadable this is message 1 and
    // the load fails.
    a->load_hdr(m.get());
    m->attr.word[0] |= ATTR_RCV;
    EXPECT_EQ(a->save_hdr(KMSG_KEEP, m.get()), 0);
    EXPECT_EQ(post(a, "Me", "You", "new", "text\r"), 0u);
    EXPECT_EQ(a->del_msg(m.get()), 0);
    // Moves the mark to the last listed message, so that close() has a changed mark which it must
    // not write.
    a->lastread_index = a.list.count();
    a->close();
    EXPECT_EQ(snapshot(base(c.name)), f);
    EXPECT_EQ(g_exit_calls, 0);
  }
  std::string text = log_text();
  EXPECT_NE(text.find("A JAM msgbase is damaged; it is not written to."), std::string::npos);
  EXPECT_NE(text.find("The base header has no JAM signature."), std::string::npos);
  EXPECT_NE(text.find("index records point past the end"), std::string::npos);
  EXPECT_NE(text.find("run past the end of the file."), std::string::npos);
  // Three records of 8 bytes and the 3 bytes added by that case make 27.
  EXPECT_NE(text.find("The index is not a whole number of records (27 bytes)."), std::string::npos);
}

TEST_F(JamDamageTest, HostileSubfieldLengthsAreCutToTheArea) {
  TestArea& a = make_area("hostile", AREA_ECHO);
  a->open();
  post(a, "Ann", "All", "s", "Body\r");
  Files f = snapshot(base("hostile"));
  uint32_t off = hdr_of(f, 1);
  // A subfield area of 30 bytes whose one subfield claims 4 GB, then a head cut short.
  std::string sf;
  jam_append_subfield(sf, JAMSF_SENDERNAME, "Ann Whole Name");
  put_u32(sf, 4, 0xFFFFFFFFu);
  sf += std::string("\x02\x00\x00", 3);
  std::string& jhr = f[".jhr"];
  // Taken before the new header is appended, so the index points at the old end of the file, where
  // that header will start.
  put_u32(f[".jdx"], 4, uint32_t(jhr.size()));
  // The copied 76 bytes keep the text offset and length, so the body still loads.
  std::string hdr = jhr.substr(off, 76);
  put_u32(hdr, 8, uint32_t(sf.size()));
  jhr += hdr + sf;
  for (auto& [ext, bytes] : f) write_file(base("hostile") + ext, bytes);

  Loaded m(1);
  ASSERT_EQ(a->load_msg(m.get()), 1);
  // The area has 25 bytes: a head of 8, the name of 14 and 3 more. The claimed length is cut to
  // the 17 bytes after the head, so the name takes in the 0x02 and ends at the NUL behind it.
  EXPECT_EQ(std::string(m->from_name), std::string("Ann Whole Name") + std::string("\x02", 1));
  EXPECT_STREQ(m->text, "Body\r");
  Loaded d(1);
  std::vector<std::string> lines = a->dump_lines(d.get());
  bool cut_reported = false;
  for (const std::string& l : lines) cut_reported |= l.find("is too long (4294967295)!") != std::string::npos;
  EXPECT_TRUE(cut_reported);
  EXPECT_FALSE(a->damaged());  // the damage stays inside the subfield area
  a->close();
}

}  // namespace
}  // namespace jamtest
