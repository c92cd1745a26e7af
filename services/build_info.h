// The program's identity: its names, version and build, and the texts built
// from them once at start-up (the version text, the title shown on the
// console, the log and the status line, and the product id that the
// control-line writer puts into messages).
#pragma once

#include <cstdint>
#include <string>

// The constant build identity.
struct BuildInfo {
  const char* short_name;    // "KTR2"
  const char* long_name;     // "Kestro/2"
  const char* version;       // "3.00a5"
  const char* release_word;  // "Alpha5"
  const char* build_date;    // "Apr  8 1997"
  const char* build_time;    // "00:11:47"
  int32_t major;
  int32_t minor;
  int32_t build_number;      // 5; 0 asks main to derive it from the date
};

// The identity of this build. main may set its build number once.
extern BuildInfo BUILD;

// When the build number is 0: sets it to the day of the build date plus 100
// times its month (1-12). Any other number stays.
void SetBuildNumberFromDate(BuildInfo& info);

// The version text: "%4.4s.%s" of version and release word when the
// version's fifth character is a letter ("3.00.Alpha5"); without a release
// word "%4.4s.%c%02d%02d" of the version, that letter upper-cased, the
// month and the day of the build date. Any other version as it stands. At
// most 19 characters.
std::string MakeVersionText(const BuildInfo& info);

// "%s %s" of long name and version text ("Kestro/2 3.00.Alpha5"); at most
// 39 characters.
std::string MakeProgramTitle(const BuildInfo& info, const std::string& version_text);

// The product id: the short name, a blank, "major.minor", a '.', the
// version's fifth character and the build number (printed only for the
// letters 'a', 'b' and 'g', any other letter gives 0): "KTR2 3.0.a5".
// Without a fifth character: the short name, a blank and major.minor.
std::string MakeProductId(const BuildInfo& info);

// The three texts of this run, built by StartUp (BuildTexts); empty before.
extern std::string VersionText;
extern std::string ProgramTitle;
extern std::string ProductId;

// Builds the three texts from BUILD.
void BuildTexts();
