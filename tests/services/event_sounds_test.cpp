// The event sounds: the six tunes against their notes, the sound actions
// the configuration parses, the event table, the mute option and the beeps
// setting, sound files through a player that records its commands, and the
// wait for a sound that must read no key when nothing plays.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/keyword_handlers.h"
#include "config/sound_action.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/ksnd.h"
#include "platform/console.h"
#include "services/event_sounds.h"
#include "services/options.h"
#include "tests/services/program_fixture.h"

namespace {

using ktr_test::ReaderTest;

// One call of the tune hook: the number of the tune and the notes it was given.
struct Played {
  int number;
  std::vector<TuneNote> notes;
};
// The hook is a plain function without a context argument, so what it records has to live outside
// the fixture. SetUp empties the list for each test.
std::vector<Played>& played() {
  static std::vector<Played> p;
  return p;
}
void record_tune(int number, const std::vector<TuneNote>& notes) { played().push_back({number, notes}); }

// A sound player that logs its commands and says "playing" while asked to.
struct Player {
  static std::vector<std::string>& log() {
    static std::vector<std::string> l;
    return l;
  }
  // How many more status questions get the answer "playing". A test sets it to let a sound last,
  // and 0 means that nothing plays.
  static int& playing_polls() {
    static int n = 0;
    return n;
  }
  // Stands in for the device: it logs the command before acting on it and returns 0 for each one.
  // Only the status question writes a reply.
  static uint32_t send(const char* command, char* reply, uint16_t size) {
    log().push_back(command);
    // A stop takes effect at once, so the next status question is answered with "stopped".
    if (std::strcmp(command, "stop noise wait") == 0) playing_polls() = 0;
    if (std::strcmp(command, "status noise mode wait") == 0) {
      std::snprintf(reply, size, "%s", playing_polls() > 0 ? "playing" : "stopped");
      // Each question uses up one poll, so a wait that keeps asking comes to an end even if no key
      // stops it.
      if (playing_polls() > 0) --playing_polls();
    }
    return 0;
  }
  static void error_text(uint32_t code, char* text, uint16_t size) { std::snprintf(text, size, "error %u", code); }
};
const SoundStringService kPlayer{Player::send, Player::error_text};

// Fixture that sends tunes to record_tune instead of sounding them and starts with empty logs and
// the default lists. The tests change the global OPTIONS, so its value is saved and put back.
class EventSounds : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    CfgDefaultLists();
    played().clear();
    Player::log().clear();
    Player::playing_polls() = 0;
    SetTuneHook(record_tune);
    saved_options_ = OPTIONS;
  }
  void TearDown() override {
    Player::playing_polls() = 0;
    // The cleanup comes before the service is taken away, so the commands it sends still reach the
    // player that opened the file.
    SoundsCleanup();
    ksnd_set_service(nullptr);
    SetTuneHook(nullptr);
    OPTIONS = saved_options_;
    ReaderTest::TearDown();
  }
  // The numbers of the recorded tunes in the order they were played, which is what most event
  // checks compare.
  std::vector<int> tunes() const {
    std::vector<int> n;
    for (const Played& p : played()) n.push_back(p.number);
    return n;
  }
  StartOptions saved_options_;
};

