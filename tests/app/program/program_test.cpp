// The real program on a real terminal: ktr2 runs in a tmux pane of 80 x 25
// from an interactive shell, with the set-ups the tests write, and is
// driven with keys and read back from the pane.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/msgbase/jam/peer_tools.h"
#include "tests/support/crashmail.h"
#include "tests/support/fixture_script.h"
#include "tests/support/jam_area_generator.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::TempDir;
using ktr_test::TmuxSession;

std::string binary_dir() {
  const char* e = std::getenv("KTR_BINARY_DIR");
  return e ? e : KTR_BINARY_DIR;
}
std::string source_dir() {
  const char* e = std::getenv("KTR_SOURCE_DIR");
  return e ? e : KTR_SOURCE_DIR;
}
std::string ktr2() { return binary_dir() + "/ktr2"; }
std::string q(const std::string& s) { return TmuxSession::quote(s); }

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A configuration with a user and one *.MSG netmail area in `dir`.
std::string good_config(const std::string& dir) {
  return "USERNAME Demo Point\nADDRESS 2:9999/10.1\nAREA NETMAIL \"Netmail\" N " + dir + "/netmail/\n";
}
const char* kNoAreas = "USERNAME Demo Point\nADDRESS 2:9999/10.1\n";

// An interactive shell in a tmux pane; commands typed into it run with an
// environment cleared of the configuration variables, and report their exit
// status into a file.
class Pane {
 public:
  Pane() {
    status_ = dir_.file("status");
    ok_ = session_.start("env PS1='sh> ' bash --norc --noprofile -i") && session_.wait_for("sh>");
  }
  bool ok() const { return ok_; }
  TmuxSession& session() { return session_; }

  // Types `command` (run in `cwd` with `env`, e.g. "KTR2= KESTRO=/x") and
  // Enter.
  void run(const std::string& cwd, const std::string& env, const std::string& command) {
    std::remove(status_.c_str());
    const std::string line = "cd " + q(cwd) + " && env -u KTR2 -u KESTRO -u KTR -u KTRCMD " + env + " " + command +
                             "; echo rc=$? > " + q(status_);
    session_.type(line, 0);
    session_.keys("Enter", 50);
  }
  // The exit status of the last command; -1 when it did not end in time.
  int status(int seconds = 20) { return ktr_test::wait_exit_status(status_, seconds); }
  bool shows(const std::string& text) { return session_.wait_for(text); }
  // Leaves the program from the area selection screen: Esc asks
  // " Quit Kestro? ", Enter takes its Yes.
  void quit() {
    session_.keys("Escape");
    if (session_.wait_for(" Quit Kestro? ")) session_.keys("Enter");
  }
  std::string screen() { return session_.capture(); }
  void keys(const std::string& names) { session_.keys(names); }

  // The terminal as a shell leaves it: main screen, cursor shown, the line
  // discipline's echo and line editing on.
  void expect_terminal_given_back() {
    EXPECT_EQ(session_.display("#{alternate_on}"), "0");
    EXPECT_EQ(session_.display("#{cursor_flag}"), "1");
    const std::string modes = dir_.file("stty");
    session_.type("clear; stty -a > " + q(modes) + "; echo typed-$((40+2))", 0);
    session_.keys("Enter", 50);
    ASSERT_TRUE(shows("typed-42"));
    const std::string stty = read_file(modes);
    EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-isig"), std::string::npos) << stty;
  }

