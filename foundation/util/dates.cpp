/*
 * Converts dates between broken-down, packed and text forms by way of one 64-bit count of seconds
 * without zones. On the way to a count, packed stamps and FidoNet text are unpacked into a std::tm
 * and go through tm_to_unix, which carries overflowing fields and refuses results outside its
 * range; the way back starts at unix_to_tm. The serial day numbers have arithmetic of their own
 * and bypass the count. Two pieces of state are process-wide: the replaceable clock source and the
 * name overrides that format_time reads.
 */
#include "foundation/util/dates.h"

#include <cstdio>
#include <cstring>

#include "platform/clock.h"

namespace {

// Floor division and the matching remainder, so that negative carries borrow
// from the next larger unit as mktime does.
constexpr int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
// floor_mod(-1, 60) is 59 with floor_div(-1, 60) at -1, where plain division would give -1 and 0.
constexpr int64_t floor_mod(int64_t a, int64_t b) { return a - floor_div(a, b) * b; }

// Days since 1970-01-01 of a Gregorian date (month 1-12).
constexpr int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  // January and February are counted with the year before, so a leap day is the last day of its
  // counted year and shifts no later month.
  y -= m <= 2;
  const int64_t era = floor_div(y, 400);
  const int64_t yoe = y - era * 400;
  // Day of the year counted from 1 March: 153 days per five months reproduces the 31/30 pattern,
  // so April starts at (153 + 2) / 5 = 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the counted year is 1969: era 4, yoe 369, doy 306 and doe 135080, and 4 *
  // 146097 + 135080 - 719468 is 0.
  return era * 146097 + doe - 719468;
}

struct civil {
  int64_t year, month, day;
};

constexpr civil civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = floor_div(z, 146097);
  const int64_t doe = z - era * 146097;
  // Leap days are taken out of doe so that every year divides as 365 days. The last term matters
  // only on the final day of an era: 146096 gives (146096 - 100 + 4 - 1) / 365 = 399, and without
  // it the result would be year 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return civil{yoe + era * 400 + (m <= 2), m, d};
}

constexpr bool gregorian_leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The first second these conversions do not take: year 10000.
constexpr int64_t seconds_limit = days_from_civil(10000, 1, 1) * 86400;

date_time_source clock_source = nullptr;

const int64_t start_ms = platform::clock_monotonic_ms();

// Grouped as short weekdays, long weekdays, short months, long months, AM and PM. The offsets 7,
// 14, 26 and 38 used below depend on this order.
const char* const builtin_names[40] = {
    "Sun",      "Mon",      "Tue",     "Wed",     "Thu",      "Fri",       "Sat",
    "Sunday",   "Monday",   "Tuesday", "Wednesday", "Thursday", "Friday",  "Saturday",
    "Jan",      "Feb",      "Mar",     "Apr",     "May",      "Jun",       "Jul",
    "Aug",      "Sep",      "Oct",     "Nov",     "Dec",      "January",   "February",
    "March",    "April",    "May",     "June",    "July",     "August",    "September",
    "October",  "November", "December", "AM",     "PM",
};

// The flag is separate from the text so that an empty override still replaces the built-in name.
struct name_override {
  bool set = false;
  std::string text;
};
name_override overrides[38];

// The pointer may lead into an override's own string, so it must be used up before that override
// is changed or cleared.
const char* date_name(int index) {
  if (index < 0 || index >= 40) return "";
  if (index < 38 && overrides[index].set) return overrides[index].text.c_str();
  return builtin_names[index];
}

// Decodes the two DOS words; -1 when they hold no valid date from min_year on.
int64_t dos_words_to_unix(uint16_t date, uint16_t time, int min_year, std::tm* out) {
  const int day = date & 31;
  const int month = (date >> 5) & 15;
  const int year = (date >> 9) + 1980;
  // Only the day and month fields that cannot name a date are refused. 31 February or hour 25
  // passes here and is carried over by tm_to_unix.
  if (year < min_year || day == 0 || month == 0 || month > 12) return -1;
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = time >> 11;
  t.tm_min = (time >> 5) & 63;
  t.tm_sec = (time & 31) * 2;
  const int64_t s = tm_to_unix(t);
  // By now tm_to_unix has normalised t and filled in its weekday and day of year. On failure *out
  // keeps its old contents.
  if (s >= 0 && out) *out = t;
  return s;
}

