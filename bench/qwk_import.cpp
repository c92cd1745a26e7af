// Importing a QWK packet of 10,000 messages in 10 conferences (the fixture
// script's generated packet, about 16 MB) into 10 JAM areas, as the area
// selection screen starts it on a headless screen with the status line;
// beside crashmail tossing the same messages from one type-2+ .PKT into the
// same areas (its dupe check off), and beside cat reading MESSAGES.DAT.
// The bases are removed before every run, outside the measured time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/area_list.h"
#include "foundation/ui/kvid.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/fido/fido_area.h"
#include "packets/qwk_import.h"
#include "platform/console.h"
#include "services/driver_start.h"
#include "services/main_windows.h"
#include "services/status_line.h"
#include "tests/support/config_site.h"
#include "tests/support/crashmail.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMessages = 10000;
constexpr int kConferences = 10;

// The setup the benchmarks share: one generated message set in two forms, QWK files in src and a
// single bench.pkt, plus a configuration for each importer that names the same JAM bases. The
// generator has to succeed before anything else is set up, and the screen is opened before the
// windows that draw on it.
struct Site {
  ktr_test::ConfigSite config;
  std::string src, in, jam;
  std::unique_ptr<ktr_test::CrashmailSite> crashmail;
  // Becomes true only at the end of the constructor, so the early return after a failed generator
  // leaves it false and each benchmark skips itself.
  bool ok = false;

  Site() {
    src = config.path("src/");
    in = config.path("in/");
    jam = config.path("jam/");
    for (const std::string& d : {src, in, jam}) fs::create_directories(d);
    const std::string script = std::string(KTR_SOURCE_DIR) + "/tests/fixtures/packets/qwk_packet.py";
    if (ktr_test::run_program({"python3", script, "generate", src, "--messages", std::to_string(kMessages),
                               "--conferences", std::to_string(kConferences), "--pkt", config.path("bench.pkt")},
                              config.path("generate.out"), 300) != 0)
      return;
    std::string cfg = "USERNAME Sysop Name\nADDRESS 2:250/1\nAREAORDERKEYS O\nQWKINBOUNDPATH " + in + "\n";
    ktr_test::CrashmailConfig cm;
    cm.sysop = "Sysop Name";
    cm.aka = "2:250/1.0";
    cm.dupe_mode = "IGNORE";
    cm.log_level = 1;
    cm.lines = "DEFAULTZONE 2\nNOROUTE\n";
    // These two areas lie under cm/, outside the jam directory, so a message tossed into either is
    // missing from the count in messages().
    cm.areas = {{"NETMAIL", "MSG", config.path("cm/netmail"), ""}, {"BAD", "MSG", config.path("cm/bad"), ""}};
    // Each conference is declared to both programs with one base path, so both write the same
    // files. For c = 3 that is area BENCH.03, conference "Conference 03" and base b3 in the jam
    // directory.
    for (int c = 1; c <= kConferences; ++c) {
      char id[16], name[32];
      std::snprintf(id, sizeof id, "BENCH.%02d", c);
      std::snprintf(name, sizeof name, "Conference %02d", c);
      const std::string base = jam + "b" + std::to_string(c);
      cfg += "QWKCONF BENCH \"" + std::string(name) + "\" " + id + "\nAREA " + id + " \"" + name + "\" J " + base + "\n";
      cm.areas.push_back({id, "JAM", base, ""});
    }
    config.write("kestro.cfg", cfg);
    config.run();
    fs::create_directories(config.path("cm"));
    crashmail = std::make_unique<ktr_test::CrashmailSite>(config.path("cm"), cm);
    LOG.open(config.path("ktr2.log").c_str(), "KTR2", "KTR2", 0, 0, 0x40);
    StartDrivers();
    platform::console().open(platform::ConsoleKind::kHeadless, 25, 80);
    kvid.refresh_state();
    app_hooks().set_status_line = SetStatusLineText;
    OpenMainWindows();
    ok = true;
  }
  // Runs after the early return too, since a constructor that returns has still completed the
  // object; the calls here must therefore cope with drivers and a log that were not started.
  ~Site() {
    JamExit();
    FidoExit();
    LOG.close();
  }
  // The areas as before the first run: no bases.
  void clear() const {
    for (const auto& e : fs::directory_iterator(jam)) fs::remove(e.path());
  }
  // The messages the ten bases hold (8 index bytes per message).
  int messages() const {
    // The division is done per file: ten .jdx files of 8,000 bytes each add 1,000 apiece and give
    // 10,000.
    uintmax_t n = 0;
    for (const auto& e : fs::directory_iterator(jam))
      if (e.path().extension() == ".jdx") n += fs::file_size(e.path()) / 8;
    return static_cast<int>(n);
  }
};

// Built on the first call, which each benchmark makes before its loop, so generating the packet is
// not timed; later calls get the same object.
Site& site() {
  static Site s;
  return s;
}

void BM_QwkImportIntoJam(benchmark::State& state) {
  Site& s = site();
  if (!s.ok) return state.SkipWithError("the packet could not be made");
  for (auto _ : state) {
    state.PauseTiming();
    s.clear();
    // Both files are put in place afresh before each run, and overwriting makes the copy work
    // whether or not the last run left them there.
    for (const char* f : {"CONTROL.DAT", "MESSAGES.DAT"})
      fs::copy_file(s.src + f, s.in + f, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    const int saved = ImportQwkPacket();
    if (saved != kMessages) return state.SkipWithError("not every message was saved");
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_QwkImportIntoJam)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CrashmailTossIntoJam(benchmark::State& state) {
  Site& s = site();
  if (!s.ok) return state.SkipWithError("the packet could not be made");
  if (!ktr_test::have_program("crashmail")) return state.SkipWithError("crashmail is not installed");
  for (auto _ : state) {
    state.PauseTiming();
    s.clear();
    fs::copy_file(s.config.path("bench.pkt"), s.crashmail->dir("in") + "0000abcd.pkt",
                  fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    if (s.crashmail->crashmail({"TOSS", "NOSECURITY"}, 600) != 0)
      return state.SkipWithError(("crashmail failed: " + s.crashmail->output()).c_str());
    // Counting walks the directory, so it is kept off the clock. The tosser is a separate process
    // whose exit status does not tell how many messages reached the bases, hence the check on the
    // index files.
    state.PauseTiming();
    if (s.messages() != kMessages)
      return state.SkipWithError(("crashmail tossed " + std::to_string(s.messages()) + ": " + s.crashmail->output()).c_str());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
// The work happens in a child process, whose CPU time is not charged to this one, so wall-clock
// time is what must be measured.
BENCHMARK(BM_CrashmailTossIntoJam)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatMessagesDat(benchmark::State& state) {
  Site& s = site();
  if (!s.ok) return state.SkipWithError("the packet could not be made");
  // Reads the copy in src, which clear() and the import directory do not touch, so this benchmark
  // does not depend on the others having run.
  for (auto _ : state)
    if (ktr_test::run_program({"cat", s.src + "MESSAGES.DAT"}, "/dev/null") != 0)
      return state.SkipWithError("cat failed");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(s.src + "MESSAGES.DAT")));
}
BENCHMARK(BM_CatMessagesDat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
