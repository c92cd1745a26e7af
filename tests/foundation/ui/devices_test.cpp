// The mouse object and the sound device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/ui/kkbd.h"
#include "foundation/ui/kmou.h"
#include "foundation/ui/ksnd.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/list_browser.h"
#include "foundation/ui/menu_engine.h"
#include "foundation/ui/pick_list.h"
#include "tests/foundation/ui/ui_fixture.h"

namespace {

// While present is 0, set_level and get_position change nothing, so level stays 0 and col keeps
// its 5. Setting present by hand opens the other path, where set_level holds the level within 0 to
// 3: 7 becomes 3 and -1 becomes 0.
TEST(KMou, StaysDormantWithoutADevice) {
  KMou m;
  EXPECT_EQ(m.present, 0);
  EXPECT_EQ(m.level, 0);
  EXPECT_EQ(m.counter, 1);
  m.set_level(2);
  EXPECT_EQ(m.level, 0);
  EXPECT_FALSE(m.in_use());
  m.col = 5;
  m.get_position();
  EXPECT_EQ(m.col, 5);
  EXPECT_EQ(m.button(0), 0);
  m.present = 1;  // were there a device, the level would be clamped
  m.set_level(7);
  EXPECT_EQ(m.level, 3);
  m.set_level(-1);
  EXPECT_EQ(m.level, 0);
  m.reset();
  EXPECT_EQ(m.col, 0);
}

// Menus, pick lists and the list browser hide the pointer around what they
// draw and show it again each time.
class PointerPairs : public UiTest {};

// Each part zeroes both counters, queues its keys and then runs one widget. Equal counts alone
// would also pass if the pointer were never touched, so a lower bound on hides goes with each
// comparison.
TEST_F(PointerPairs, AroundEveryDrawing) {
  constexpr kkey kEsc = 0x011B, kDown = 0x5000, kEnter = 0x1C0D;
  kmou.hides = kmou.shows = 0;
  ASSERT_EQ(menu_begin(2, 2, 6, 20, 0, 7, 7, nullptr, 0x02), 0);
  menu_item(0, 0, "One", 'O', 1, 0, nullptr, 0, 0);
  menu_item(1, 0, "Two", 'T', 2, 0, [] {}, 0, 0);
  ASSERT_EQ(menu_end(1, 0, 0, 0, 7, 15, 8, 0x70), 0);
  kbd_stuff(kDown);
  kbd_stuff(kEnter);  // runs the handler of Two, the menu stays
  kbd_stuff(kEsc);
  EXPECT_EQ(menu_run(), -1);
  EXPECT_GT(kmou.hides, 3);
  EXPECT_EQ(kmou.hides, kmou.shows);

  kmou.hides = kmou.shows = 0;
  std::string a = "alpha", b = "beta";
  char* list[] = {a.data(), b.data(), nullptr};
  kbd_stuff(kEnter);
  EXPECT_EQ(pick_string(2, 2, 8, 30, 0, 7, 7, 0x70, list, 1, nullptr), 1);
  EXPECT_GT(kmou.hides, 2);
  EXPECT_EQ(kmou.hides, kmou.shows);

  kmou.hides = kmou.shows = 0;
  win_open(2, 2, 9, 40, 0, 7, 7, -1, -1);
  list_browser lb;
  lb.last_index = 9;
  lb.last_row = 5;
  list_browser_ops ops;
  ops.draw_line = [](list_browser*) {};
  ops.draw_page = [](list_browser*) {};
  ops.scroll = [](list_browser*, int32_t) {};
  // Esc is left as it is and answers 0. Another key is zeroed and answers 1.
  ops.key = [](list_browser*, kkey* k) { return *k == 0x011B ? 0 : (*k = 0, 1); };
  for (int i = 0; i < 8; ++i) kbd_stuff(kDown);
  kbd_stuff(kEsc);
  browse_list(&lb, &ops);
  EXPECT_GT(kmou.hides, 8);
  EXPECT_EQ(kmou.hides, kmou.shows);
}

// A player that records every command and answers from a script.
struct FakePlayer {
  // The service holds plain function pointers with no context argument, so the tests and the
  // callbacks share their state through these function-local statics.
  static std::vector<std::string>& log() {
    static std::vector<std::string> v;
    return v;
  }
  static std::string& status() {
    static std::string s = "stopped";
    return s;
  }
  static bool& fail_open() {
    static bool b = false;
    return b;
  }
  // The command is logged before the failure check, so a refused open still shows in the log. The
  // reply is written only for the exact status query; other commands leave the buffer alone.
  static uint32_t send(const char* command, char* reply, uint16_t size) {
    log().push_back(command);
    if (fail_open() && std::strncmp(command, "open", 4) == 0) return 263;
    if (std::strcmp(command, "status noise mode wait") == 0)
      std::snprintf(reply, size, "%s", status().c_str());
    return 0;
  }
  static void error_text(uint32_t code, char* text, uint16_t size) {
    std::snprintf(text, size, "error %u", code);
  }
};

// At namespace scope, so the address given to ksnd_set_service stays valid through every test.
const SoundStringService kFake{FakePlayer::send, FakePlayer::error_text};

class SoundTest : public ::testing::Test {
 protected:
  // The player's state is static and outlives a test, so it is put back here before each one.
  void SetUp() override {
    FakePlayer::log().clear();
    FakePlayer::status() = "stopped";
    FakePlayer::fail_open() = false;
  }
  // Takes the player away again; the test without a player relies on finding none set.
  void TearDown() override { ksnd_set_service(nullptr); }
  static std::vector<std::string> sent() { return FakePlayer::log(); }
};

TEST_F(SoundTest, WithoutAPlayerNothingRunsAndEveryResultIsTheClosedOne) {
  ksound s;
  EXPECT_EQ(s.ok, 0);
  ASSERT_NE(sound_device, nullptr);
  EXPECT_EQ(sound_device->loaded, 0);
  EXPECT_EQ(s.open("chime.wav"), -1);
  EXPECT_EQ(s.play(), 1);
  EXPECT_EQ(s.stop(), 1);
  EXPECT_EQ(sound_device->pause(), 1);
  EXPECT_EQ(sound_device->resume(), 1);
  EXPECT_EQ(s.close(), 0xFFFF);
  EXPECT_EQ(s.is_playing(), 0);
  // Filled beforehand to show that send empties the reply even when no command goes out.
  char reply[128] = "junk";
  EXPECT_EQ(sound_device->send("play noise", reply), 0);
  EXPECT_STREQ(reply, "");
  EXPECT_TRUE(sent().empty());
}

TEST_F(SoundTest, StateMachineAgainstAPlayer) {
  ksnd_set_service(&kFake);
  {
    // The inner block ends the wrapper's life before the log is compared, so the close sent on
    // destruction is part of it.
    ksound s;
    ASSERT_EQ(s.ok, 1);
    EXPECT_EQ(s.play(), 1);  // before any open: nothing sent
    EXPECT_EQ(s.stop(), 1);
    EXPECT_EQ(s.close(), 0xFFFF);
    EXPECT_TRUE(sent().empty());

    EXPECT_EQ(s.open("/srv/sounds/chime.wav"), 0);
    // The spaces and the word wait inside the name show why the path is quoted in the command.
    EXPECT_EQ(s.open("/srv/sounds/my tune wait.wav"), 0);  // the second closes the first
    EXPECT_EQ(s.play(), 0);
    FakePlayer::status() = "PLAYING";
    EXPECT_EQ(s.is_playing(), 1);
    // Case does not matter, and both playing and seeking count as playing. The whole reply has to
    // match, so "playing back" does not.
    FakePlayer::status() = "Seeking";
    EXPECT_EQ(s.is_playing(), 1);
    FakePlayer::status() = "playing back";
    EXPECT_EQ(s.is_playing(), 0);
    EXPECT_EQ(s.stop(), 0);
    EXPECT_EQ(sound_device->pause(), 0);
    EXPECT_EQ(sound_device->resume(), 0);
    EXPECT_EQ(s.close(), 0);
    EXPECT_EQ(s.close(), 0xFFFF);
    EXPECT_EQ(s.open("/srv/sounds/last.wav"), 0);
  }  // the wrapper closes the open file as it goes
  // One play sends two commands, the seek to the start and then the play. The second close in a
  // row adds no line.
  const std::vector<std::string> want = {
      "open \"/srv/sounds/chime.wav\" alias noise wait",
      "close noise wait",
      "open \"/srv/sounds/my tune wait.wav\" alias noise wait",
      "seek noise to start",
      "play noise",
      "status noise mode wait",
      "status noise mode wait",
      "status noise mode wait",
      "stop noise wait",
      "pause noise",
      "resume noise",
      "close noise wait",
      "open \"/srv/sounds/last.wav\" alias noise wait",
      "close noise wait",
  };
  EXPECT_EQ(sent(), want);
  EXPECT_EQ(sound_device, nullptr);
}

// A quote would end the quoted path early, and a line break is refused too. For length,
// kSoundPathMax characters are accepted and one more is refused, in each case before anything is
// sent.
TEST_F(SoundTest, NamesThatCouldChangeTheCommandAreRefused) {
  ksnd_set_service(&kFake);
  ksnd d;
  ASSERT_EQ(d.load(), 0);
  const std::string too_long(kSoundPathMax + 1, 'a');
  for (const std::string& name : {std::string("x.wav\" alias other"), std::string("x.wav\nclose noise"), too_long})
    EXPECT_EQ(d.open(name.c_str()), -1) << name;
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(d.open(std::string(kSoundPathMax, 'a').c_str()), 0);
  // A failing command leaves the device closed and its error text in the reply.
  FakePlayer::fail_open() = true;
  EXPECT_EQ(d.open("gone.wav"), -1);
  EXPECT_EQ(d.device_open, 0);
  char reply[128];
  // The return value is 0 although the player failed with 263, so the failure can be read only
  // from the reply.
  EXPECT_EQ(d.send("open \"gone.wav\" alias noise wait", reply), 0);
  EXPECT_STREQ(reply, "error 263");
}

}  // namespace
