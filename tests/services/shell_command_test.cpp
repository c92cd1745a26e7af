// Running other programs: the command line, the interpreter, the results,
// the prompt variables, and outside input that never reaches a shell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/ui/kvid.h"
#include "foundation/util/klog.h"
#include "services/shell_command.h"
#include "tests/services/program_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using ktr_test::ReaderTest;
using ktr_test::TempDir;

TEST(ShellCommand, TheCommandLine) {
  EXPECT_EQ(ShellCommandLine("/c dir"), " dir");
  EXPECT_EQ(ShellCommandLine("/C   dir /w"), " dir /w");
  EXPECT_EQ(ShellCommandLine("prog  -x"), "prog -x");
  EXPECT_EQ(ShellCommandLine("prog -x  -y"), "prog -x  -y");
  EXPECT_EQ(ShellCommandLine("prog"), "prog");
}

class Env {
 public:
  Env(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (old) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~Env() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(ShellCommand, TheInterpreterIsComspecThenShellThenBinSh) {
  {
    Env a("COMSPEC", "/usr/bin/dash"), b("SHELL", "/bin/bash");
    EXPECT_EQ(CommandInterpreter(), "/usr/bin/dash");
  }
  {
    Env a("COMSPEC", nullptr), b("SHELL", "/bin/bash");
    EXPECT_EQ(CommandInterpreter(), "/bin/bash");
  }
  {
    Env a("COMSPEC", ""), b("SHELL", nullptr);
    EXPECT_EQ(CommandInterpreter(), "/bin/sh");
  }
}

std::string read(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class ShellTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    LOG.open(dir.file("KTR2.LOG").c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, 0x40);
  }
  void TearDown() override {
    LOG.close();
    ReaderTest::TearDown();
  }
  TempDir dir;
  Env comspec{"COMSPEC", nullptr};
  Env shell{"SHELL", "/bin/sh"};
};

TEST_F(ShellTest, ResultsOfTheCommand) {
  EXPECT_EQ(RunShellCommand(("echo ran > " + dir.file("out")).c_str(), "", 0, 0, 0, 0), 0);
  EXPECT_EQ(read(dir.file("out")), "ran\n");
  // A status the command gives is its own business: it is logged.
  EXPECT_EQ(RunShellCommand("exit 3", "", 0, 0, 0, 0), 0);
  // A command the shell could not run is a failure, not a success.
  EXPECT_EQ(RunShellCommand("/no/such/program-of-ours", "", 0, 0, 0, 0), -1);
  EXPECT_EQ(RunShellCommand(dir.path().c_str(), "", 0, 0, 0, 0), -1);  // a directory: 126
  // A program that does not exist is reported as not started.
  EXPECT_EQ(RunShellCommand(std::vector<std::string>{"/no/such/program-of-ours"}, "", 0, 0, 0, 0), -1);
  LOG.close();
  const std::string log = read(dir.file("KTR2.LOG"));
  EXPECT_NE(log.find("ended with exit status 3"), std::string::npos) << log;
  EXPECT_NE(log.find("could not be run"), std::string::npos) << log;
}

TEST_F(ShellTest, ThePromptIsTheChildsAlone) {
  Env prompt("PROMPT", "$P$G"), ps1("PS1", "old> ");
  const std::string out = dir.file("env");
  ASSERT_EQ(RunShellCommand(std::vector<std::string>{"sh", "-c", "printf '%s|%s' \"$PROMPT\" \"$PS1\" > \"$0\"", out},
                            "", 0, 0, 0, 0),
            0);
  EXPECT_EQ(read(out), "Enter the command \"EXIT\" to return to Kestro.\r\n$P$G|"
                       "Enter the command \"EXIT\" to return to Kestro.\r\nold> ");
  EXPECT_STREQ(std::getenv("PROMPT"), "$P$G");
  EXPECT_STREQ(std::getenv("PS1"), "old> ");
  cfg_.shell_prompt = 0;
  ASSERT_EQ(RunShellCommand(std::vector<std::string>{"sh", "-c", "printf '%s' \"$PROMPT\" > \"$0\"", out}, "", 0, 0,
                            0, 0),
            0);
  EXPECT_EQ(read(out), "$P$G");
}

TEST_F(ShellTest, ArgumentsOfAProgramNeverReachAShell) {
  const std::string planted = dir.file("planted");
  const std::string hostile = "x; touch " + planted + " $(touch " + planted + ")";
  EXPECT_EQ(RunShellCommand(std::vector<std::string>{"printf", "%s", hostile}, "", 0, 0, 0, 0), 0);
  EXPECT_FALSE(dir.exists("planted"));
}

// The clear is the child's: what the program showed is there again after
// it, so a caller that repaints only its own window shows a whole screen.
TEST_F(ShellTest, TheScreenComesBackWhole) {
  const std::string text = "kept on the screen";
  for (size_t i = 0; i < text.size(); ++i)
    vid_putc(2, static_cast<int32_t>(i), 0x1E, static_cast<uint8_t>(text[i]));
  ASSERT_EQ(RunShellCommand("true", "", 7, 1, 1, 0), 0);
  for (size_t i = 0; i < text.size(); ++i) {
    int32_t attr = 0;
    uint8_t ch = 0;
    vid_get_char_attr(2, static_cast<int32_t>(i), attr, ch);
    EXPECT_EQ(ch, static_cast<uint8_t>(text[i])) << i;
    EXPECT_EQ(attr, 0x1E) << i;
  }
}

}  // namespace