 private:
  TempDir dir_;
  std::string status_;
  TmuxSession session_;
  bool ok_ = false;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(ProgramTest, StartUpStopsAndTheConfigurationSearch) {
  Pane p;
  ASSERT_TRUE(p.ok());
  TempDir site;
  // The program in a folder of its own: the last place the search looks.
  const std::string prog = site.file("prog");
  fs::create_directories(prog);
  fs::copy_file(ktr2(), prog + "/ktr2");
  const std::string empty = site.file("empty"), a = site.file("a"), b = site.file("b"), c = site.file("c");
  fs::create_directories(empty);
  write_file(a + "/KESTRO.CFG", kNoAreas);
  write_file(b + "/KTR2.CFG", "ADDRESS 2:9999/10.1\nAREA NETMAIL \"Netmail\" N " + b + "/netmail/\n");
  write_file(b + "/KESTRO.CFG", kNoAreas);
  write_file(c + "/foo.CFG", kNoAreas);
  write_file(c + "/KESTRO.CFG", good_config(c));

  struct Case {
    const char* what;
    std::string cwd, env, args;
    int status;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"-?", empty, "", "-?", 0,
       {"Kestro/2 3.00.Alpha5, Mail Editor.", std::string(79, '-'),
        "Commandline syntax: KTR2 [-options] [keystacking]", "Any non-option parameter is stuffed"}},
      {"no configuration anywhere", empty, "", "",
       32, {"Kestro/2 3.00.Alpha5", "*** Cannot start: " + prog + "/KESTRO.CFG not found! ***",
            "Name another configuration file with -C<configfile>."}},
      {"KTR2 empty, KESTRO names the folder", empty, "KTR2= KESTRO=" + a, "", 33,
       {"  There do not seem to be any mail areas defined.", "  Advice: Check your setup of mail areas."}},
      {"KTR2.CFG wins over KESTRO.CFG", b, "", "", 33,
       {"  There do not seem to be any USERNAME's defined.", "  Advice: Check your setup of USERNAME's."}},
      {"-Cfoo names foo.CFG", c, "", "-Cfoo", 33, {"  There do not seem to be any mail areas defined."}},
      {"-Cbar names bar.CFG", c, "", "-Cbar", 32, {"*** Cannot start: " + c + "/bar.CFG not found! ***"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    p.run(k.cwd, k.env, prog + "/ktr2 " + k.args);
    EXPECT_EQ(p.status(), k.status);
    const std::string screen = p.screen();
    for (const std::string& s : k.shown) EXPECT_NE(screen.find(s), std::string::npos) << s << "\n" << screen;
    p.keys("C-l");
  }

  // "-c my.cfg": the option has no value (the search runs) and my.cfg is
  // typed ahead; the program starts on the KESTRO.CFG it finds.
  p.run(c, "", prog + "/ktr2 -c my.cfg");
  ASSERT_TRUE(p.shows("NETMAIL"));
  p.quit();
  EXPECT_EQ(p.status(), 0);

  // Stacked keys: h e l l o and F1, which opens the help window.
  p.run(c, "", prog + "/ktr2 " + q("!'hello'@59"));
  ASSERT_TRUE(p.shows("Help file not found"));
  p.keys("Escape");
  p.quit();
  EXPECT_EQ(p.status(), 0);
}

TEST_F(ProgramTest, TheUsageTextIsPaddedAndTheStopsNeverTouchTheTerminal) {
  TempDir site;
  const std::string out = site.file("out");
  ASSERT_EQ(ktr_test::run_program({ktr2(), "-?"}, out, 60), 0);
  const std::string usage = read_file(out);
  EXPECT_EQ(usage.substr(0, usage.find('\n')), "Kestro/2 3.00.Alpha5, Mail Editor.       ");

  // Every byte the program sends to the terminal, as the pane receives it.
  Pane p;
  ASSERT_TRUE(p.ok());
  fs::create_directories(site.file("empty"));
  const std::string raw = site.file("raw");
  p.session().run("pipe-pane -o -t t " + q("cat >> " + raw));
  for (const auto& [args, status] : {std::pair{"-?", 0}, std::pair{"-CNOWHERE", 32}}) {
    p.run(site.file("empty"), "", ktr2() + " " + args);
    EXPECT_EQ(p.status(), status) << args;
  }
  // A line the shell prints after both runs: once the pipe holds it, it
  // holds every byte the runs sent before.
  p.session().type("echo piped-$((40+2))", 0);
  p.session().keys("Enter", 50);
  ASSERT_TRUE(ktr_test::wait_until([&] { return read_file(raw).find("piped-42") != std::string::npos; }));
  p.session().run("pipe-pane -t t");
  const std::string bytes = read_file(raw);
  EXPECT_NE(bytes.find("not found! ***"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[?1049h"), std::string::npos) << "the alternate screen was taken";
  EXPECT_EQ(bytes.find("\x1b[?1049l"), std::string::npos);
  // The text stays on the screen after the program ended.
  EXPECT_TRUE(p.shows("*** Cannot start: " + site.file("empty") + "/NOWHERE.CFG not found! ***"));
}

TEST_F(ProgramTest, AnUnfinishedInstallKeepsTheConfigurationTheUserHad) {
  TempDir site;
  const std::string mine = good_config(site.path()) + "; my own configuration\n";
  write_file(site.file("KESTRO.CFG"), mine);
  // No terminal to answer on: the install cannot be completed.
  const std::string out = site.file("out");
  ktr_test::Child child;
  ASSERT_TRUE(child.start({"sh", "-c", "cd " + q(site.path()) + " && exec " + ktr2() + " -INSTALL"}, out));
  // Not started, so not a success: the stop's exit code.
  EXPECT_EQ(child.wait(60), 32);
  EXPECT_NE(read_file(out).find("\n*** INSTALL NOT COMPLETED ***\n"), std::string::npos) << read_file(out);
  // What the user had is still there: in place, or in the backup the
  // install made of it.
  bool kept = false;
  for (const auto& e : fs::directory_iterator(site.path())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("KESTRO.", 0) == 0 && read_file(e.path().string()) == mine) kept = true;
  }
  EXPECT_TRUE(kept);
}

TEST_F(ProgramTest, ConsoleTextGoesThroughTheCodePage) {
  Pane p;
  ASSERT_TRUE(p.ok());
  TempDir site;
  write_file(site.file("KESTRO.CFG"), good_config(site.path()));
  p.run(site.path(), "", ktr2() + " -V");
  ASSERT_TRUE(p.shows("NETMAIL"));
  p.quit();
  ASSERT_EQ(p.status(), 0);
  EXPECT_NE(p.screen().find("\u25a0 Reading " + site.file("KESTRO.CFG")), std::string::npos) << p.screen();
  p.expect_terminal_given_back();
}

TEST_F(ProgramTest, TheTerminalComesBackOnEveryWayOut) {
  TempDir site;
  write_file(site.file("ok/KESTRO.CFG"), good_config(site.file("ok")));
  write_file(site.file("bad/KESTRO.CFG"), kNoAreas);
  struct Way {
    const char* what;
    std::string cwd;
    const char* signal;  // null: leave with Esc, or the program stops by itself
    int status;
  };
  const Way ways[] = {
      {"quit", site.file("ok"), nullptr, 0},
      {"set-up incomplete", site.file("bad"), nullptr, 33},
      {"SIGTERM", site.file("ok"), "TERM", 143},
      {"SIGHUP", site.file("ok"), "HUP", 129},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    Pane p;
    ASSERT_TRUE(p.ok());
    const std::string pid = site.file("pid");
    std::remove(pid.c_str());
    p.run(w.cwd, "", "sh -c " + q("echo $$ > " + pid + "; exec " + ktr2()));
    if (w.status != 33) {
      ASSERT_TRUE(p.shows("NETMAIL"));
      EXPECT_EQ(p.session().display("#{alternate_on}"), "1");
      if (w.signal)
        std::system(("kill -" + std::string(w.signal) + " " + read_file(pid)).c_str());
      else
        p.quit();
    }
    EXPECT_EQ(p.status(), w.status);
    if (w.status == 33) {
      // The error lines, shown after the screen was given back.
      const std::string screen = p.screen();
      EXPECT_NE(screen.find("  There do not seem to be any mail areas defined."), std::string::npos) << screen;
      EXPECT_NE(screen.find("  Config error exit at [startup.cpp,"), std::string::npos) << screen;
    }
    p.expect_terminal_given_back();
  }
}

TEST_F(ProgramTest, TheSosOfAFatalExitRingsOnlyATerminal) {
  TempDir site;
  write_file(site.file("bad/KESTRO.CFG"), kNoAreas);
  // Output into a file and a pipe: no BEL in either, and no bell.
  for (const std::string& redirect : {" > " + site.file("out") + " 2>&1", " 2>&1 | cat > " + site.file("piped")}) {
    SCOPED_TRACE(redirect);
    Pane p;
    ASSERT_TRUE(p.ok());
    p.run(site.file("bad"), "", ktr2() + redirect);
    EXPECT_GE(p.status(), 0);
    EXPECT_EQ(p.session().display("#{window_bell_flag}"), "0");
  }
  const std::string out = read_file(site.file("out")), piped = read_file(site.file("piped"));
  EXPECT_NE(out.find("There do not seem to be any mail areas defined."), std::string::npos) << out;
  EXPECT_EQ(out.find('\a'), std::string::npos);
  EXPECT_NE(piped.find("There do not seem to be any mail areas defined."), std::string::npos) << piped;
  EXPECT_EQ(piped.find('\a'), std::string::npos);
  // On the terminal itself the SOS rings once.
  Pane p;
  ASSERT_TRUE(p.ok());
  p.run(site.file("bad"), "", ktr2());
  EXPECT_EQ(p.status(), 33);
  std::string flag;
  for (int i = 0; i < 40 && (flag = p.session().display("#{window_bell_flag}")) != "1"; ++i) sleep_ms(50);
  EXPECT_EQ(flag, "1");
}

TEST_F(ProgramTest, AClosedTerminalEndsTheProgramAsATimeOut) {
  TempDir site;
  write_file(site.file("KESTRO.CFG"), good_config(site.path()));
  const std::string status = site.file("status");
  TmuxSession t;
  // HUP ignored, as under nohup or a mailer that starts the program.
  ASSERT_TRUE(t.start("sh -c " + q("trap '' HUP; cd " + site.path() + " && " + ktr2() + "; echo rc=$? > " + status)));
  ASSERT_TRUE(t.wait_for("NETMAIL"));
  t.run("kill-pane -t t");
  std::string rc;
  for (int i = 0; i < 300 && rc.empty(); ++i) {
    rc = read_file(status);
    if (rc.empty()) sleep_ms(50);
  }
  EXPECT_EQ(rc, "rc=0\n");
  // As after a time-out, the marks were written.
  EXPECT_NE(read_file(site.file("kestlast.lst")).find("NETMAIL"), std::string::npos);
}

TEST_F(ProgramTest, ConfigurationErrorsWaitForAKeyOnlyWhereThereIsOne) {
  TempDir site;
  write_file(site.file("KESTRO.CFG"), good_config(site.path()) + "NOSUCHKEYWORD here\n");
  // Without a terminal: no wait, and no screen to leave either.
  const std::string out = site.file("out");
  ktr_test::Child child;
  ASSERT_TRUE(child.start({"sh", "-c", "cd " + q(site.path()) + " && exec " + ktr2()}, out));
  EXPECT_EQ(child.wait(60), 0);
  EXPECT_NE(read_file(out).find("Total CFG errors found: 1. Press almost any key to continue."), std::string::npos)
      << read_file(out);
  // On a terminal the program waits for the key (-F: the errors are found
  // by a compile, and the first run left an image behind).
  Pane p;
  ASSERT_TRUE(p.ok());
  p.run(site.path(), "", ktr2() + " -F");
  ASSERT_TRUE(p.shows("Press almost any key to continue."));
  sleep_ms(500);
  EXPECT_EQ(p.screen().find("NETMAIL"), std::string::npos);
  p.keys("x");
  ASSERT_TRUE(p.shows("NETMAIL"));
  p.quit();
  EXPECT_EQ(p.status(), 0);
}

// Without a terminal nobody types: the start-up scan runs to its end (no
// key stops it) and the questions on the way out are answered at once, so
// the marks file of the run holds the scanned counts.
TEST_F(ProgramTest, WithoutATerminalTheStartUpScanRunsAndTheQuitIsAnswered) {
  TempDir site;
  ktr_test::JamAreaSpec spec;
  spec.messages = 40;
  spec.lastread = 30;
  spec.user = "Demo Point";
  for (const char* name : {"one", "two"}) ktr_test::WriteJamArea(site.file(name), spec);
  write_file(site.file("KESTRO.CFG"), std::string(kNoAreas) + "AREASCAN *\nAREA ONE \"One\" J " + site.file("one") +
                                          "\nAREA TWO \"Two\" J " + site.file("two") + "\n");
  const std::string out = site.file("out");
  ktr_test::Child child;
  // The stacked Esc asks the quit question, which nobody can answer here.
  ASSERT_TRUE(child.start({"sh", "-c", "cd " + q(site.path()) + " && exec " + ktr2() + " 283"}, out));
  EXPECT_EQ(child.wait(60), 0) << read_file(out);
  const std::string marks = read_file(site.file("kestlast.lst"));
  EXPECT_NE(marks.find("ONE 30 40 10 1"), std::string::npos) << marks;
  EXPECT_NE(marks.find("TWO 30 40 10 1"), std::string::npos) << marks;
}

// Everywhere macros that play their own key (once, twice, and the start-up
// macro playing one of them) are played once each: the program starts,
// takes the keys and quits as usual instead of spinning for ever.
TEST_F(ProgramTest, MacrosThatPlayTheirOwnKeyNeverHangTheProgram) {
  TempDir site;
  write_file(site.file("KESTRO.CFG"), good_config(site.path()));
  write_file(site.file("KESTKEYS.CFG"),
             "F5 MACROEVERYWHERE F5\nF6 MACROEVERYWHERE F6 F6\nAUTO MACROEVERYWHERE F5\n");
  Pane p;
  ASSERT_TRUE(p.ok());
  p.run(site.path(), "", ktr2());
  ASSERT_TRUE(p.shows("NETMAIL"));
  p.keys("F5");
  p.keys("F6");
  p.keys("F5");
  p.quit();
  EXPECT_EQ(p.status(), 0);
}

TEST_F(ProgramTest, TheTimeOutEndsTheProgramAndAKeyRestartsIt) {
  TempDir site;
  write_file(site.file("KESTRO.CFG"), good_config(site.path()));
  Pane p;
  ASSERT_TRUE(p.ok());
  p.run(site.path(), "", ktr2() + " -T4");
  ASSERT_TRUE(p.shows("NETMAIL"));
  sleep_ms(2500);
  p.keys("x");  // the count starts again: 4 s from here
  sleep_ms(2500);
  EXPECT_NE(p.screen().find("NETMAIL"), std::string::npos) << "ended before its time";
  EXPECT_EQ(p.status(20), 0);
  p.expect_terminal_given_back();
}

// A Hudson base whose lock another program holds (a tosser at work).
class LockHolder {
 public:
  explicit LockHolder(const std::string& file) {
    const std::string script = "import fcntl, os, sys, time\n"
                               "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                               "fcntl.lockf(fd, fcntl.LOCK_EX, 1, 407)\n"
                               "open(sys.argv[1] + '.held', 'w').close()\n"
                               "time.sleep(600)\n";
    held_ = file + ".held";
    fs::remove(held_);
    started_ = child_.start({"python3", "-c", script, file}, file + ".out");
    for (int i = 0; i < 200 && started_ && !fs::exists(held_); ++i) sleep_ms(25);
  }
  ~LockHolder() { release(); }
  bool held() const { return fs::exists(held_); }
  void release() {
    child_.stop();
    fs::remove(held_);
  }

 private:
  ktr_test::Child child_;
  std::string held_;
  bool started_ = false;
};

std::string hudson_config(const std::string& base) {
  return "USERNAME Demo Point\nADDRESS 2:9999/10.1\nHUDSONPATH " + base + "/\nAREA HUD.ONE \"Board one\" H 1\n";
}

std::vector<std::string> listing_with_bytes(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    // MBUNLOCK.NOW is the driver's request to the holder to let go.
    if (e.path().filename().string().find(".held") == std::string::npos &&
        e.path().filename().string().find(".out") == std::string::npos &&
        e.path().filename().string() != "mbunlock.now")
      out.push_back(e.path().filename().string() + "=" + read_file(e.path().string()));
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(ProgramTest, ABusyBaseShowsTheRetryWindow) {
  if (!ktr_test::have_program("python3")) GTEST_SKIP() << "no python3";
  TempDir site;
  // A base folder whose MSGINFO.BBS has a 70-character path.
  std::string base = site.path() + "/";
  base += std::string(70 - base.size() - std::string("/msginfo.bbs").size(), 'h');
  const std::string info = base + "/msginfo.bbs";
  ASSERT_EQ(info.size(), 70u);
  fs::create_directories(base);
  write_file(site.file("KESTRO.CFG"), hudson_config(base));
  Pane p;
  ASSERT_TRUE(p.ok());
  // A first run makes the base.
  p.run(site.path(), "", ktr2());
  ASSERT_TRUE(p.shows("HUD.ONE"));
  p.quit();
  ASSERT_EQ(p.status(), 0);
  ASSERT_TRUE(fs::exists(info));
  const std::vector<std::string> before = listing_with_bytes(base);
  const std::string marks = read_file(site.file("kestlast.lst"));
  ASSERT_NE(marks.find("HUD.ONE"), std::string::npos);

  {
    // Esc and Yes: the program ends with the fatal exit, writing nothing.
    LockHolder lock(info);
    ASSERT_TRUE(lock.held());
    p.run(site.path(), "", ktr2());
    ASSERT_TRUE(p.shows(" Wait: [..]" + info.substr(0, 50) + " is locked "));
    ASSERT_TRUE(p.shows("Lock retry ("));
    p.keys("Escape");
    ASSERT_TRUE(p.shows("Really exit?"));
    p.keys("Enter");
    EXPECT_EQ(p.status(), 34);
    EXPECT_NE(p.screen().find("  A Hudson msgbase file could not be locked."), std::string::npos) << p.screen();
    EXPECT_EQ(listing_with_bytes(base), before);
    EXPECT_EQ(read_file(site.file("kestlast.lst")), marks);
    p.expect_terminal_given_back();
  }
  {
    // The lock goes away: the program goes on.
    LockHolder lock(info);
    ASSERT_TRUE(lock.held());
    p.run(site.path(), "", ktr2());
    ASSERT_TRUE(p.shows("is locked"));
    lock.release();
    ASSERT_TRUE(p.shows("HUD.ONE")) << p.screen();
    p.quit();
    EXPECT_EQ(p.status(), 0);
  }
}

// The message and unread counts the area list shows for `echoid`; -1, -1
// when its row is not on the screen.
std::pair<int, int> counts_of(const std::string& screen, const std::string& echoid) {
  std::istringstream lines(screen);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" " + echoid + " ") == std::string::npos) continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // The two counts stand before the echo id.
    for (size_t i = 2; i < w.size(); ++i)
      if (w[i] == echoid) return {std::atoi(w[i - 2].c_str()), std::atoi(w[i - 1].c_str())};
  }
  return {-1, -1};
}

TEST_F(ProgramTest, EveryFormatOfTheAreaListIsStartedWithTheConfiguredUser) {
  if (!ktr_test::have_program("python3")) GTEST_SKIP() << "no python3";
  TempDir site;
  const std::string d = site.path();
  const std::string fixtures = source_dir() + "/tests/fixtures/";
  const std::string out = site.file("fixture.out");
  // Installations of the formats no Debian program writes, each with users
  // whose last-read marks differ, so the counts tell which user the driver
  // was started with. PCBoard names its files by DOS paths under C:\PCB.
  const ktr_test::FixtureScript ezycom(fixtures + "ezycom/ezycom_base.py", d + "/ezy", out);
  const ktr_test::FixtureScript pcboard(fixtures + "pcboard/pcboard_base.py", d + "/c/pcb", out);
  const ktr_test::FixtureScript wildcat(fixtures + "wildcat/wildcat_base.py", d + "/wc", out);
  const ktr_test::FixtureScript xbbs(fixtures + "xbbs/xbbs_base.py", d + "/xb", out);
  ASSERT_TRUE(ezycom.write("basic", {"--version", "1.02"}));
  ASSERT_TRUE(pcboard.write("basic"));
  ASSERT_TRUE(wildcat.write("basic"));
  ASSERT_TRUE(xbbs.write("basic"));
  for (const char* dir : {"netmail", "jam", "sq", "hudson", "kestbase"}) fs::create_directories(d + "/" + dir);
  write_file(site.file("KESTRO.CFG"),
             "USERNAME Sysop One\nADDRESS 2:345/6\nAREASCAN *\nMAPDRIVELETTER C " + d + "/c\n"
             "EZYCOMPATH " + d + "/ezy/msgbase\nEZYCOMUSERPATH " + d + "/ezy/userbase\nEZYCOMUSER 0\n"
             "PCBOARDPATH C:\\PCB\nPCBOARDUSER 1\nWILDCATOPTION 3\nADEPTPATH " + d + "/xb\nADEPTUSER 2\n"
             "HUDSONPATH " + d + "/hudson/\nKESTBASEPATH " + d + "/kestbase/\n"
             "AREA NETMAIL \"Netmail\" N " + d + "/netmail/\n"
             "AREA JAM.ONE \"JAM\" J " + d + "/jam/one\n"
             "AREA SQ.ONE \"Squish\" M " + d + "/sq/one\n"
             "AREA HUD.ONE \"Hudson\" H 1\n"
             "AREA KB.ONE \"Kestbase\" K 1\n"
             "AREA EZY.ONE \"Ezycom\" E 1\n"
             "AREA PCB.MAIN \"PCBoard\" P C:\\PCB\\MSGS\\CONF00\n"
             "AREA WC.MAIN \"WildCat\" W " + d + "/wc/main\n"
             "AREA XB.MAIN \"AdeptXBBS\" X " + d + "/xb/main\n");
  Pane p;
  ASSERT_TRUE(p.ok());
  p.run(d, "-u PCBOARD -u EZY", ktr2());
  ASSERT_TRUE(p.shows("XB.MAIN")) << p.screen();
  const std::string screen = p.screen();
  const struct {
    const char* echoid;
    std::pair<int, int> counts;
  } rows[] = {
      {"NETMAIL", {0, 0}},
      {"JAM.ONE", {0, 0}},
      {"SQ.ONE", {0, 0}},
      {"HUD.ONE", {0, 0}},
      {"KB.ONE", {0, 0}},
      {"EZY.ONE", {6, 1}},   // user 0 has read up to message 5 of 6
      {"PCB.MAIN", {8, 0}},  // user 1 has read all of conference 0
      {"WC.MAIN", {6, 1}},   // user 3 has read up to message 6 of 7
      {"XB.MAIN", {7, 0}},   // user 2 has read all seven
  };
  for (const auto& r : rows) EXPECT_EQ(counts_of(screen, r.echoid), r.counts) << r.echoid << "\n" << screen;
  p.quit();
  EXPECT_EQ(p.status(), 0);
  // Every driver let go of its base in order.
  EXPECT_EQ(ezycom.check({"--version", "102"}), "ok\n");
  EXPECT_EQ(pcboard.check(), "ok\n");
  EXPECT_EQ(wildcat.check(), "ok\n");
  EXPECT_EQ(xbbs.check(), "ok\n");
  p.expect_terminal_given_back();
}

TEST_F(ProgramTest, TheDemoCommandOfTheReadmeRunsTheProgramAndKeepsTheSetUp) {
  const std::string readme = read_file(source_dir() + "/README.md");
  ASSERT_NE(readme.find("\n    ./scripts/demo\n"), std::string::npos);
  EXPECT_NE(read_file(source_dir() + "/.gitignore").find("/demo/\n"), std::string::npos);
  TempDir site;
  const std::string demo = site.file("demo");
  // The build folder of the tests stands in for the script's own.
  const std::string env = "KTR_BUILD_DIR=" + q(binary_dir()) + " KTR_DEMO_DIR=" + q(demo);
  Pane p;
  ASSERT_TRUE(p.ok());
  p.run(source_dir(), env, "./scripts/demo");
  ASSERT_TRUE(p.shows("DEMO.NEWS"));
  const std::string screen = p.screen();
  // Each area's line: its description, its counts from the start-up scan,
  // then its echo id.
  for (const char* row : {"Netmail\\s+1\\s+1\\s+NETMAIL ", "Chat in the demo echo\\s+5\\s+5\\s+DEMO.CHAT ",
                          "News of the demo hub\\s+1\\s+1\\s+DEMO.NEWS "})
    EXPECT_TRUE(std::regex_search(screen, std::regex(row))) << row << "\n" << screen;
  p.quit();
  ASSERT_EQ(p.status(), 0);
  struct stat st;
  ASSERT_EQ(::stat(demo.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // What the user wrote stays.
  const std::string cfg = demo + "/KESTRO.CFG";
  write_file(cfg, read_file(cfg) + "; my own line\n");
  write_file(demo + "/notes.txt", "mine\n");
  const std::string kept = read_file(cfg);
  p.run(source_dir(), env, "./scripts/demo");
  ASSERT_TRUE(p.shows("DEMO.NEWS"));
  p.quit();
  ASSERT_EQ(p.status(), 0);
  EXPECT_EQ(read_file(cfg), kept);
  EXPECT_EQ(read_file(demo + "/notes.txt"), "mine\n");
}

// The demo set-up as a new user meets it: help on F1, the point's own
// address in its netmail, Latin-1 mail shown with its umlauts, and what is
// written there going out with the charset line of its set, as crashmail
// exports the netmail and the i386 jamnntpd serves the echomail.
TEST_F(ProgramTest, TheDemoSetUpHasHelpCharacterSetsAndThePointsAddress) {
  TempDir site;
  const std::string demo = site.file("demo");
  ASSERT_EQ(ktr_test::run_program({binary_dir() + "/ktr2_demo_setup", demo}, site.file("setup.out")), 0)
      << read_file(site.file("setup.out"));
  const std::string cfg = "-C" + demo + "/KESTRO.CFG";
  Pane p;
  ASSERT_TRUE(p.ok());
  p.run(demo, "", ktr2() + " " + cfg);
  ASSERT_TRUE(p.shows("DEMO.NEWS"));
  EXPECT_TRUE(std::regex_search(p.screen(), std::regex("Chat in the demo echo\\s+5\\s+5\\s+DEMO.CHAT ")));
  p.keys("F1");
  ASSERT_TRUE(p.shows(" Area list ")) << p.screen();
  EXPECT_TRUE(p.shows("Alt-F10, Alt-X, Esc   Asks \" Quit Kestro? \"; yes ends the program")) << p.screen();
  p.keys("Escape");
  ASSERT_TRUE(p.shows(">>Pick New Area:"));
  // The netmail to the user names the point, not its boss.
  p.keys("Home");
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Your point address"));
  std::string screen = p.screen();
  EXPECT_TRUE(std::regex_search(screen, std::regex("To   : Demo Point +2:9999/10\\.1 "))) << screen;
  EXPECT_TRUE(std::regex_search(screen, std::regex("From : Hub Sysop +2:9999/10 "))) << screen;
  // A netmail back to the hub, with an umlaut.
  p.keys("r");
  ASSERT_TRUE(p.shows("Edit Header Data"));
  p.keys("Enter");
  ASSERT_TRUE(p.shows(" Editing "));
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Edit 4,1."));
  p.session().type("Sch\u00f6ne Gr\u00fc\u00dfe!");
  p.keys("M-s");
  ASSERT_TRUE(p.shows(" Save these "));
  p.keys("Enter");
  if (p.shows(" Delete Original? ")) p.keys("Down Enter");
  ASSERT_TRUE(p.shows("1 of 2"));
  // The Latin-1 message of the echo, in its letters.
  p.keys("Escape");
  ASSERT_TRUE(p.shows(">>Pick New Area:"));
  p.session().type("DEMO.CHAT");
  p.keys("Enter");
  p.keys("C-End");
  ASSERT_TRUE(p.shows("Msg 5 of 5")) << p.screen();
  screen = p.screen();
  EXPECT_NE(screen.find("From : J\u00fcrgen M\u00fcller"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Subj : Gr\u00fc\u00dfe aus K\u00f6ln"), std::string::npos) << screen;
  EXPECT_NE(screen.find("viele Gr\u00fc\u00dfe aus K\u00f6ln!"), std::string::npos) << screen;
  // An echomail, also with umlauts.
  p.keys("e");
  ASSERT_TRUE(p.shows("Edit Header Data"));
  p.keys("Enter");
  p.session().type("Umlauts");
  p.keys("Enter");
  ASSERT_TRUE(p.shows(" Editing "));
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Edit 3,1."));
  p.session().type("Gr\u00fc\u00dfe aus dem Demo.");
  p.keys("M-s");
  ASSERT_TRUE(p.shows(" Save these "));
  p.keys("Enter");
  ASSERT_TRUE(p.shows("of 6"));
  p.keys("Escape");
  p.quit();
  EXPECT_EQ(p.status(), 6);

  if (ktr_test::have_crashmail()) {
    ktr_test::CrashmailConfig c;
    c.sysop = "Demo Point";
    c.aka = "2:9999/10.1";
    c.lines = "DEFAULTZONE 2\nNODE 2:9999/10 \"\" \"\"\nROUTE \"*:*/*.*\" \"2:9999/10\" 2:9999/10.1\n";
    c.areas = {{"NETMAIL", "MSG", demo + "/netmail", ""}, {"BAD", "MSG", site.file("cm/bad"), ""}};
    fs::create_directories(site.file("cm"));
    ktr_test::CrashmailSite cm(site.file("cm"), c);
    ASSERT_EQ(cm.crashmail({"SCAN"}), 0) << cm.output();
    std::vector<ktr_test::PacketMessage> out;
    for (const auto& e : fs::recursive_directory_iterator(site.file("cm/out")))
      if (e.path().extension() == ".out" || e.path().extension() == ".pkt")
        for (const auto& m : ktr_test::parse_packet(read_file(e.path().string()))) out.push_back(m);
    ASSERT_EQ(out.size(), 1u) << cm.output();
    EXPECT_NE(out[0].text.find("\x01" "CHRS: IBMPC 2\r"), std::string::npos) << out[0].text;
    EXPECT_NE(out[0].text.find("Sch\x94ne Gr\x81\xe1" "e!"), std::string::npos) << out[0].text;  // code page 437
  }

  if (ktr_test::have_program("jamnntpd")) {
    ktr_test::run_program({"dpkg-query", "-W", "-f=${Architecture}", "jamnntpd"}, site.file("arch"));
    ASSERT_EQ(read_file(site.file("arch")), "i386") << "jamnntpd is not the i386 build";
    write_file(site.file("groups"), "DEMO.CHAT A 2:9999/10.1 " + demo + "/jam/chat\n");
    write_file(site.file("allow"), "127.0.0.1 A A\n");
    write_file(site.file("users"), "");
    const int port = jamtest::free_port();
    ktr_test::Child server;
    ASSERT_TRUE(server.start({"jamnntpd", "-p", std::to_string(port), "-max", "2", "-g", site.file("groups"), "-a",
                              site.file("allow"), "-u", site.file("users"), "-l", site.file("jamnntpd.log"),
                              "-noecholog"},
                             site.file("jamnntpd.out")));
    jamtest::NntpClient nntp;
    ASSERT_EQ(nntp.connect(port).substr(0, 3), "200");
    EXPECT_EQ(nntp.command("GROUP DEMO.CHAT").rfind("211 6 1 6", 0), 0u);
    ASSERT_EQ(nntp.command("ARTICLE 6").substr(0, 3), "220");
    const std::vector<std::string> article = nntp.body();
    // The server read the set from our CHRS line: it gives the letters in
    // Latin-1 and says so.
    EXPECT_NE(std::find(article.begin(), article.end(), "X-JAM-FTSKLUDGE: CHRS: IBMPC 2"), article.end());
    EXPECT_NE(std::find(article.begin(), article.end(), "Gr\xfc\xdf" "e aus dem Demo."), article.end());
    EXPECT_NE(std::find(article.begin(), article.end(), "Content-Type: text/plain; charset=iso-8859-1; format=flowed"),
              article.end());
  }
}

}  // namespace