// The two DOS words of a count, or false when they cannot hold it.
bool unix_to_dos_words(int64_t seconds, uint16_t* date, uint16_t* time) {
  const std::tm t = unix_to_tm(seconds);
  const int year = t.tm_year + 1900;
  // The year field has seven bits, 0-127 from 1980. Halving the seconds below drops an odd second,
  // so a round trip may come back one second earlier.
  if (year < 1980 || year > 2107) return false;
  *date = static_cast<uint16_t>((year - 1980) * 512 + (t.tm_mon + 1) * 32 + t.tm_mday);
  *time = static_cast<uint16_t>(t.tm_hour * 2048 + t.tm_min * 32 + t.tm_sec / 2);
  return true;
}

}  // namespace

// ---- clock ----------------------------------------------------------------

date_time_rec get_date_time() {
  if (clock_source) return clock_source();
  const platform::local_time now = platform::clock_local_now();
  return date_time_rec{now.year, now.month, now.day, now.hour, now.minute, now.second, now.millisecond};
}

void set_date_time_source(date_time_source source) { clock_source = source; }

int64_t date_time_to_unix(const date_time_rec& rec) {
  // The day is added outside days_from_civil, so only the month has to be in range.
  const int64_t days = days_from_civil(rec.year, rec.month, 1) + rec.day - 1;
  return days * 86400 + int64_t{rec.hour} * 3600 + int64_t{rec.minute} * 60 + rec.second;
}

int64_t unix_now(int64_t* out) {
  const int64_t s = date_time_to_unix(get_date_time());
  if (out) *out = s;
  return s;
}

int64_t msecs_since_start() { return platform::clock_monotonic_ms() - start_ms; }

void sleep_ms(uint32_t ms) { platform::clock_sleep_ms(ms); }

// ---- conversions ----------------------------------------------------------

std::tm unix_to_tm(int64_t seconds) {
  // Flooring keeps rem within 0-86399 for negative counts too: -1 gives day -1 and 86399, which is
  // 1969-12-31 23:59:59.
  const int64_t days = floor_div(seconds, 86400);
  const int64_t rem = seconds - days * 86400;
  const civil c = civil_from_days(days);
  std::tm t{};
  t.tm_sec = static_cast<int>(rem % 60);
  t.tm_min = static_cast<int>(rem / 60 % 60);
  t.tm_hour = static_cast<int>(rem / 3600);
  t.tm_mday = static_cast<int>(c.day);
  t.tm_mon = static_cast<int>(c.month - 1);
  t.tm_year = static_cast<int>(c.year - 1900);
  t.tm_wday = static_cast<int>(floor_mod(days + 4, 7));  // 1970-01-01 was a Thursday
  t.tm_yday = static_cast<int>(days - days_from_civil(c.year, 1, 1));
  t.tm_isdst = 0;
  return t;
}

