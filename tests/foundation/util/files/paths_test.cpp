// The joining rules, the DOS path conversion and the small path edits.
#include "foundation/util/paths.h"

#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// The end of the base decides the result. After a separator the name is appended, and a name that
// starts with a dot is appended as an extension. Otherwise a base that is already a file wins over
// the default name. A name holding a path of its own replaces the base.
TEST(AddPath, JoiningRule) {
  struct Case {
    const char* base;
    const char* name;
    const char* result;
  } cases[] = {
      {"C:/MAIL/", "AREAS.BBS", "C:/MAIL/AREAS.BBS"},            // directory + default name
      {"C:/MAIL/MYAREAS.BBS", "AREAS.BBS", "C:/MAIL/MYAREAS.BBS"},  // the file itself
      {"C:/MAIL/AREAS", ".BBS", "C:/MAIL/AREAS.BBS"},             // base name + extension
      {"", "AREAS.BBS", "AREAS.BBS"},                             // nothing set: the default
      {"C:/MAIL/", "D:/X.BBS", "D:/X.BBS"},                       // a path wins
      {"C:/MAIL", "AREAS.BBS", "C:/MAIL"},                        // no separator: not a join
      {"C:\\MAIL\\", "AREAS.BBS", "C:\\MAIL\\AREAS.BBS"},         // nothing converted
      {"base", "sub\\x", "sub\\x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(add_path(c.base, c.name), c.result) << c.base << " + " << c.name;
  }
  EXPECT_EQ(add_path(nullptr, "X"), "X");
}

// Unlike add_path, this join puts a separator after a base that lacks one, trims blanks and turns
// backslashes into slashes. A name with a drive letter replaces the base, and a blank name gives
// an empty result, not the bare base.
TEST(MakePathname, RelativeRule) {
  struct Case {
    const char* base;
    const char* name;
    const char* result;
  } cases[] = {
      {"  C:/BASE \t", "sub/file.txt", "C:/BASE/sub/file.txt"},
      {"C:\\BASE\\", "sub\\file.txt", "C:/BASE/sub/file.txt"},
      {"C:/BASE", "D:file", "D:file"},
      {"C:/BASE", "   ", ""},
      {"C:/BASE", "", ""},
      {"", "file.txt", "file.txt"},
      {"/base", "/abs", "/base//abs"},  // a leading separator is still appended
  };
  for (const Case& c : cases) {
    EXPECT_EQ(make_pathname(c.base, c.name), c.result) << "'" << c.base << "' + " << c.name;
  }
}

TEST(PathBuffers, AJoinThatDoesNotFitNamesNothingRatherThanAnotherFile) {
  char out[kPathSize];
  // 250 letters, the slash and the 9 characters of AREAS.BBS make 260, and the terminator needs
  // one byte more, which is too much for a buffer of kPathSize. The result is empty, as a path cut
  // short could name some other file.
  std::string base(250, 'd');
  base += '/';
  EXPECT_STREQ(add_path_copy(out, base.c_str(), "AREAS.BBS"), "");
  EXPECT_STREQ(make_pathname(out, "/x", std::string(300, 'n').c_str()), "");
  EXPECT_STREQ(add_path_copy(out, "/mail/", "AREAS.BBS"), "/mail/AREAS.BBS");
  char small[8];
  // A plain copy is cut where a join is emptied: 8 bytes hold 7 characters and the terminator.
  EXPECT_STREQ(copy_path(small, "/long/path", sizeof small), "/long/p");
  EXPECT_STREQ(copy_dir_path(out, "C:\\FIDO"), "C:/FIDO/");
}

// Both edits also convert the separators, so the one added is a slash in spite of the function's
// name. The root keeps its only slash when stripped, and an empty path stays empty; adding a slash
// to it would turn it into the root.
TEST(PathEdits, SeparatorsAtTheEnd) {
  struct Case {
    const char* in;
    const char* added;
    const char* stripped;
  } cases[] = {
      {"C:\\MAIL", "C:/MAIL/", "C:/MAIL"},
      {"C:\\MAIL\\", "C:/MAIL/", "C:/MAIL"},
      {"/", "/", "/"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // Both functions change the buffer they are given, so each gets its own copy of the input.
    char a[kPathSize], s[kPathSize];
    std::strcpy(a, c.in);
    std::strcpy(s, c.in);
    EXPECT_STREQ(add_backslash(a), c.added) << c.in;
    EXPECT_STREQ(strip_backslash(s), c.stripped) << c.in;
  }
  char full[4] = "abc";
  EXPECT_STREQ(add_backslash(full, sizeof full), "abc");  // no room: unchanged
}

TEST(FileNamePart, AfterTheLastSeparatorOfEitherKind) {
  EXPECT_STREQ(file_name_part("C:\\SRC\\kfile.cpp"), "kfile.cpp");
  EXPECT_STREQ(file_name_part("/src/mix\\a.cpp"), "a.cpp");
  EXPECT_STREQ(file_name_part("plain"), "plain");
  EXPECT_STREQ(file_name_part(nullptr), "<invalid>");
  // A name pointer read back from released or never-written memory.
  for (uintptr_t fill : {uintptr_t{UINTPTR_MAX}, uintptr_t{0xFFFFFFFFu}, uintptr_t{0xEEEEEEEEu},
                         static_cast<uintptr_t>(0xEEEEEEEEEEEEEEEEull)}) {
    // These pointers lead to no readable memory, so file_name_part has to know them by their
    // value, before it reads a character.
    EXPECT_STREQ(file_name_part(reinterpret_cast<const char*>(fill)), "<invalid>") << fill;
  }
  EXPECT_TRUE(is_invalid_path("::invalid::"));
  EXPECT_TRUE(is_invalid_path(""));
  EXPECT_FALSE(is_invalid_path("/x"));
}

class DriveMap : public ::testing::Test {
 protected:
  // The map is shared by the whole process, so each test must leave it empty for the next one.
  void TearDown() override { clear_drive_map(); }
};

TEST_F(DriveMap, DosPathsBecomeLinuxPaths) {
  set_drive_map('d', "/srv/fido");
  set_drive_map('E', "/srv/echo/");
  // The target is itself a drive letter. apply_drive_map replaces a letter once and leaves the
  // backslashes, giving G:\NODELIST; native_path then drops the unmapped G: and converts the rest
  // to /NODELIST.
  set_drive_map('F', "G:");
  struct Case {
    const char* dos;
    const char* native;
  } cases[] = {
      {"C:\\FIDO\\MAIL", "/FIDO/MAIL"},  // unmapped letter dropped
      {"c:\\fido\\", "/fido/"},
      {"D:\\MAIL\\ECHO", "/srv/fido/MAIL/ECHO"},
      {"d:MAIL", "/srv/fido/MAIL"},
      {"E:\\X", "/srv/echo/X"},
      {"F:\\NODELIST", "/NODELIST"},  // mapped to another letter, then dropped
      {"C:", "."},
      {"/home/fido/in", "/home/fido/in"},
      {"relative\\dir", "relative/dir"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(native_path(c.dos), c.native) << c.dos;
  EXPECT_EQ(apply_drive_map("F:\\NODELIST"), "G:\\NODELIST");
  EXPECT_EQ(apply_drive_map("C:\\MAIL"), "C:\\MAIL");
  // An empty target makes D: behave like an unmapped letter again: it is dropped and the path
  // starts at the root.
  set_drive_map('D', "");
  EXPECT_EQ(native_path("D:\\MAIL"), "/MAIL");
}

// Behind a mapped drive, ".." never climbs above the drive's folder: DOS
// keeps "C:\..\ETC" at "C:\ETC", so the mapped path stays inside.
TEST_F(DriveMap, AMappedPathNeverClimbsAboveItsDrivesFolder) {
  set_drive_map('C', "/srv/fido");
  const struct {
    const char* dos;
    const char* native;
  } cases[] = {
      {"C:\\..\\..\\..\\etc\\x", "/srv/fido/etc/x"},
      {"C:\\MAIL\\..\\..\\..\\etc", "/srv/fido/etc"},
      {"C:\\MAIL\\.\\ECHO\\..\\NET\\", "/srv/fido/MAIL/NET/"},
      {"C:..\\x", "/srv/fido/x"},
      {"C:\\..", "/srv/fido/"},
      {"c:/../../etc/passwd", "/srv/fido/etc/passwd"},
      {"C:\\MAIL\\...\\X", "/srv/fido/MAIL/.../X"},  // no "..": a name
      {"C:\\A..B\\X", "/srv/fido/A..B/X"},
  };
  for (const auto& c : cases) EXPECT_EQ(native_path(c.dos), c.native) << c.dos;
}

// Only the made-up part is lowered, before the join; add_path then leaves the spelling of the
// configured part as it is. On a file system that heeds case, lowering the whole path would point
// to another directory.
TEST(GeneratedName, IsLowerCaseAndLeavesConfiguredPartsAlone) {
  EXPECT_EQ(add_path("/Fido/MyBase", generated_name(".JHR").c_str()), "/Fido/MyBase.jhr");
  EXPECT_EQ(add_path("/Fido/Net/", generated_name("12.MSG").c_str()), "/Fido/Net/12.msg");
}

// The return value counts replacements, not variables in the input: %KTR_T_NEST% expands to text
// that holds %KTR_T_HOME%, which makes 2. An unset variable becomes nothing and "%%" becomes one
// percent sign, each counting as 1. A lone percent sign stays and counts as 0.
TEST(ExpandEnvVars, ReplacesEveryFormOnce) {
  ::setenv("KTR_T_HOME", "/home/sysop", 1);
  ::setenv("KTR_T_LOOP", "%KTR_T_LOOP%", 1);
  ::setenv("KTR_T_NEST", "%KTR_T_HOME%/nest", 1);
  ::unsetenv("KTR_T_UNSET");
  struct Case {
    const char* in;
    const char* out;
    int count;
  } cases[] = {
      {"%KTR_T_HOME%/msg", "/home/sysop/msg", 1},
      {"%KTR_T_HOME%:%KTR_T_HOME%", "/home/sysop:/home/sysop", 1},
      {"a%KTR_T_UNSET%b", "ab", 1},
      {"100%% sure", "100 sure", 1},
      {"50% off", "50% off", 0},
      {"%KTR_T_NEST%", "/home/sysop/nest", 2},
      {"%KTR_T_LOOP%", "%KTR_T_LOOP%", 64},  // bounded, not endless
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(expand_env_vars(s), c.count) << c.in;
    EXPECT_EQ(s, c.out) << c.in;
  }
  // A name of 60 characters is left as written and not counted, unlike a short unset one, and the
  // scan goes on to the variable after it.
  std::string long_name = "%" + std::string(60, 'N') + "% and %KTR_T_HOME%";
  EXPECT_EQ(expand_env_vars(long_name), 1);
  EXPECT_EQ(long_name, "%" + std::string(60, 'N') + "% and /home/sysop");

  char buf[16] = "%KTR_T_HOME%";
  // The limit is the size passed, not the 16 bytes of the array: 6 leaves room for 5 characters of
  // /home/sysop and the terminator. The replacement still counts although its text was cut.
  EXPECT_EQ(expand_env_vars(buf, 6), 1);
  EXPECT_STREQ(buf, "/home");  // cut to the buffer, still terminated
}

}  // namespace

namespace {

// The result is what follows the last separator of either kind, without a drive letter. A ".."
// part anywhere empties it, so "a/../../x" gives nothing although its last part is plain "x".
// Names with control characters, here 0x01 and 0x7F, are refused as a whole, not cleaned up.
// Callers must therefore expect an empty string.
TEST(SafeFileName, BareNamesOnly) {
  struct Case {
    const char* given;
    const char* safe;
  } cases[] = {
      {"FILE.ZIP", "FILE.ZIP"},
      {"C:\\DL\\ARC.ZIP", "ARC.ZIP"},
      {"d:arc.zip", "arc.zip"},
      {"12:30.log", "12:30.log"},  // no drive: the colon belongs to the name
      {"C:", ""},
      {"C:..", ""},
      {"/etc/passwd", "passwd"},
      {"sub/dir/x.bin", "x.bin"},
      {"..", ""},
      {".", ""},
      {"", ""},
      {"../x", ""},
      {"a/../../x", ""},
      {"..\\..\\x", ""},
      {"dir/", ""},
      {"a\x01z", ""},
      {"a\x7Fz", ""},
      {"..hidden", "..hidden"},  // only a whole ".." part climbs
      {"name with blanks.txt", "name with blanks.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(safe_file_name(c.given), c.safe) << c.given;
  EXPECT_EQ(safe_file_name(nullptr), "");
}

}  // namespace
