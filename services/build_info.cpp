/*
 * Builds the program's identity texts from the constants in BUILD. BuildTexts makes the version
 * text first because the title contains it. A build number of 0 must be replaced by
 * SetBuildNumberFromDate before that, since MakeProductId prints the number as it finds it.
 */
#include "services/build_info.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/util/dates.h"

BuildInfo BUILD = {"KTR2", "Kestro/2", "3.00a5", "Alpha5", "Apr  8 1997", "00:11:47", 3, 0, 5};

std::string VersionText;
std::string ProgramTitle;
std::string ProductId;

namespace {

// Month (1-12) and day of a date written "Mmm dd yyyy".
void date_parts(const char* date, int& month, int& day) {
  month = month_from_name(date);
  // std::atoi skips the padding blank, so "Apr  8 1997" gives 8. A date of four characters or
  // fewer is read from its terminator and gives day 0.
  day = std::atoi(date + (std::strlen(date) > 4 ? 4 : std::strlen(date)));
}

}  // namespace

void SetBuildNumberFromDate(BuildInfo& info) {
  if (info.build_number != 0) return;
  int month, day;
  date_parts(info.build_date, month, day);
  // 8 April gives 8 + 100 * 4 = 408.
  info.build_number = day + 100 * month;
}

std::string MakeVersionText(const BuildInfo& info) {
  const char* v = info.version;
  // The length is tested first, so v[4] is read only when it exists.
  if (std::strlen(v) < 5 || !std::isalpha(static_cast<unsigned char>(v[4]))) return std::string(v).substr(0, 19);
  char out[20];
  if (info.release_word && *info.release_word) {
    std::snprintf(out, sizeof out, "%4.4s.%s", v, info.release_word);
  } else {
    int month, day;
    date_parts(info.build_date, month, day);
    std::snprintf(out, sizeof out, "%4.4s.%c%02d%02d", v, std::toupper(static_cast<unsigned char>(v[4])),
                  month, day);
  }
  return out;
}

std::string MakeProgramTitle(const BuildInfo& info, const std::string& version_text) {
  char out[40];
  std::snprintf(out, sizeof out, "%s %s", info.long_name, version_text.c_str());
  return out;
}

std::string MakeProductId(const BuildInfo& info) {
  char out[40];
  const char* v = info.version;
  if (std::strlen(v) < 5) {
    std::snprintf(out, sizeof out, "%s %d.%d", info.short_name, info.major, info.minor);
    return out;
  }
  const char letter = v[4];
  // Only these lower-case letters carry the number: "3.00r1" would end in "r0".
  const int number = (letter == 'a' || letter == 'b' || letter == 'g') ? info.build_number : 0;
  std::snprintf(out, sizeof out, "%s %d.%d.%c%d", info.short_name, info.major, info.minor, letter, number);
  return out;
}

void BuildTexts() {
  VersionText = MakeVersionText(BUILD);
  ProgramTitle = MakeProgramTitle(BUILD, VersionText);
  ProductId = MakeProductId(BUILD);
}
