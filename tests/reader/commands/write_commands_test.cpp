// The write command and the quote buffer on real JAM bases: files written
// and read back (overwrite, append, short names, '*'), the header block and
// its width, the print device as an appended file and as a FIFO that the
// test reads (init and reset strings, page breaks), a full disk and a file
// size limit that fail loudly, the printer names, the quote buffer's file
// names per format, its symbolic links refused, and the message records
// and bases that stay as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "reader/quote_buffer.h"
#include "reader/reader_commands.h"
#include "reader/write_msg.h"
#include "reader/write_msgs.h"
#include "services/event_sounds.h"
#include "tests/reader/commands/command_site.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_size_limit.h"

namespace {

using ktr_test::CommandSite;
using ktr_test::SiteMessage;
using ktr_test::snap_shows;
using ktr_test::snaps;

std::vector<int>& tunes() {
  static std::vector<int> t;
  return t;
}
void record(int number, const std::vector<TuneNote>&) { tunes().push_back(number); }
// The job events among the tunes: GotIt for JobDone, TooBad for JobFailed.
std::string job_events() {
  std::string s;
  for (int t : tunes())
    if (t == 1 || t == 2) s += t == 1 ? "done " : "failed ";
  return s;
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class WriteCommands : public CommandSite {
 protected:
  void SetUp() override {
    CommandSite::SetUp();
    tunes().clear();
    SetTuneHook(record);
  }
  void TearDown() override {
    SetTuneHook(nullptr);
    CommandSite::TearDown();
  }
  // Three messages to the user in a JAM area; the second has a kludge and
  // control characters, the third 70 lines.
  void three(const std::string& more = "") {
    start("AREA WRITE.AREA \"Write test\" J " + base("write") + "\n", more);
    std::vector<SiteMessage> list(3);
    for (int i = 0; i < 3; ++i) {
      list[i].to = "Sysop Name";
      list[i].subject = "Message " + std::to_string(i + 1);
      list[i].text = "Body of message " + std::to_string(i + 1) + "\r";
    }
    list[1].text = "\001MSGID: 2:250/2 12345678\rBell\007 and escape\033[31m here\r";
    list[2].text.clear();
    for (int l = 1; l <= 70; ++l) list[2].text += "Long line " + std::to_string(l) + "\r";
    numbers = save("WRITE.AREA", list);
    enter("WRITE.AREA", 1);
    base_bytes = ktr_test::read_file(base("write") + ".jhr");
  }
  void mark_all() {
    for (uint32_t n : numbers) AA->marks.add(n);
  }
  // Runs the write command with the keys given.
  void write_with(const std::vector<kkey>& k) {
    // The name field starts with the last name written: empty it, so the
    // keys type the whole name.
    SettingsOf(*AA)->outputfile.clear();
    keys(k);
    WriteMsgs(msg);
  }
  std::vector<kkey> to_file(const std::string& name, const std::vector<kkey>& after = {}) {
    std::vector<kkey> k = {'D'};
    for (kkey c : typed(name)) k.push_back(c);
    k.push_back(KEY_ENTER);
    k.insert(k.end(), after.begin(), after.end());
    return k;
  }
  std::vector<uint32_t> numbers;
  std::string base_bytes;
};

TEST_F(WriteCommands, ThreeMarkedMessagesOverwriteAFileEachWithItsHeaderBlock) {
  three();
  mark_all();
  SettingsOf(*AA)->viewkludge = 1;
  const std::string out = site.path("out.txt");
  ktr_test::write_file(out, std::string(5000, 'x'));
  std::vector<kkey> k = {'M'};
  for (kkey key : to_file(out, {'O'})) k.push_back(key);
  write_with(k);
  const std::string text = ktr_test::read_file(out);
  EXPECT_EQ(text.find('x'), std::string::npos) << "overwritten";
  EXPECT_EQ(count_of(text, " Subj : Message "), 3u);
  EXPECT_EQ(count_of(text, "Write test"), 3u);
  EXPECT_NE(text.find("Body of message 1\n\n"), std::string::npos) << "an empty line after each message";
  EXPECT_NE(text.find("Long line 70\n\n"), std::string::npos);
  EXPECT_EQ(text.find('\f'), std::string::npos) << "a file gets no page breaks";
  // ^A as '@', other control characters as dots, ESC kept in a file.
  EXPECT_NE(text.find("@MSGID: 2:250/2 12345678"), std::string::npos);
  EXPECT_NE(text.find("Bell. and escape\033[31m here"), std::string::npos);
  // The header block: six lines of at most 79 columns, two of them borders.
  const size_t first = text.find('\n');
  EXPECT_EQ(first, 79u) << text.substr(0, 200);
  EXPECT_EQ(text.compare(first + 1, 8, " Msg  : "), 0) << text.substr(first, 40);
  // Writing made nothing received and changed no stored header.
  EXPECT_EQ(ktr_test::read_file(base("write") + ".jhr"), base_bytes);
  EXPECT_EQ(job_events(), "");

  // Appending the current message, then a short name and '*'.
  AA->marks.reset();
  write_with(to_file(out, {'A'}));
  EXPECT_EQ(count_of(ktr_test::read_file(out), " Subj : Message "), 4u);
  CFG->file_aliases.push_back({"notes", site.path("aliased.txt")});
  write_with(to_file("NOTES"));
  EXPECT_EQ(count_of(ktr_test::read_file(site.path("aliased.txt")), " Subj : Message 1"), 1u);
  ASSERT_EQ(::chdir(site.home.c_str()), 0);
  write_with(to_file("*notes"));
  EXPECT_EQ(count_of(ktr_test::read_file(site.path("notes")), " Subj : Message 1"), 1u) << "used as typed";
}

TEST_F(WriteCommands, OnlyPrnAndLptWithADigitAreNeverAskedAbout) {
  EXPECT_TRUE(IsPrinterName("PRN"));
  EXPECT_TRUE(IsPrinterName("prn"));
  EXPECT_TRUE(IsPrinterName("LPT1"));
  EXPECT_TRUE(IsPrinterName("lpt2"));
  EXPECT_FALSE(IsPrinterName("lptnotes.txt"));
  EXPECT_FALSE(IsPrinterName("LPT"));
  EXPECT_FALSE(IsPrinterName("LPT12"));
  EXPECT_FALSE(IsPrinterName("PRN.TXT"));

  three();
  ASSERT_EQ(::chdir(site.home.c_str()), 0);
  ktr_test::write_file(site.path("lptnotes.txt"), "old notes\n");
  // " File Exists! " comes up; Esc there takes the user back to the name,
  // and Esc there ends the command.
  write_with(to_file("lptnotes.txt", {KEY_ESC, ktr_test::kSnapKey, KEY_ESC}));
  EXPECT_EQ(ktr_test::read_file(site.path("lptnotes.txt")), "old notes\n");
  write_with(to_file("lptnotes.txt", {ktr_test::kSnapKey, 'O'}));
  ASSERT_FALSE(snaps().empty());
  EXPECT_TRUE(snap_shows(snaps().size() - 1, "File Exists!"));
  EXPECT_EQ(ktr_test::read_file(site.path("lptnotes.txt")).find("old notes"), std::string::npos);

  ktr_test::write_file(site.path("LPT1"), "earlier job\n");
  write_with(to_file("LPT1"));
  const std::string lpt = ktr_test::read_file(site.path("LPT1"));
  EXPECT_EQ(lpt.rfind("earlier job\n", 0), 0u) << "appended unasked";
  EXPECT_EQ(count_of(lpt, " Subj : Message 1"), 1u);
}

TEST_F(WriteCommands, AFailedWriteOrCloseIsReportedAndFailsTheJob) {
  three();
  // A full disk.
  write_with(to_file("/dev/full", {'A', ktr_test::kSnapKey, KEY_ESC}));
  ASSERT_FALSE(snaps().empty());
  EXPECT_TRUE(snap_shows(0, "Couldn't write /dev/full")) << "only the open was checked before";
  EXPECT_EQ(job_events(), "failed ");

  // A file-size limit in a child: the message is cut off, and the child
  // says so through its exit status.
  const std::string limited = site.path("limited.txt");
  const int status = ktr_test::exit_status_under_file_size_limit(100, [&] {
    tunes().clear();
    keys({KEY_ESC});
    return WriteMsg(WRITE_COMMAND, limited.c_str(), msg) ? 1 : (job_events().empty() ? 2 : 3);
  });
  EXPECT_EQ(status, 2) << "WriteMsg reports the failure; the command plays JobFailed";
  EXPECT_EQ(ktr_test::read_file(limited).size(), 100u);
  // The plain modes are written beside and renamed: a failure keeps the
  // old file whole.
  ktr_test::write_file(limited, "kept\n");
  const int plain = ktr_test::exit_status_under_file_size_limit(10, [&] {
    keys({KEY_ESC});
    return WriteMsg(WRITE_ALL_LINES, limited.c_str(), msg) ? 1 : 0;
  });
  EXPECT_EQ(plain, 0);
  EXPECT_EQ(ktr_test::read_file(limited), "kept\n");
}

TEST_F(WriteCommands, TheModesOfTheOneWriter) {
  three();
  show(2);
  const std::string all = site.path("all.txt"), body = site.path("body.txt");
  ASSERT_TRUE(WriteMsg(WRITE_ALL_LINES, all.c_str(), msg));
  EXPECT_EQ(ktr_test::read_file(all).find("@MSGID"), std::string::npos);
  ASSERT_TRUE(WriteMsg(WRITE_BODY_LINES, body.c_str(), msg));
  EXPECT_NE(ktr_test::read_file(body).find("Bell\007 and escape\033[31m here\n"), std::string::npos)
      << "114 and 115 write the lines as they are";
}

TEST_F(WriteCommands, TheHeaderBlockIsCutToANarrowWidthAndNeverWritesBeforeTheLine) {
  three();
  for (int width : {79, 30, 12, 3, 1}) {
    SCOPED_TRACE(width);
    const std::string block = HeaderBlockText(msg, width);
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t nl; (nl = block.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(block.substr(at, nl - at));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].size(), static_cast<size_t>(width));
    EXPECT_EQ(lines[5].size(), static_cast<size_t>(width));
    for (const std::string& l : lines) EXPECT_LE(l.size(), static_cast<size_t>(width)) << l;
    if (width >= 30) {
      EXPECT_NE(lines[0].find("WRITE.AREA"), std::string::npos) << lines[0];
    }
  }
}

TEST_F(WriteCommands, ThePrintDeviceIsAFileAppendedToAndAFifoThatIsNeverWaitedFor) {
  three();
  CFG->printer_init = "<INIT>";
  CFG->printer_reset = "<RESET>";
  CFG->home_dir = site.home;

  // A plain file standing for the printer keeps the older, longer job.
  CFG->printer = "printer.out";
  const std::string older = std::string(20000, 'o');
  ktr_test::write_file(site.path("printer.out"), older);
  write_with({'P'});
  std::string printed = ktr_test::read_file(site.path("printer.out"));
  EXPECT_EQ(printed.rfind(older, 0), 0u);
  EXPECT_EQ(printed.substr(older.size(), 6), "<INIT>");
  EXPECT_EQ(printed.substr(printed.size() - 7), "<RESET>");

  // A FIFO without a reader: the open fails at once.
  const std::string fifo = site.path("lp0");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  CFG->printer = fifo;
  write_with({'P', ktr_test::kSnapKey, KEY_ESC});
  ASSERT_FALSE(snaps().empty());
  EXPECT_TRUE(snap_shows(snaps().size() - 1, "Couldn't open " + fifo));

  // With a reader: the long message, its header block and the page breaks.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  show(3);
  CFG->print_page_length = 60;
  write_with({'P'});
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  ::close(reader);
  ASSERT_EQ(got.rfind("<INIT>", 0), 0u) << got.substr(0, 100);
  EXPECT_EQ(got.substr(got.size() - 7), "<RESET>");
  const std::string body = got.substr(6, got.size() - 13);
  const size_t feed = body.find('\f');
  ASSERT_NE(feed, std::string::npos);
  const std::string first_page = body.substr(0, feed);
  EXPECT_EQ(std::count(first_page.begin(), first_page.end(), '\n'), 60) << "6 header lines and 54 of the text";
  EXPECT_NE(first_page.find("Long line 54\n"), std::string::npos);
  EXPECT_EQ(first_page.find("Long line 55"), std::string::npos);
  EXPECT_EQ(body.back(), '\f') << "a form feed ends the message";
  EXPECT_EQ(std::count(body.begin(), body.end(), '\f'), 2);

  // A device node is written as it is.
  CFG->printer = "/dev/null";
  write_with({'P'});

  // Page length 0: no page breaks, and the message still ends with one.
  CFG->printer = "printer.out";
  CFG->print_page_length = 0;
  std::filesystem::remove(site.path("printer.out"));
  write_with({'P'});
  printed = ktr_test::read_file(site.path("printer.out"));
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 1);
  // A narrow printer cuts the header block.
  CFG->print_line_width = 20;
  std::filesystem::remove(site.path("printer.out"));
  write_with({'P'});
  printed = ktr_test::read_file(site.path("printer.out"));
  EXPECT_EQ(printed.find('\n'), 6u + 20u);
  EXPECT_EQ(job_events(), "failed ") << "only the FIFO without a reader failed";
}