namespace {

// fields_to_unix with the year always counted from 1900, as tm_year is.
int64_t tm_fields_to_unix(int64_t year, int32_t month_in, int32_t day_in, int32_t hour_in,
                          int32_t minute_in, int32_t second_in) {
  // The year is checked before any carry, so month 12 of 1969 is refused although it would land in
  // January 1970.
  if (year < 70 || year > 9999 - 1900) return -1;
  // Widened to 64 bits so that carries cannot overflow. They must run from seconds upwards, since
  // each unit has to receive its carry before it is reduced itself.
  int64_t second = second_in, minute = minute_in, hour = hour_in, day = day_in, month = month_in;
  minute += floor_div(second, 60);
  second = floor_mod(second, 60);
  hour += floor_div(minute, 60);
  minute = floor_mod(minute, 60);
  day += floor_div(hour, 24);
  hour = floor_mod(hour, 24);
  year += floor_div(month, 12);
  month = floor_mod(month, 12);
  // The day is not reduced, because month lengths differ; it runs on from the first of the month.
  // A 0-based day 31 in January thus gives 1 February.
  const int64_t days = days_from_civil(year + 1900, month + 1, 1) + day;
  const int64_t result = days * 86400 + hour * 3600 + minute * 60 + second;
  // A count of 0 is refused as well, which leaves 0 free to mean "no date" in the stamp
  // converters.
  if (result <= 0 || result >= seconds_limit) return -1;
  return result;
}

}  // namespace

int64_t fields_to_unix(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                       int32_t second) {
  // A full year before 1970 (a birth date, say) must not be read as years
  // since 1900 and land in the 3800s.
  return tm_fields_to_unix(year >= 1900 ? int64_t{year} - 1900 : year, month, day, hour, minute, second);
}

int64_t tm_to_unix(std::tm& t) {
  // tm_mday is 1-based and the core takes a 0-based day, so tm_mday 0 means the last day of the
  // previous month.
  const int64_t s = tm_fields_to_unix(t.tm_year, t.tm_mon, t.tm_mday - 1, t.tm_hour, t.tm_min, t.tm_sec);
  if (s < 0) return -1;
  // Rebuilding from the count also sets tm_wday and tm_yday, whatever the caller had there. When
  // the conversion fails, t is left alone.
  t = unix_to_tm(s);
  return s;
}

// When the output is cut, the part that fitted stays in out, terminated, while the result is 0. An
// empty format also returns 0, so that value alone does not prove a cut.
size_t format_time(char* out, size_t size, const char* format, const std::tm& t) {
  if (size == 0) return 0;
  size_t n = 0;
  bool whole = true;
  auto put = [&](const char* s) {
    for (; *s; ++s) {
      // One byte is held back for the terminator; with size 1 no character fits.
      if (n + 1 >= size) {
        whole = false;
        return;
      }
      out[n++] = *s;
    }
  };
  // The value is passed as long, so every format given here must use an l conversion such as
  // %02ld.
  auto num = [&](const char* fmt, long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, fmt, v);
    put(buf);
  };
  auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  // The weekday of 1 January of t's year (Sunday 0).
  const int jan1 = static_cast<int>(floor_mod(int64_t{t.tm_wday} - t.tm_yday, 7));
  for (const char* f = format; *f && whole; ++f) {
    if (*f != '%') {
      const char s[2] = {*f, '\0'};
      put(s);
      continue;
    }
    if (!*++f) break;  // a lone '%' at the end yields nothing
    switch (*f) {
      case '%': put("%"); break;
      // The range check keeps a bad field from picking a name of the next group: index 7 is
      // "Sunday", not a short weekday.
      case 'a': put(in(t.tm_wday, 0, 6) ? date_name(t.tm_wday) : ""); break;
      case 'A': put(in(t.tm_wday, 0, 6) ? date_name(7 + t.tm_wday) : ""); break;
      case 'b': put(in(t.tm_mon, 0, 11) ? date_name(14 + t.tm_mon) : ""); break;
      case 'B': put(in(t.tm_mon, 0, 11) ? date_name(26 + t.tm_mon) : ""); break;
      case 'd': num("%02ld", t.tm_mday); break;
      case 'H': num("%02ld", t.tm_hour); break;
      case 'I': num("%02ld", t.tm_hour == 12 ? 12 : t.tm_hour % 12); break;
      case 'j': num("%03ld", t.tm_yday + 1); break;
      case 'm': num("%02ld", t.tm_mon + 1); break;
      case 'M': num("%02ld", t.tm_min); break;
      case 'p': put(date_name(t.tm_hour < 12 ? 38 : 39)); break;
      case 'S': num("%02ld", t.tm_sec); break;
      // Weeks begin on Sunday and the days before the first Sunday are week
      // 0; a year that begins on a Sunday has no such days, so its first
      // week is 1 like the first Sunday week of every other year.
      case 'U': num("%02ld", (t.tm_yday + jan1) / 7 + (jan1 == 0 ? 1 : 0)); break;
      case 'W': num("%02ld", (t.tm_yday + jan1 - 1) / 7 + 1); break;
      case 'w': num("%ld", t.tm_wday); break;
      case 'y': num("%02ld", (long{t.tm_year} + 1900) % 100); break;
      case 'Y': num("%ld", long{t.tm_year} + 1900); break;
      default: put("00"); break;
    }
  }
  out[n] = '\0';
  return whole ? n : 0;
}

