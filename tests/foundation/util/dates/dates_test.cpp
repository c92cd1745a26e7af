/*
 * Tests the calendar code that moves dates between day numbers, Unix seconds, packed 16-bit date
 * and time words, broken-down fields and text. Worked values fix the meaning of each form, and
 * round trips over long ranges show that the two directions agree. Unix time is the common middle:
 * the stamps and the FidoNet text are checked against it. The name overrides and the clock source
 * are shared by the whole process, so a test that changes one puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/util/dates.h"

namespace {

// Takes the month from 1 and the full year. The weekday and day of the year stay 0 until
// tm_to_unix fills them in, so a format that prints them needs that call first.
std::tm make_tm(int year, int mon1, int mday, int hour, int min, int sec) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = mon1 - 1;
  t.tm_mday = mday;
  t.tm_hour = hour;
  t.tm_min = min;
  t.tm_sec = sec;
  return t;
}

// The size must lie between 1 and 128: with 0 nothing is written, not even a terminator, and out
// has no initial contents.
std::string fmt(const char* format, const std::tm& t, size_t size = 128) {
  char out[128];
  format_time(out, size, format, t);
  return out;
}

TEST(DayNumbers, WorkedValuesAndInverse) {
  struct Row { int y, m, d; int32_t days; };
  // Day 1 is 1 January 1900. That year has no 29 February, so the 28th is day 59 and 1 March is
  // day 60.
  const Row rows[] = {
      {1900, 1, 1, 1},      {1900, 2, 28, 59},    {1900, 3, 1, 60},     {1980, 1, 1, 29220},
      {1999, 12, 31, 36524}, {2000, 2, 29, 36584}, {2000, 3, 1, 36585},  {2040, 6, 15, 51301},
      {2099, 12, 31, 73049}, {2100, 3, 1, 73109},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(date_to_days(r.y, r.m, r.d), r.days) << r.y << "-" << r.m << "-" << r.d;
    int32_t y = 0, m = 0, d = 0;
    days_to_date(r.days, &y, &m, &d);
    // Packs the date into one number, such as 19800101, so that one comparison covers all three
    // fields.
    EXPECT_EQ((y * 100 + m) * 100 + d, (r.y * 100 + r.m) * 100 + r.d) << r.days;
  }
}

TEST(DayNumbers, InverseHoldsForEveryDayOf1900To2199) {
  const int32_t last = date_to_days(2199, 12, 31);
  // The day before day 1, so the first pass goes through the change-of-year case below.
  int32_t py = 1899, pm = 12, pd = 31;
  for (int32_t n = 1; n <= last; ++n) {
    int32_t y, m, d;
    days_to_date(n, &y, &m, &d);
    // Stops at the first mismatch; otherwise one mistake could be reported for some hundred
    // thousand days.
    ASSERT_EQ(date_to_days(y, m, d), n);
    // consecutive numbers are consecutive dates
    ASSERT_TRUE((y == py && m == pm && d == pd + 1) || (y == py && m == pm + 1 && d == 1) ||
                (y == py + 1 && m == 1 && d == 1))
        << n;
    py = y, pm = m, pd = d;
  }
}

TEST(UnixTime, ConvertsBothWaysIncludingAfter2038) {
  struct Row { int y, mo, d, h, mi, s; int64_t unix; int wday, yday; };
  // The first row is one second past the epoch because a count of 0 is refused.
  const Row rows[] = {
      {1970, 1, 1, 0, 0, 1, 1, 4, 0},
      {1980, 1, 1, 0, 0, 0, 315532800, 2, 0},
      {1996, 3, 1, 10, 20, 30, 825675630, 5, 60},
      {2000, 2, 29, 23, 59, 58, 951868798, 2, 59},
      {2038, 1, 19, 3, 14, 8, 2147483648, 2, 18},  // one past the 32-bit signed limit
      {2040, 6, 15, 12, 34, 56, 2223376496, 5, 166},
      {2100, 3, 1, 0, 0, 0, 4107542400, 1, 59},     // 2100 is no leap year
      {2107, 12, 31, 23, 59, 58, 4354819198, 6, 364},
  };
  for (const Row& r : rows) {
    // Not const: the conversion writes the normalised fields, the weekday and the day of the year
    // back into it.
    std::tm t = make_tm(r.y, r.mo, r.d, r.h, r.mi, r.s);
    EXPECT_EQ(tm_to_unix(t), r.unix) << r.y;
    EXPECT_EQ(t.tm_wday, r.wday) << r.y;
    EXPECT_EQ(t.tm_yday, r.yday) << r.y;
    const std::tm back = unix_to_tm(r.unix);
    EXPECT_EQ(back.tm_year + 1900, r.y);
    EXPECT_EQ(back.tm_mon + 1, r.mo);
    EXPECT_EQ(back.tm_mday, r.d);
    EXPECT_EQ(back.tm_hour * 3600 + back.tm_min * 60 + back.tm_sec, r.h * 3600 + r.mi * 60 + r.s);
    EXPECT_EQ(back.tm_wday, r.wday);
    EXPECT_EQ(back.tm_isdst, 0);
    // The 999 milliseconds are dropped, not rounded up to the next second.
    EXPECT_EQ(date_time_to_unix(date_time_rec{r.y, r.mo, r.d, r.h, r.mi, r.s, 999}), r.unix);
  }
  EXPECT_EQ(unix_to_iso(2223376496), "2040-06-15 12:34:56");
}

TEST(UnixTime, NormalisesLikeMktimeAndRejectsWhatItCannotHold) {
  // 32 January becomes 1 February, in the count and in the fields; tm_mon 1 is February.
  std::tm t = make_tm(1996, 1, 32, 10, 0, 0);
  std::tm feb1 = make_tm(1996, 2, 1, 10, 0, 0);
  EXPECT_EQ(tm_to_unix(t), tm_to_unix(feb1));
  EXPECT_EQ(t.tm_mon, 1);
  EXPECT_EQ(t.tm_mday, 1);

  std::tm carry = make_tm(1999, 12, 31, 23, 59, 60);
  EXPECT_EQ(tm_to_unix(carry), 946684800);  // 2000-01-01 00:00:00
  EXPECT_EQ(carry.tm_year, 100);
  // Day 0 is the last day of the month before, here 29 February since 2000 is a leap year.
  std::tm borrow = make_tm(2000, 3, 0, 0, 0, 0);  // day 0 of March
  tm_to_unix(borrow);
  EXPECT_EQ(borrow.tm_mon, 1);
  EXPECT_EQ(borrow.tm_mday, 29);

  std::tm before = make_tm(1969, 12, 31, 23, 59, 59);
  EXPECT_EQ(tm_to_unix(before), -1);
  std::tm first = make_tm(1970, 1, 1, 0, 0, 0);
  EXPECT_EQ(tm_to_unix(first), -1);  // 0 means "no date" in the stored formats
  std::tm far = make_tm(10000, 1, 1, 0, 0, 0);
  EXPECT_EQ(tm_to_unix(far), -1);

  // Month and day both count from 0 here, so 5 and 14 mean 15 June.
  EXPECT_EQ(fields_to_unix(2040, 5, 14, 12, 34, 56), 2223376496);  // full year
  EXPECT_EQ(fields_to_unix(140, 5, 14, 12, 34, 56), 2223376496);   // years since 1900
  EXPECT_EQ(fields_to_unix(69, 0, 0, 0, 0, 0), -1);
  // Taken as an offset, 1900 would mean the year 3800 and give a valid count instead of -1.
  for (int32_t full_year : {1900, 1950, 1969})  // before 1970, not years since 1900
    EXPECT_EQ(fields_to_unix(full_year, 5, 14, 12, 0, 0), -1) << full_year;
}

TEST(FtnStamp, LayoutAndWorkedValue) {
  std::tm t = make_tm(1996, 3, 1, 10, 20, 30);
  const int64_t s = tm_to_unix(t);
  const ftn_stamp f = unix_to_ftn_stamp(s);
  // The date word is 16 << 9 | 3 << 5 | 1 = 0x2061, with years counted from 1980. The time word is
  // 10 << 11 | 20 << 5 | 15 = 0x528F, with seconds stored in halves: 30 becomes 15.
  EXPECT_EQ(f.raw, 0x528F2061u);  // date word low, time word high
  EXPECT_EQ(unix_to_file_stamp(s).raw, 0x2061528Fu);
  EXPECT_EQ(ftn_stamp_to_iso(f), "1996-03-01 10:20:30");
  std::tm out{};
  EXPECT_EQ(ftn_stamp_to_unix(f, &out), s);
  EXPECT_EQ(out.tm_mday, 1);
  EXPECT_EQ(out.tm_wday, 5);
  EXPECT_EQ(file_stamp_to_unix(unix_to_file_stamp(s)), s);
}

TEST(FtnStamp, RoundTripsToEvenSecondsFrom1985To2107) {
  const int64_t from = 473385600;   // 1985-01-01
  const int64_t to = 4354819199;    // 2107-12-31 23:59:59
  // The step is odd, so even and odd seconds alternate. An odd second comes back one lower, as the
  // stamp holds only steps of two.
  for (int64_t s = from; s <= to; s += 7777777) {
    ASSERT_EQ(ftn_stamp_to_unix(unix_to_ftn_stamp(s)), s - s % 2) << s;
    ASSERT_EQ(file_stamp_to_unix(unix_to_file_stamp(s)), s - s % 2) << s;
  }
  EXPECT_EQ(ftn_stamp_to_unix(unix_to_ftn_stamp(to)), to - 1);
  // File stamps sort in time order, header stamps do not.
  EXPECT_LT(unix_to_file_stamp(from + 100000), unix_to_file_stamp(from + 100000 + 3600));
}

TEST(FtnStamp, InvalidStampsAndTimesItCannotHold) {
  struct Row { uint16_t date, time; };
  const Row bad[] = {
      {0, 0x528F},                       // date word 0
      {(4 << 9) | (3 << 5) | 1, 0},      // 1984: before 1985
      {(16 << 9) | (0 << 5) | 1, 0},     // month 0
      {(16 << 9) | (13 << 5) | 1, 0},    // month 13
      {(16 << 9) | (3 << 5) | 0, 0},     // day 0
  };
  // Reading answers 0 for a bad stamp, while the conversions from fields and text answer -1.
  for (Row r : bad) EXPECT_EQ(ftn_stamp_to_unix(ftn_stamp::from_words(r.date, r.time)), 0) << r.date;
  EXPECT_EQ(unix_to_ftn_stamp(0).raw, 0u);
  // Writing accepts dates from 1980 on, although reading refuses those before 1985.
  EXPECT_EQ(unix_to_ftn_stamp(315532799).raw, 0u);   // 1979: the year field cannot go negative
  // The year field has seven bits: 2107 - 1980 = 127 is the highest it can hold.
  EXPECT_EQ(unix_to_ftn_stamp(4354819200).raw, 0u);  // 2108: the year field would wrap
  // The text shows the fields as stored, without the validity check that reading to Unix time
  // makes.
  EXPECT_EQ(ftn_stamp_to_iso(ftn_stamp{}), "1980-00-00 00:00:00");
}

TEST(FormatTime, Conversions) {
  const std::tm fri = unix_to_tm(2223376496);  // Friday 2040-06-15 12:34:56; 1 January 2040 was a Sunday
  struct Row { const char* format; const char* out; };
  // A letter with no meaning prints 00, and a single percent sign at the end is dropped.
  const Row rows[] = {
      {"%a %A %b %B", "Fri Friday Jun June"},
      {"%d.%m.%y %Y", "15.06.40 2040"},
      {"%H:%M:%S %p", "12:34:56 PM"},
      {"%I", "12"},
      {"%j %w", "167 5"},
      {"%U %W", "24 24"},
      {"100%% %Q %E", "100% 00 00"},
      {"trailing %", "trailing "},
      {"", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(fmt(r.format, fri), r.out) << r.format;

  // Midnight prints as 00, not as the 12 that the C library's strftime gives.
  EXPECT_EQ(fmt("%I %p", make_tm(2000, 1, 1, 0, 30, 0)), "00 AM");
  EXPECT_EQ(fmt("%I %p", make_tm(2000, 1, 1, 13, 5, 0)), "01 PM");
  std::tm jan1 = make_tm(1980, 1, 1, 0, 0, 0);
  tm_to_unix(jan1);
  EXPECT_EQ(fmt("%j %U %W %a", jan1), "001 00 01 Tue");

  // Sunday weeks: the first Sunday of a year opens week 1, also when it is
  // 1 January (1978 and 2040 begin on a Sunday).
  struct Week { int y, m, d; const char* u; };
  // The week is (day of year + 7 - weekday) / 7, both counted from 0. Saturday 5 January 1980
  // gives (4 + 7 - 6) / 7 = 0, and the Sunday after it (5 + 7 - 0) / 7 = 1.
  for (Week w : {Week{1980, 1, 5, "00"}, Week{1980, 1, 6, "01"}, Week{1978, 1, 1, "01"},
                 Week{1978, 1, 7, "01"}, Week{1978, 1, 8, "02"}, Week{2040, 1, 1, "01"},
                 Week{2040, 12, 31, "53"}}) {
    std::tm t = make_tm(w.y, w.m, w.d, 12, 0, 0);
    tm_to_unix(t);
    EXPECT_EQ(fmt("%U", t), w.u) << w.y << "-" << w.m << "-" << w.d;
  }
}

TEST(FormatTime, NeverWritesPastTheBufferAndReportsACut) {
  const std::tm t = unix_to_tm(2223376496);
  char out[12];
  // The fill shows whether any byte beyond the stated size was touched.
  std::memset(out, '#', sizeof out);
  // Size 8 leaves room for seven characters and the terminator. The return value 0 reports the
  // cut, yet the part that fits stays readable.
  EXPECT_EQ(format_time(out, 8, "%Y-%m-%d", t), 0u);
  EXPECT_STREQ(out, "2040-06");
  EXPECT_EQ(out[8], '#');
  // The exact fit: ten characters and the terminator.
  EXPECT_EQ(format_time(out, 11, "%Y-%m-%d", t), 10u);
  EXPECT_STREQ(out, "2040-06-15");
  std::memset(out, '#', sizeof out);
  // With no room at all, even the terminator must not be written.
  EXPECT_EQ(format_time(out, 0, "%Y", t), 0u);
  EXPECT_EQ(out[0], '#');
  std::tm wild{};
  wild.tm_wday = 9;
  wild.tm_mon = -3;
  EXPECT_EQ(fmt("[%a%A%b%B]", wild), "[]");  // out-of-range fields index no name table
}

TEST(FormatTime, LanguageOverridesReplaceSingleNames) {
  const std::tm mon = unix_to_tm(825675630 + 3 * 86400);  // Monday 1996-03-04
  // The names form one list: short weekdays from 0, full weekdays from 7, short months from 14,
  // full months from 26, then AM at 38. Monday is weekday 1, so its full name is 7 + 1 = 8, and
  // short March is 14 + 2 = 16.
  set_date_name_override(8, "Montag");
  EXPECT_EQ(fmt("%A %a", mon), "Montag Mon");
  set_date_name_override(1, "Mo");
  set_date_name_override(16, "Mrz");
  set_date_name_override(38, "vorm");  // AM and PM cannot be replaced
  // An index outside the list is ignored.
  set_date_name_override(-1, "x");
  EXPECT_EQ(fmt("%A %a %b %p", mon), "Montag Mo Mrz AM");
  // The overrides outlast the test and would change names in others.
  clear_date_name_overrides();
  EXPECT_EQ(fmt("%A %a %b", mon), "Monday Mon Mar");
}

TEST(DateMonthNames, ByTheirLetters) {
  struct Row { const char* name; int month; };
  // Case does not matter and a longer name is accepted. No match gives 0, which cannot be mistaken
  // for a month.
  const Row rows[] = {
      {"Jan", 1}, {"Feb", 2}, {"Mar", 3}, {"Apr", 4}, {"May", 5},  {"Jun", 6},  {"Jul", 7},
      {"Aug", 8}, {"Sep", 9}, {"Oct", 10}, {"Nov", 11}, {"Dec", 12}, {"jun", 6}, {"APRIL", 4},
      {"Xyz", 0}, {"", 0},
  };
  for (const Row& r : rows) EXPECT_EQ(month_from_name(r.name), r.month) << r.name;
}

TEST(FidoDate, BothFormsAndTheirYears) {
  struct Row { const char* text; int64_t unix; };
  // Two-digit years from 80 on belong to the 1900s and lower ones to the 2000s, so 96 is 1996 and
  // 79 is 2079. Four digits are taken as they stand.
  const Row rows[] = {
      {"01 Mar 96  10:20:30", 825675630},
      {"Fri  1 Mar 96 10:20", 825675600},  // weekday form: seconds 0
      {"01 Mar 1996 10:20:30", 825675630},
      {"15 Jun 40  12:34:56", 2223376496},
      {"15 Jun 2040 12:34:56", 2223376496},
      {"31 Dec 79  23:59:59", 3471292799},  // below 80 counts from 2000
      {"garbage", -1},
      {"01 Xyz 96  10:20:30", -1},
      {"01 Mar", -1},
      {"", -1},
  };
  for (const Row& r : rows) EXPECT_EQ(fido_date_to_unix(r.text), r.unix) << r.text;
  // Both texts name the same minute; the 30 is the seconds that the weekday form cannot carry.
  EXPECT_EQ(fido_date_to_unix("01 Mar 96  10:20:30") - fido_date_to_unix("Fri  1 Mar 96 10:20"), 30);
}

// The stored text keeps English month names whatever the language gave
// format_time, and reads back to the same second.
TEST(FidoDate, TextOfACount) {
  // Set on purpose: if the stored text used the overridden names, "Mrz" would appear below and
  // could not be read back.
  set_date_name_override(16, "Mrz");
  EXPECT_EQ(unix_to_fido_date(825675630), "01 Mar 96  10:20:30");
  EXPECT_EQ(unix_to_fido_date(2223376496), "15 Jun 40  12:34:56");
  EXPECT_EQ(fido_date_to_unix(unix_to_fido_date(2223376496).c_str()), 2223376496);
  clear_date_name_overrides();
}

date_time_rec fixed_clock() { return date_time_rec{2040, 6, 15, 12, 34, 56, 250}; }

TEST(DateClock, SourceCanBeReplacedAndCountersMove) {
  // From here until the reset, the current time is the fixed record, so exact values can be
  // expected.
  set_date_time_source(fixed_clock);
  int64_t stored = 0;
  // The count is returned and also stored through the pointer, which may be left out as in the
  // call further down.
  EXPECT_EQ(unix_now(&stored), 2223376496);
  EXPECT_EQ(stored, 2223376496);
  EXPECT_EQ(get_date_time().millisecond, 250);
  // A null source brings back the system clock; without this, later tests would keep living in
  // 2040.
  set_date_time_source(nullptr);
  EXPECT_GT(unix_now(), 1700000000);  // the real clock again

  const int64_t a = msecs_since_start();
  sleep_ms(5);
  const int64_t b = msecs_since_start();
  EXPECT_GE(a, 0);
  // Only a lower bound, since a sleep may last longer than asked on a busy machine.
  EXPECT_GE(b - a, 5);
}

}  // namespace
