// JAM bases as real sites have them: DOS paths through the drive map, huge
// or sparse index files, messages longer than the load cap, what other
// writers store (generic FLAGS kludges, 16-byte subfield heads, their own
// recipient checksums), peers that lock whole files, and the driver's state
// ended under open areas.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "foundation/util/paths.h"
#include "jam_fixture.h"
#include "tests/support/process.h"

namespace jamtest {
namespace {

namespace fs = std::filesystem;

class JamHostile : public JamTest {
 protected:
  // The header record of message n: offset of its 76 bytes in ".jhr".
  uint32_t hdr_at(const std::string& b, uint32_t n) { return u32(read_file(b + ".jdx"), (n - 1) * 8 + 4); }

  // Replaces the subfields of message n with `sf`, its SubfieldLen with `len`
  // (the new header goes to the end).
  void set_subfields(const std::string& b, uint32_t n, const std::string& sf, uint32_t len) {
    std::string jhr = read_file(b + ".jhr"), jdx = read_file(b + ".jdx");
    std::string hdr = jhr.substr(hdr_at(b, n), JAM_MSG_HDR_SIZE);
    put_u32(hdr, 8, len);
    put_u32(jdx, (n - 1) * 8 + 4, uint32_t(jhr.size()));
    write_file(b + ".jhr", jhr + hdr + sf);
    write_file(b + ".jdx", jdx);
  }
};

TEST_F(JamHostile, DosPathsReachTheFilesAndTheExportList) {
  fs::create_directories(dir + "/fido/JAM");
  fs::create_directories(dir + "/fido/LOG");
  set_drive_map('C', dir + "/fido");
  JamExit();
  JamInit("C:\\LOG\\", 0);
  TestArea& a = add_area("ECHO1", AREA_ECHO, MT_JAM, "C:\\JAM\\ECHO1");
  a->open();
  EXPECT_EQ(post(a, "Me", "All", "dos", "text\r", ATTR_LOC), 1u);
  a->close();
  clear_drive_map();
  for (const char* ext : {".jhr", ".jdx", ".jlr", ".jdt"})
    EXPECT_TRUE(fs::exists(dir + "/fido/JAM/ECHO1" + ext)) << ext;
  EXPECT_EQ(read_file(dir + "/fido/LOG/echomail.jam"), dir + "/fido/JAM/ECHO1 1\n");
  for (auto& e : fs::directory_iterator(fs::current_path()))
    EXPECT_EQ(e.path().filename().string().find("C:"), std::string::npos) << e.path();
}

TEST_F(JamHostile, AreasOutliveTheEndAndRestartOfTheirKind) {
  TestArea& a = make_area("alive", AREA_ECHO);
  a->open();
  ASSERT_EQ(post(a, "Ann", "Sysop Name", "one", "x\r"), 1u);
  JamExit();
  a->scan();
  EXPECT_EQ(post(a, "Ann", "Sysop Name", "two", "x\r"), 2u);
  JamInit(dir.c_str(), 0);
  Loaded m(2);
  EXPECT_EQ(a->load_msg(m.get()), 1);
  a->lastread_index = 2;
  a->close();  // writes the last-read record with the state it opened with
  a->open();
  EXPECT_EQ(a->lastread_index, 2u);
  a->close();
}

// A sparse index of 12 GiB, or one far longer than the headers could be:
// the scan reads a bounded part, reports the damage and writes nothing.
TEST_F(JamHostile, AHugeSparseIndexIsDamageNotAnEndlessRead) {
  TestArea& a = make_area("sparse", AREA_ECHO);
  a->open();
  ASSERT_EQ(post(a, "Ann", "All", "one", "x\r"), 1u);
  a->close();
  const std::string jdx = base("sparse") + ".jdx";
  ASSERT_EQ(::truncate(jdx.c_str(), int64_t{12} << 30), 0);
  const std::string jhr_before = read_file(base("sparse") + ".jhr");
  auto t0 = std::chrono::steady_clock::now();
  a->open();
  a->scan_area_pm();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(a->damaged());
  EXPECT_EQ(post(a, "Me", "All", "new", "x\r"), 0u);
  a->close();
  EXPECT_EQ(read_file(base("sparse") + ".jhr"), jhr_before);
  EXPECT_NE(log_text().find("could hold; the rest of it is not read."), std::string::npos) << log_text();
  EXPECT_EQ(g_exit_calls, 0);
}

// A NUL inside a stored body would end the text there, its SEEN-BY lines
// with it: the body is cut at the NUL as at the cap, the tail follows, and
// a save of the text unchanged keeps the stored body, NUL and all.
TEST_F(JamHostile, ANulInsideTheBodyIsCutAndKeptBySaves) {
  TestArea& a = make_area("nul", AREA_ECHO);
  a->open();
  const std::string full = "\x01MSGID: 1:2/3 4\rbefore\rafter\r * Origin: here (1:2/3)\rSEEN-BY: 2/3 2/4\r";
  ASSERT_EQ(post(a, "Ann", "All", "nul", full), 1u);
  std::string jdt = read_file(base("nul") + ".jdt");
  ASSERT_EQ(jdt, "before\rafter\r * Origin: here (1:2/3)\r");
  jdt[6] = '\0';
  write_file(base("nul") + ".jdt", jdt);
  Loaded cut(1);
  ASSERT_EQ(a->load_msg(cut.get()), 1);
  EXPECT_STREQ(cut->text, ("\x01MSGID: 1:2/3 4\rbefore\r[Message cut on loading: 6 of its " +
                           std::to_string(jdt.size()) + " bytes of text are shown.]\rSEEN-BY: 2/3 2/4\r")
                              .c_str());
  EXPECT_TRUE(cut->attr.word[1] & ATTR1_CUT);
  std::strcpy(cut->subject, "new subject");
  EXPECT_EQ(a->save_msg(KMSG_KEEP, cut.get()), 1);
  EXPECT_EQ(read_file(base("nul") + ".jdt"), jdt);
  Loaded back(1);
  ASSERT_EQ(a->load_msg(back.get()), 1);
  EXPECT_STREQ(back->subject, "new subject");
  EXPECT_STREQ(back->text, cut->text) << "the SEEN-BY line is still stored";
  a->close();
}

// A full save of a text cut on loading, unchanged, keeps the stored text
// whole; a header save too; a text the user replaced is stored as given.
TEST_F(JamHostile, ACutTextIsNeverSavedInPlaceOfTheStoredOne) {
  TestArea& a = make_area("long", AREA_ECHO);
  a->open();
  std::string body;
  while (body.size() < 3000) body += std::string(70, 'b') + "\r";
  const std::string full = "\x01MSGID: 1:2/3 4\r" + body + "--- Tear\r * Origin: here (1:2/3)\rSEEN-BY: 2/3 2/4\r";
  ASSERT_EQ(post(a, "Ann", "All", "long", full), 1u);
  kmb_settings.max_msg_size = 1000;
  const std::string stored_jdt = read_file(base("long") + ".jdt");
  Loaded cut(1);
  ASSERT_EQ(a->load_msg(cut.get()), 1);
  std::string shown = cut->text;
  EXPECT_NE(shown.find("\r[Message cut on loading: "), std::string::npos);
  EXPECT_EQ(shown.substr(shown.size() - 18), "\rSEEN-BY: 2/3 2/4\r");
  std::strcpy(cut->subject, "new subject");
  cut->attr.word[0] |= ATTR_RCV;
  EXPECT_EQ(a->save_msg(KMSG_KEEP, cut.get()), 1);
  EXPECT_EQ(a->save_hdr(KMSG_KEEP, cut.get()), 1);
  EXPECT_EQ(read_file(base("long") + ".jdt"), stored_jdt);
  kmb_settings.max_msg_size = 512000;
  Loaded back(1);
  ASSERT_EQ(a->load_msg(back.get()), 1);
  EXPECT_EQ(std::string(back->text), full);
  EXPECT_STREQ(back->subject, "new subject");
  EXPECT_TRUE(back->attr.word[0] & ATTR_RCV);

  kmb_settings.max_msg_size = 1000;
  Loaded edited(1);
  ASSERT_EQ(a->load_msg(edited.get()), 1);
  ktr_test::set_text(*edited.get(), "\x01MSGID: 1:2/3 4\rShort new text.\r");
  EXPECT_EQ(a->save_msg(KMSG_KEEP, edited.get()), 1);
  Loaded now(1);
  ASSERT_EQ(a->load_msg(now.get()), 1);
  EXPECT_STREQ(now->text, "\x01MSGID: 1:2/3 4\rShort new text.\r");
  a->close();
}

// What other writers store stays as they stored it: a FLAGS line kept as a
// generic kludge stays one and names no attribute; the attributes a FLAGS
// subfield names are not added to the stored Attribute by a save.
TEST_F(JamHostile, LoadSaveLoadKeepsSubfieldKindsAndAttributes) {
  TestArea& a = make_area("kinds", AREA_ECHO);
  a->open();
  ASSERT_EQ(post(a, "Ann", "All", "generic", "Body\r"), 1u);
  ASSERT_EQ(post(a, "Ann", "All", "typed", "Body\r"), 2u);
  std::string sf1, sf2;
  jam_append_subfield(sf1, JAMSF_SENDERNAME, "Ann");
  jam_append_subfield(sf1, JAMSF_FTSKLUDGE, "FLAGS DIR");
  jam_append_subfield(sf2, JAMSF_SENDERNAME, "Ann");
  jam_append_subfield(sf2, JAMSF_FLAGS, "IMM");
  set_subfields(base("kinds"), 1, sf1, uint32_t(sf1.size()));
  set_subfields(base("kinds"), 2, sf2, uint32_t(sf2.size()));
  for (uint32_t n : {1u, 2u}) {
    std::string before_sf, after_sf;
    uint32_t before_attr = 0, after_attr = 0;
    Attr loaded_attr{}, reloaded_attr{};
    {
      Loaded m(n);
      ASSERT_EQ(a->load_msg(m.get()), 1);
      loaded_attr = m->attr;
      std::string jhr = read_file(base("kinds") + ".jhr");
      uint32_t at = hdr_at(base("kinds"), n);
      before_attr = u32(jhr, at + 52);
      before_sf = jhr.substr(at + 76, u32(jhr, at + 8));
      ASSERT_EQ(a->save_msg(KMSG_KEEP, m.get()), 1);
    }
    Loaded m(n);
    ASSERT_EQ(a->load_msg(m.get()), 1);
    reloaded_attr = m->attr;
    std::string jhr = read_file(base("kinds") + ".jhr");
    uint32_t at = hdr_at(base("kinds"), n);
    after_attr = u32(jhr, at + 52);
    after_sf = jhr.substr(at + 76, u32(jhr, at + 8));
    EXPECT_EQ(after_sf, before_sf) << n;
    EXPECT_EQ(after_attr, before_attr) << n;
    EXPECT_EQ(reloaded_attr, loaded_attr) << n;
  }
  Loaded g(1), t(2);
  ASSERT_EQ(a->load_hdr(g.get()), 1);
  ASSERT_EQ(a->load_hdr(t.get()), 1);
  EXPECT_FALSE(g->attr.word[0] & ATTR_DIR);
  EXPECT_TRUE(t->attr.word[0] & ATTR_IMM);
  a->close();
}

// A writer that counts 16-byte subfield heads: its messages load whole
// wherever they stand, with the next message right behind them.
TEST_F(JamHostile, SixteenByteHeadCountsLoadAnywhereInTheBase) {
  TestArea& a = make_area("wide", AREA_ECHO);
  a->open();
  ASSERT_EQ(post(a, "x", "y", "z", "First body\r"), 1u);
  ASSERT_EQ(post(a, "x", "y", "z", "Second body\r"), 2u);
  std::string jhr = read_file(base("wide") + ".jhr"), jdx = read_file(base("wide") + ".jdx");
  // Message 1 rewritten as that writer does, followed directly by message 2.
  std::string sf;
  jam_append_subfield(sf, JAMSF_SENDERNAME, "Poster Person");
  jam_append_subfield(sf, JAMSF_SUBJECT, "Posted via nntp");
  jam_append_subfield(sf, JAMSF_MSGID, "2:250/1.5 1234abcd");
  std::string h1 = jhr.substr(hdr_at(base("wide"), 1), 76);
  std::string h2 = jhr.substr(hdr_at(base("wide"), 2), 76 + u32(jhr, hdr_at(base("wide"), 2) + 8));
  put_u32(h1, 8, uint32_t(sf.size() + 3 * 8));
  std::string out = jhr.substr(0, 1024);
  put_u32(jdx, 4, uint32_t(out.size()));
  out += h1 + sf;
  put_u32(jdx, 12, uint32_t(out.size()));
  out += h2;
  write_file(base("wide") + ".jhr", out);
  write_file(base("wide") + ".jdx", jdx);
  a->scan();
  Loaded m(1);
  ASSERT_EQ(a->load_msg(m.get()), 1);
  EXPECT_STREQ(m->from_name, "Poster Person");
  EXPECT_STREQ(m->subject, "Posted via nntp");
  EXPECT_STREQ(m->text, "\x01MSGID: 2:250/1.5 1234abcd\rFirst body\r");
  Loaded n(2);
  ASSERT_EQ(a->load_msg(n.get()), 1);
  EXPECT_STREQ(n->text, "Second body\r");
  EXPECT_FALSE(a->damaged());
  // A full save rewrites it in the standard form without carrying the next
  // header along as foreign subfields.
  ASSERT_EQ(a->save_msg(KMSG_KEEP, m.get()), 1);
  Loaded again(1);
  ASSERT_EQ(a->load_msg(again.get()), 1);
  EXPECT_STREQ(again->text, "\x01MSGID: 2:250/1.5 1234abcd\rFirst body\r");
  std::string now = read_file(base("wide") + ".jhr");
  uint32_t at = hdr_at(base("wide"), 1);
  EXPECT_EQ(u32(now, at + 8), uint32_t(now.size() - at - 76));
  a->close();
}

// Recipient checksums of another tosser's making: a sample of headers shows
// they disagree, and the personal scan then goes by the names (said once).
TEST_F(JamHostile, PersonalMailIsFoundByNameWhenTheIndexChecksumsDisagree) {
  TestArea& a = make_area("pm", AREA_ECHO);
  a->open();
  for (int i = 0; i < 30; ++i) post(a, "Ann", i % 3 == 0 ? "Sysop Name" : "All", "s", "x\r");
  a->close();
  std::string jdx = read_file(base("pm") + ".jdx");
  for (size_t r = 0; r < 30; ++r) put_u32(jdx, r * 8, 0x12345678u + uint32_t(r));
  write_file(base("pm") + ".jdx", jdx);
  for (int round = 0; round < 2; ++round) {
    a->scan_area_pm();
    EXPECT_EQ(a.pm.count(), 10u);
  }
  std::string log = log_text();
  size_t first = log.find("disagree with the headers");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("disagree with the headers", first + 1), std::string::npos);
}

// While we have the area open, a peer may lock any of its files whole.
TEST_F(JamHostile, APeerLocksEachWholeFileWhileTheAreaIsOpen) {
  TestArea& a = make_area("peerlock", AREA_ECHO);
  a->open();
  ASSERT_EQ(post(a, "Ann", "All", "s", "x\r"), 1u);
  const char* script =
      "import fcntl,sys\n"
      "for p in sys.argv[1:]:\n"
      "  f=open(p,'r+b')\n"
      "  try:\n"
      "    fcntl.lockf(f,fcntl.LOCK_EX|fcntl.LOCK_NB,0,0,0)\n"
      "    print('locked',p)\n"
      "  except OSError:\n"
      "    print('busy',p)\n"
      "  f.close()\n";
  std::vector<std::string> argv = {"python3", "-c", script};
  for (const char* ext : {".jhr", ".jdx", ".jlr", ".jdt"}) argv.push_back(base("peerlock") + ext);
  ASSERT_EQ(ktr_test::run_program(argv, dir + "/py.out"), 0);
  std::string out = read_file(dir + "/py.out");
  for (const char* ext : {".jhr", ".jdx", ".jlr", ".jdt"})
    EXPECT_NE(out.find("locked " + base("peerlock") + ext), std::string::npos) << out;
  a->close();
}

}  // namespace
}  // namespace jamtest
