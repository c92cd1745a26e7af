// The system version recorded at start-up and the multitasker object.
#include "foundation/util/sysversion.h"

#include <sys/utsname.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "foundation/util/error_text.h"

namespace {

TEST(SystemVersion, RecordedOnceFromTheRunningSystem) {
  EXPECT_EQ(os_version_major(), 0);  // nothing recorded before the start-up asks
  struct utsname u;
  ASSERT_EQ(::uname(&u), 0);
  int major = 0, minor = 0;
  ASSERT_EQ(std::sscanf(u.release, "%d.%d", &major, &minor), 2) << u.release;

  get_os_version();
  EXPECT_EQ(os_version_major(), major);
  EXPECT_EQ(os_version_minor(), minor);
  // The error texts name the system as recorded.
  char version[16];
  std::snprintf(version, sizeof version, "%d.%02d", major % 1000, minor % 1000);
  const std::string expected = std::string(u.sysname) + " " + version + " reports error";
  EXPECT_EQ(os_error_text().rfind(expected, 0), 0u) << os_error_text();

  const multitasker& m = the_multitasker();
  EXPECT_EQ(m.kind, 1);
  EXPECT_EQ(m.name, u.sysname);
  EXPECT_EQ(&m, &the_multitasker());  // one instance
  release_timeslice(multitasker{});   // kind 0: returns at once
  release_timeslice();
}

}  // namespace
