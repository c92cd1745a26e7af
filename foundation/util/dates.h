// Dates and times. Every time is a count of seconds since 1970-01-01
// 00:00:00 read as local time: no zones, no daylight saving (tm_isdst is
// always 0). Counts are 64-bit here and stored in each format's own width, so
// dates after 2038 work. Around the count stand the converters for the packed
// DOS stamps, the FidoNet date text, serial day numbers, std::tm, and a
// strftime-like formatter whose names the language file can replace.
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// A reading of the local clock. millisecond is 0-999.
struct date_time_rec {
  int32_t year = 0;
  int32_t month = 0;  // 1-12
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;
};

// The 32-bit date of the Hudson, Kestbase, *.MSG and Squish headers: the DOS
// date word low (day bits 0-4, month 5-8, year - 1980 9-15) and the DOS time
// word high (seconds / 2 bits 0-4, minute 5-10, hour 11-15 of that word).
struct ftn_stamp {
  uint32_t raw = 0;
  uint16_t date() const { return static_cast<uint16_t>(raw & 0xFFFF); }
  uint16_t time() const { return static_cast<uint16_t>(raw >> 16); }
  static ftn_stamp from_words(uint16_t date, uint16_t time) {
    return ftn_stamp{static_cast<uint32_t>(date) | (static_cast<uint32_t>(time) << 16)};
  }
  bool operator==(const ftn_stamp&) const = default;
};

// A file time: the same two words the other way round (time low, date high),
// so that numeric order is time order. Kept a distinct type because mixing
// the two layouts gives plausible but wrong dates.
struct file_stamp {
  uint32_t raw = 0;
  uint16_t time() const { return static_cast<uint16_t>(raw & 0xFFFF); }
  uint16_t date() const { return static_cast<uint16_t>(raw >> 16); }
  static file_stamp from_words(uint16_t date, uint16_t time) {
    return file_stamp{static_cast<uint32_t>(time) | (static_cast<uint32_t>(date) << 16)};
  }
  auto operator<=>(const file_stamp&) const = default;
};

// ---- clock ----------------------------------------------------------------

// The local date and time now.
date_time_rec get_date_time();

// Seconds of a clock reading (the millisecond is ignored). Valid from 1970.
int64_t date_time_to_unix(const date_time_rec& rec);

// The current local time in seconds; also stored through out when given.
int64_t unix_now(int64_t* out = nullptr);

// Replaces the clock behind get_date_time and unix_now (tests fix the time
// with it); null restores the system clock.
using date_time_source = date_time_rec (*)();
void set_date_time_source(date_time_source source);

// Milliseconds since the program started, from a clock that never jumps
// (changes of the wall clock do not disturb timing).
int64_t msecs_since_start();

// Waits about ms milliseconds.
void sleep_ms(uint32_t ms);

// ---- conversions ----------------------------------------------------------

// The broken-down time of a count (isdst 0).
std::tm unix_to_tm(int64_t seconds);

// Normalises t in place like mktime without zones (fields may overflow, for
// example mday 32 of January becomes 1 February) and returns its count, or
// -1 when the year is before 1970 or after 9999 or the count is not positive.
int64_t tm_to_unix(std::tm& t);

// The normalising core of tm_to_unix: month 0-11 and day 0-based may carry
// over. A year of 1900 or more is a full year, a smaller one counts from 1900
// (as in tm_year). Returns -1 for years before 1970 or after 9999 and for a
// result that is not positive.
int64_t fields_to_unix(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                       int32_t second);

// Formats t into out (size bytes) like strftime with the conversions %% %a
// %A %b %B %d %H %I %j %m %M %p %S %U %W %w %y %Y; any other conversion gives
// "00". The output is always terminated and never longer than size - 1. The
// result is its length when the whole format fit, else 0.
size_t format_time(char* out, size_t size, const char* format, const std::tm& t);

// 1-12 for an English month name by its letters ("Jan" ... "Dec"), else 0.
int month_from_name(const char* text);

// The count of a FidoNet date text, "DD Mon YY  HH:MM:SS" or the weekday
// form "Www DD Mon YY HH:MM" (seconds 0); a two-digit year below 80 is
// 20xx, a four-digit year is taken as it is. -1 when it cannot be read.
int64_t fido_date_to_unix(const char* text);

// The FidoNet date text "DD Mon YY  HH:MM:SS" of a count, as message headers
// store it: English month names whatever names format_time was given.
std::string unix_to_fido_date(int64_t seconds);

// The count of a header stamp; fills *t when given. 0 for a stamp before 1985,
// with day 0 or month 0 or above 12, or one that does not convert.
int64_t ftn_stamp_to_unix(ftn_stamp stamp, std::tm* t = nullptr);

// The header stamp of a count (even seconds). 0 for 0 and for times the
// stamp cannot hold (before 1980 or after 2107).
ftn_stamp unix_to_ftn_stamp(int64_t seconds);

// The same for file times, and back (0 for a stamp that holds no valid date).
file_stamp unix_to_file_stamp(int64_t seconds);
int64_t file_stamp_to_unix(file_stamp stamp);

// "YYYY-MM-DD HH:MM:SS" of a count.
std::string unix_to_iso(int64_t seconds);
// The same straight from a stamp's bits, without checking them.
std::string ftn_stamp_to_iso(ftn_stamp stamp);

// Serial day numbers of the PCBoard and WildCat! formats: 1 January 1900 is
// 1, Gregorian calendar (1 March 1900 is 60). days_to_date is the inverse.
int32_t date_to_days(int32_t year, int32_t month, int32_t day);
void days_to_date(int32_t days, int32_t* year, int32_t* month, int32_t* day);

// ---- names ----------------------------------------------------------------

// Replaces one of the day and month names used by format_time: 0-6 short
// weekdays (Sunday first), 7-13 long weekdays, 14-25 short months, 26-37
// long months. The text is copied. Out-of-range indexes are ignored.
void set_date_name_override(int index, std::string_view text);
// Back to the built-in English names.
void clear_date_name_overrides();