int month_from_name(const char* text) {
  auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  // Each letter is read only if the one before it was not the terminator, so short texts are not
  // overrun. The name may also be followed by other text, as in a FidoNet date.
  const char a = up(text[0]);
  const char b = a ? up(text[1]) : '\0';
  const char c = b ? up(text[2]) : '\0';
  switch (a) {
    case 'A': return b == 'P' ? 4 : 8;
    case 'D': return 12;
    case 'F': return 2;
    case 'J': return b == 'A' ? 1 : (c == 'L' ? 7 : 6);
    case 'M': return c == 'R' ? 3 : 5;
    case 'N': return 11;
    case 'O': return 10;
    case 'S': return 9;
    default: return 0;
  }
}

// The helpers share the cursor p and move it forward, so they must be called in the order of the
// text. The first non-blank character chooses the form: a digit means the day comes first,
// anything else must be a weekday.
int64_t fido_date_to_unix(const char* text) {
  const char* p = text;
  auto blanks = [&] {
    while (*p == ' ' || *p == '\t') ++p;
  };
  auto number = [&](int* v) {
    blanks();
    if (*p < '0' || *p > '9') return false;
    // Reading stops after six significant digits, so n cannot overflow; digits beyond that stay
    // unread.
    int n = 0;
    while (*p >= '0' && *p <= '9' && n < 100000) n = n * 10 + (*p++ - '0');
    *v = n;
    return true;
  };
  auto word = [&](const char** w) {
    blanks();
    *w = p;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) ++p;
    return p != *w;
  };
  // Steps over one character of any kind, so "12.30.00" reads like "12:30:00", but never past the
  // terminator.
  auto separator = [&] {
    if (*p) ++p;
  };
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  const char* month_name = nullptr;
  const char* weekday = nullptr;
  blanks();
  if (*p >= '0' && *p <= '9') {
    if (!number(&day) || !word(&month_name) || !number(&year) || !number(&hour)) return -1;
    separator();
    if (!number(&minute)) return -1;
    separator();
    if (!number(&second)) return -1;
  } else {
    // The weekday is required but not compared with the date.
    if (!word(&weekday) || !number(&day) || !word(&month_name) || !number(&year) || !number(&hour)) return -1;
    separator();
    if (!number(&minute)) return -1;
  }
  const int month = month_from_name(month_name);
  if (month == 0) return -1;
  std::tm t{};
  t.tm_mday = day;
  t.tm_mon = month - 1;
  // 5 becomes 105 (2005), 95 stays 95 (1995) and 2024 becomes 124. A three-digit 124 already
  // counts from 1900 and also means 2024.
  t.tm_year = year < 80 ? year + 100 : (year >= 1900 ? year - 1900 : year);
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return tm_to_unix(t);
}

