// The mouse object and the sound device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/ui/kmou.h"
#include "foundation/ui/ksnd.h"

namespace {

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

// A player that records every command and answers from a script.
struct FakePlayer {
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

const SoundStringService kFake{FakePlayer::send, FakePlayer::error_text};

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakePlayer::log().clear();
    FakePlayer::status() = "stopped";
    FakePlayer::fail_open() = false;
  }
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
  char reply[128] = "junk";
  EXPECT_EQ(sound_device->send("play noise", reply), 0);
  EXPECT_STREQ(reply, "");
  EXPECT_TRUE(sent().empty());
}

TEST_F(SoundTest, StateMachineAgainstAPlayer) {
  ksnd_set_service(&kFake);
  {
    ksound s;
    ASSERT_EQ(s.ok, 1);
    EXPECT_EQ(s.play(), 1);  // before any open: nothing sent
    EXPECT_EQ(s.stop(), 1);
    EXPECT_EQ(s.close(), 0xFFFF);
    EXPECT_TRUE(sent().empty());

    EXPECT_EQ(s.open("/srv/sounds/chime.wav"), 0);
    EXPECT_EQ(s.open("/srv/sounds/my tune wait.wav"), 0);  // the second closes the first
    EXPECT_EQ(s.play(), 0);
    FakePlayer::status() = "PLAYING";
    EXPECT_EQ(s.is_playing(), 1);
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
  EXPECT_EQ(d.send("open \"gone.wav\" alias noise wait", reply), 0);
  EXPECT_STREQ(reply, "error 263");
}

}  // namespace