TEST_F(EventSounds, EachTuneSoundsItsNotesOnceAndReturnsAtOnce) {
  using N = std::vector<TuneNote>;
  // The index is the tune number. Each pair is a pitch and its length in milliseconds, and a pitch
  // of 0 is a pause.
  const N expected[6] = {
      {{220, 111}, {110, 167}},
      {{110, 56}, {220, 56}, {110, 56}, {220, 111}},
      {{440, 111}, {220, 111}, {110, 167}},
      {{100, 1}, {300, 1}, {500, 1}, {700, 1}, {900, 1}, {700, 1}, {500, 1}, {300, 1}},
      {{1000, 56}, {0, 111}, {1000, 56}, {0, 111}, {1000, 56}, {0, 222}, {1000, 167}, {0, 167}, {1000, 167},
       {0, 167}, {1000, 167}, {0, 222}, {1000, 56}, {0, 111}, {1000, 56}, {0, 111}, {1000, 56}},
      {{440, 111}},
  };
  for (int t = 0; t < 6; ++t) {
    played().clear();
    EXPECT_EQ(PlayTune(t), t);
    // One call of the hook carries the whole tune. The check must stop the test on failure, as the
    // next line reads the first entry.
    ASSERT_EQ(played().size(), 1u) << t;
    EXPECT_EQ(played()[0].notes, expected[t]) << t;
  }
  uint32_t sos_ms = 0;
  // The lengths add up to 2059 ms, which also gives the time limit for the call without a hook
  // below.
  for (const TuneNote& n : expected[4]) sos_ms += n.ms;
  EXPECT_GE(sos_ms, 2000u) << "SOS holds two seconds of notes and pauses";
  played().clear();
  // 6 and -1 are the first numbers outside the range 0 to 5 on either side, and neither may reach
  // the hook.
  PlayTune(6);
  PlayTune(-1);
  EXPECT_TRUE(played().empty());

  // Without the hook the tune is one ring of the bell, not two seconds of
  // sleeping the screen away.
  SetTuneHook(nullptr);
  const int before = platform::console().beep_count();
  const auto start = std::chrono::steady_clock::now();
  PlayTune(kTuneSos);
  // Half the tune, 1029 ms, leaves ample room for a slow machine, yet a call that slept through
  // the notes would exceed it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(sos_ms / 2));
  EXPECT_EQ(platform::console().beep_count(), before + 1);
}

TEST_F(EventSounds, SoundActionsAsTheConfigurationWritesThem) {
  struct Case {
    std::string text;
    uint8_t kind;
    uint32_t tune;
  };
  // Kind 1 is a tune, matched by name without regard to case, and an unknown name gets 0xFFFF.
  // Kind 2 is a file, recognised by a dot in the last part of the path; the dot in "/snd.d/ding"
  // is in a folder and does not count.
  const Case cases[] = {
      {"sos", 1, 4},
      {"SOS", 1, 4},
      {"sOs", 1, 4},
      {"TheEnd", 1, 0},
      {"gotit", 1, 1},
      {"TOOBAD", 1, 2},
      {"ToYou", 1, 3},
      {"saybibi", 1, 5},
      {"Fanfare", 1, 0xFFFF},
      {"ding.wav", 2, 0},
      {"C:\\SOUNDS\\DING.WAV", 2, 0},
      {"/snd.d/ding", 1, 0xFFFF},  // the last component decides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SoundAction a;
    ParseSoundAction(a, c.text.c_str());
    EXPECT_EQ(a.kind, c.kind);
    // The tune number has a meaning for kind 1 only, so it is not compared for files.
    if (c.kind == 1) {
      EXPECT_EQ(a.tune, c.tune);
    }
    EXPECT_EQ(a.name, c.text);
  }
  SoundAction a;
  const std::string long_name = "/" + std::string(299, 'x') + ".wav";
  ParseSoundAction(a, long_name.c_str());
  // The name has 1 + 299 + 4 = 304 characters and is cut to 259, which drops the ending as well.
  EXPECT_EQ(a.name, long_name.substr(0, 259));
}

TEST_F(EventSounds, TheEventTableDecidesWhatPlays) {
  EXPECT_EQ(PlayEventSound(kEventJobDone), 0);
  EXPECT_EQ(PlayEventSound(kEventJobFailed), 0);
  EXPECT_EQ(PlayEventSound(kEventAttention), 0);
  EXPECT_EQ(PlayEventSound(kEventFatalError), -1) << "no event line binds it";
  // The default table binds the three events to the tunes 1, 2 and 3, and the unbound fatal error
  // adds nothing.
  EXPECT_EQ(tunes(), (std::vector<int>{1, 2, 3}));

  // Only the first entry of an id counts, and only a PLAY action plays.
  played().clear();
  // Placed at the front so that it is found before the entry for the same id that is appended
  // next.
  cfg_.events.insert(cfg_.events.begin(), EventEntry{kEventFatalError, 1, SoundAction{1, 4, "SOS"}});
  cfg_.events.push_back(EventEntry{kEventFatalError, 1, SoundAction{1, 0, "TheEnd"}});
  cfg_.events.push_back(EventEntry{12345, 0, SoundAction{1, 0, "TheEnd"}});
  EXPECT_EQ(PlayEventSound(kEventFatalError), 0);
  // The entry exists, but its action field is 0 and not 1, so the result is the same as for an
  // unbound event.
  EXPECT_EQ(PlayEventSound(12345), -1);
  EXPECT_EQ(tunes(), (std::vector<int>{4}));

  // Before the configuration exists a fatal error sounds SOS.
  played().clear();
  CFG = nullptr;
  // The result is -1 although a tune sounds, since no table entry was played.
  EXPECT_EQ(PlayEventSound(kEventFatalError), -1);
  EXPECT_EQ(tunes(), (std::vector<int>{4}));
  CFG = &cfg_;
}