std::string unix_to_fido_date(int64_t seconds) {
  const std::tm t = unix_to_tm(seconds);
  const int month = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
  char buf[40];
  // The double remainder keeps the year in 00-99 even before 1900: tm_year 105 gives 05 and -1
  // gives 99.
  std::snprintf(buf, sizeof buf, "%02d %3s %02d  %02d:%02d:%02d", t.tm_mday, builtin_names[14 + month],
                (t.tm_year % 100 + 100) % 100, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

int64_t ftn_stamp_to_unix(ftn_stamp stamp, std::tm* t) {
  const int64_t s = dos_words_to_unix(stamp.date(), stamp.time(), 1985, t);
  return s < 0 ? 0 : s;
}

// Counts from 1980 to 1984 do get a stamp here, although ftn_stamp_to_unix reads those years back
// as 0.
ftn_stamp unix_to_ftn_stamp(int64_t seconds) {
  uint16_t date = 0, time = 0;
  if (seconds == 0 || !unix_to_dos_words(seconds, &date, &time)) return ftn_stamp{};
  return ftn_stamp::from_words(date, time);
}

file_stamp unix_to_file_stamp(int64_t seconds) {
  uint16_t date = 0, time = 0;
  if (seconds == 0 || !unix_to_dos_words(seconds, &date, &time)) return file_stamp{};
  return file_stamp::from_words(date, time);
}

int64_t file_stamp_to_unix(file_stamp stamp) {
  const int64_t s = dos_words_to_unix(stamp.date(), stamp.time(), 1980, nullptr);
  return s < 0 ? 0 : s;
}

std::string unix_to_iso(int64_t seconds) {
  char buf[32];
  format_time(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", unix_to_tm(seconds));
  return buf;
}

// The bits are printed as they stand, so an empty stamp shows as "1980-00-00 00:00:00" instead of
// being refused.
std::string ftn_stamp_to_iso(ftn_stamp stamp) {
  const unsigned d = stamp.date(), t = stamp.time();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + (d >> 9), (d >> 5) & 15, d & 31,
                t >> 11, (t >> 5) & 63, (t & 31) * 2);
  return buf;
}

namespace {

// The serial count that the year's first day follows (the day-of-year terms
// are added to it), in the numbering where 1900-01-01 is 1.
int64_t serial_before_year(int64_t y) {
  // For 1900 the terms are 4 + 693500 + 474 - 18 = 693960, which leaves 0, so 1 January becomes 1.
  return (y - 1) / 400 + 365 * y + (y - 1) / 4 - (y - 1) / 100 - 693960;
}

}  // namespace

int32_t date_to_days(int32_t year, int32_t month, int32_t day) {
  // The month term counts the days before the month as if February had 30: 0, 31, 61 and so on.
  // The next line takes the surplus off again, so 1 March 1900 is 1 + 61 - 2 = 60.
  int64_t n = day + (int64_t{month} * 3057 - 3007) / 100;
  if (month > 2) n -= gregorian_leap(year) ? 1 : 2;
  return static_cast<int32_t>(n + serial_before_year(year));
}

void days_to_date(int32_t days, int32_t* year, int32_t* month, int32_t* day) {
  // A first estimate from the mean year length, which the two loops correct until days lies within
  // year y. For 60 it is 1899 and moves up to 1900.
  int64_t y = (int64_t{days} + 693595) * 400 / 146097;
  while (serial_before_year(y + 1) < days) ++y;
  while (serial_before_year(y) >= days) --y;
  int64_t d = days - serial_before_year(y);
  // Undo the short February so the month terms run evenly.
  if (d > 59 + (gregorian_leap(y) ? 1 : 0)) d += gregorian_leap(y) ? 1 : 2;
  // Inverts the month term of date_to_days. Serial 60 has become d = 62, so m is 9207 / 3057 = 3
  // and the day is 62 - 61 = 1.
  const int64_t m = (d * 100 + 3007) / 3057;
  *year = static_cast<int32_t>(y);
  *month = static_cast<int32_t>(m);
  *day = static_cast<int32_t>(d - (m * 3057 - 3007) / 100);
}

// ---- names ----------------------------------------------------------------

void set_date_name_override(int index, std::string_view text) {
  if (index < 0 || index >= 38) return;
  overrides[index].set = true;
  overrides[index].text.assign(text);
}

void clear_date_name_overrides() {
  for (auto& o : overrides) o = name_override{};
}