class QuoteBuffer : public WriteCommands {};

TEST_F(QuoteBuffer, TheMadeUpNamesPerFormat) {
  const std::string hudson = site.path("hudson") + "/", msgdir = site.path("netmail") + "/";
  std::filesystem::create_directories(hudson);
  start("AREA HUDSON.AREA \"Hudson\" H 12\nAREA NETMAIL \"Net\" SN " + msgdir + "\nAREA JAM.AREA \"Jam\" J " +
            base("jambase") + "\nAREA OWN.AREA \"Own\" J " + base("own") + "\n",
        "HUDSONPATH " + hudson + "\n");
  struct Case {
    const char* echoid;
    std::string name;
  };
  const Case cases[] = {
      {"HUDSON.AREA", hudson + "kesth012.qbf"},
      {"NETMAIL", msgdir + "kestro.qbf"},
      {"JAM.AREA", base("jambase") + ".qbf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.echoid);
    AREAS.set_current(static_cast<uint32_t>(AREAS.find_echoid(c.echoid)));
    bool made_up = false;
    EXPECT_EQ(GetQuoteBufName(&made_up), c.name);
    EXPECT_TRUE(made_up);
  }
  // A buffer another program made in upper case is the one written to.
  AREAS.set_current(static_cast<uint32_t>(AREAS.find_echoid("HUDSON.AREA")));
  ktr_test::write_file(hudson + "KESTH012.QBF", "dos\n");
  {
    kfile f;
    ASSERT_GE(f.open(GetQuoteBufName().c_str(), platform::open_wronly | platform::open_append, 0x40), 0);
    ASSERT_EQ(f.write("more\n", 5), 5);
  }
  EXPECT_EQ(ktr_test::read_file(hudson + "KESTH012.QBF"), "dos\nmore\n");
  EXPECT_FALSE(std::filesystem::exists(hudson + "kesth012.qbf"));

  // The area's own name, taken against the home directory as spelled.
  AREAS.set_current(static_cast<uint32_t>(AREAS.find_echoid("OWN.AREA")));
  AreaOpen(*AA);
  SettingsOf(*AA)->quotebuf = "Quotes/MyBuffer.TXT";
  bool made_up = true;
  EXPECT_EQ(GetQuoteBufName(&made_up), CFG->home_dir + "Quotes/MyBuffer.TXT");
  EXPECT_FALSE(made_up);
  AreaClose(*AA);
}

TEST_F(QuoteBuffer, AppendsThroughACopyAndRefusesALink) {
  three("QUOTEFILEEXISTS APPEND\n");
  show(1);
  const uint32_t tou = msg.attr.word[1] & ATTR1_TOU;
  const std::string text_before = msg.text;
  const int32_t lines_before = msg.line_count;
  const std::string name = base("write") + ".qbf";
  ktr_test::write_file(name, "earlier quote\n");
  keys({KEY_ESC});  // ends the second the notice stays up
  WriteQuoteBuffer(msg);
  std::string q = ktr_test::read_file(name);
  EXPECT_EQ(q.rfind("earlier quote\n", 0), 0u);
  EXPECT_NE(q.find("Body of message 1\n"), std::string::npos) << q;
  EXPECT_EQ(q.find('\r'), std::string::npos);
  EXPECT_EQ(job_events(), "done ");
  EXPECT_EQ(msg.attr.word[1] & ATTR1_TOU, tou);
  EXPECT_EQ(std::string(msg.text), text_before);
  EXPECT_EQ(msg.line_count, lines_before);
  EXPECT_EQ(ktr_test::read_file(base("write") + ".jhr"), base_bytes);

  // A link at the made-up name is not followed: its target stays.
  std::filesystem::remove(name);
  const std::string target = site.path("elsewhere.txt");
  ktr_test::write_file(target, "not yours\n");
  std::filesystem::create_symlink(target, name);
  tunes().clear();
  keys({KEY_ESC});
  WriteQuoteBuffer(msg);
  EXPECT_EQ(ktr_test::read_file(target), "not yours\n");
  EXPECT_EQ(job_events(), "failed ");

  // A full disk plays JobFailed, never JobDone.
  std::filesystem::remove(name);
  CFG->quote_file_mode = 3;
  SettingsOf(*AA)->quotebuf = "/dev/full";
  tunes().clear();
  keys({KEY_ESC});
  WriteQuoteBuffer(msg);
  EXPECT_EQ(job_events(), "failed ");
}

}  // namespace