TEST_F(EventSounds, MuteSilencesEverythingAndBeepsOffOnlyTheTunes) {
  cfg_.sound_path = "/srv/sounds/";
  // The front entry hides the default tune 1 for this event, so in this test a finished job goes
  // to the player and a failed one to the tunes.
  cfg_.events.insert(cfg_.events.begin(), EventEntry{kEventJobDone, 1, SoundAction{2, 0, "done.wav"}});
  ksnd_set_service(&kPlayer);
  InitEventSounds();

  struct Case {
    const char* what;
    int mute, beeps;
    std::vector<int> tunes;
    bool file;
  };
  // In the plain case ErrorBeep gives tune 5 and the failed job tune 2. Muting stops the file too,
  // while beeps switched off leave it playing.
  const Case cases[] = {
      {"plain", 0, 1, {5, 2}, true},
      {"-M", 1, 1, {}, false},
      {"beeps off", 0, 0, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    played().clear();
    Player::log().clear();
    OPTIONS.mute = c.mute;
    cfg_.beeps_on = c.beeps;
    ErrorBeep();
    PlayEventSound(kEventJobFailed);
    PlayEventSound(kEventJobDone);
    EXPECT_EQ(tunes(), c.tunes);
    // The name from the table is joined to the sound path and quoted, so a path with blanks stays
    // one argument.
    const std::vector<std::string> file = {"open \"/srv/sounds/done.wav\" alias noise wait", "seek noise to start",
                                           "play noise"};
    std::vector<std::string> sent;
    for (const std::string& command : Player::log())
      if (command != "close noise wait") sent.push_back(command);
    EXPECT_EQ(sent, c.file ? file : std::vector<std::string>{});
  }
  // Without a player the file stays silent and the tunes still sound.
  SoundsCleanup();
  ksnd_set_service(nullptr);
  OPTIONS.mute = 0;
  cfg_.beeps_on = 1;
  played().clear();
  // Set up again after the service is gone, so that the sounds start without a device.
  InitEventSounds();
  PlayEventSound(kEventJobDone);
  PlayEventSound(kEventJobFailed);
  EXPECT_EQ(tunes(), (std::vector<int>{2}));
}

TEST_F(EventSounds, TheWaitReadsKeysOnlyWhileASoundPlays) {
  // Nothing plays: the typed-ahead key stays for the screen after it.
  kbd_stuff('x');
  EXPECT_EQ(PlayEventSound(kEventWaitSound), 0);
  // The wait has to return without touching the queue, or a key typed ahead for the next screen
  // would be lost.
  EXPECT_EQ(stuffed(), (std::vector<kkey>{'x'}));

  cfg_.events.insert(cfg_.events.begin(), EventEntry{kEventJobDone, 1, SoundAction{2, 0, "done.wav"}});
  ksnd_set_service(&kPlayer);
  InitEventSounds();
  EXPECT_EQ(PlayEventSound(kEventWaitSound), 0);
  EXPECT_EQ(stuffed(), (std::vector<kkey>{'x'})) << "a device with no file open plays nothing";

  // A file plays: keys are read, Esc stops it.
  PlayEventSound(kEventJobDone);
  // Far more polls than there are keys, so the sound cannot run out before Esc is read. It is set
  // after the play call, because a stop command would put it back to 0.
  Player::playing_polls() = 1000;
  kbd_clear_stuffed();
  kbd_stuff('y');
  kbd_stuff(0x011B);
  kbd_stuff('z');
  EXPECT_EQ(PlayEventSound(kEventWaitSound), 0);
  EXPECT_EQ(Player::log().back(), "stop noise wait");
  // The wait reads and drops 'y', ends at Esc (0x011B) and leaves 'z', which was typed after it,
  // in the queue.
  EXPECT_EQ(stuffed(), (std::vector<kkey>{'z'}));
}

}  // namespace
