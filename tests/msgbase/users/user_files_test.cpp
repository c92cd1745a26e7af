// The seven BBS user-file kinds over fixtures written from their layouts
// (tests/fixtures/users/make_user_fixtures.py): the user is found past a
// deleted namesake, the last-read value and the posted count go back into
// exactly their bytes, a new user gets a password, and a damaged file is
// reported and left alone.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/util/crc.h"
#include "msgbase/users/ezycom_user.h"
#include "msgbase/users/hudson_user.h"
#include "msgbase/users/kestbase_user.h"
#include "msgbase/users/maximus_user.h"
#include "msgbase/users/pcb_user.h"
#include "msgbase/users/ra2_user.h"
#include "msgbase/users/xbbs_user.h"
#include "platform/file.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened reads as an empty vector, with no error of its own, so a wrong path
// shows up in the size or content checks of the caller.
Bytes read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file. The stream's destructor flushes and closes it, so the bytes are in
// place when the caller opens the path again.
void write_file(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Starts at the highest byte and shifts down to the lowest: bytes 34 12 at width 2 give 1234h. The
// width may be at most 4, and the caller sees to it that off + width lies inside the vector.
uint32_t get_le(const Bytes& b, size_t off, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[off + i];
  return v;
}

// Bits of v above the width are dropped, so a sum that overflows a 2-byte field wraps just as it
// would in 16-bit arithmetic.
void put_le(Bytes& b, size_t off, int width, uint32_t v) {
  for (int i = 0; i < width; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

fs::path fixture(const char* name) {
  return fs::path(KTR_SOURCE_DIR) / "tests/fixtures/users" / name;
}

using ktr_test::TempDir;

// Uses EXPECT because ASSERT needs a function returning void; after a failed open the caller still
// runs on with the negative descriptor. The caller owns the descriptor and closes it.
int open_rw(const fs::path& p) {
  int fd = platform::open_file(p.c_str(), platform::open_rdwr | platform::open_binary,
                               platform::share_deny_none, platform::perm_rw);
  EXPECT_GE(fd, 0) << p;
  return fd;
}

// One field of a record: where it lies and how wide it is.
struct Field {
  // An empty {} in the table below keeps this default, and the tests branch on offset >= 0 to
  // decide which answer to expect.
  int offset = -1;  // -1: the kind keeps no such field
  int width = 0;
};

// What the table knows of each kind.
struct Kind {
  const char* label;
  std::function<std::unique_ptr<KUser>()> make;
  const char* file;       // fixture of the main user file
  uint32_t record_length;
  // The number the kind itself reports, which need not be the record index: Kim Tester lies in
  // record 2 everywhere, yet Maximus answers 7.
  uint32_t user_number;   // of the in-use "Kim Tester"
  Field lastread;         // in the main record
  Field posted;           // in the main record
  // For a counted password the offset is that of the length byte and the text starts one byte
  // later. A width of 4 without a count marks a stored CRC instead of text; otherwise the text is
  // padded to the width.
  Field password;         // where a new record's password lies
  bool counted_password;  // a length byte first
};

const Kind kKinds[] = {
    {"Hudson", [] { return std::make_unique<HudsonUser>(); }, "hudson_users.bbs", 158, 2,
     {130, 2}, {128, 2}, {62, 16}, true},
    {"Kestbase", [] { return std::make_unique<KestbaseUser>(); }, "kestbase_users.dat", 158, 2,
     {72, 4}, {128, 2}, {62, 10}, true},
    {"RA2", [] { return std::make_unique<RA2User>(); }, "ra2_users.bbs", 1016, 2, {452, 4},
     {448, 2}, {383, 4}, false},
    {"Ezycom", [] { return std::make_unique<EzycomUser>(); }, "ezycom_users.bbs", 128, 2, {}, {},
     {72, 16}, true},
    {"Maximus", [] { return std::make_unique<MaximusUser>(); }, "maximus_user.bbs", 240, 7, {}, {},
     {112, 16}, false},
    {"PCBoard", [] { return std::make_unique<PcbUser>(); }, "pcb_users", 400, 2, {}, {}, {49, 12},
     false},
    {"AdeptXBBS", [] { return std::make_unique<XbbsUser>(); }, "xbbs_users", 1266, 2, {}, {}, {},
     false},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Kind.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Kind& k, std::ostream* os) { *os << k.label; }

class UserFileKinds : public ::testing::TestWithParam<Kind> {};

// Builds the expected file image by hand beside the calls on the driver: whatever a call claims to
// have written is put into the copy at the table's offset, and a refused call adds nothing. The
// comparison at the end then covers all bytes of the file.
TEST_P(UserFileKinds, FindsTheUserAndWritesBackOnlyItsFields) {
  const Kind& k = GetParam();
  TempDir dir;
  fs::path file = dir / "users";
  fs::copy_file(fixture(k.file), file);
  Bytes before = read_file(file);

  std::unique_ptr<KUser> user = k.make();
  user->handle = open_rw(file);
  char copy[64] = "";
  // The odd capitals check that names match without regard to case.
  ASSERT_TRUE(user->find("kim TESTER", nullptr, 0, false));
  EXPECT_EQ(user->user_number(), k.user_number);
  EXPECT_EQ(user->current_record(), 2u) << "the deleted namesake in record 1 is skipped";
  EXPECT_EQ(user->record_count(), 4u);
  EXPECT_TRUE(user->problem().empty());
  // A wildcard find copies the stored spelling.
  ASSERT_TRUE(user->find_name("k*ter", copy, sizeof copy));
  EXPECT_STRCASEEQ(copy, "Kim Tester");
  // The star matches any name, and the search before it stopped at Kim Tester, so the answer Ann
  // Other shows that a new search does not depend on where the last one ended.
  ASSERT_TRUE(user->find_name("*", copy, sizeof copy));
  EXPECT_STRCASEEQ(copy, "Ann Other");
  EXPECT_FALSE(user->find("Nobody Here", nullptr, 0, false));

  // The failed search above left no user to work on. The get, set and add calls below act on the
  // record found last, so Kim Tester has to be found again first.
  ASSERT_TRUE(user->find("Kim Tester", nullptr, 0, false));
  Bytes expected = before;
  // Records count from 0, so two whole ones lie in front: for Hudson 2 * 158 = 316, which puts its
  // last-read field at 316 + 130 = 446.
  size_t rec = 2 * k.record_length;
  if (k.lastread.offset >= 0) {
    EXPECT_EQ(user->get_lastread(), get_le(before, rec + k.lastread.offset, k.lastread.width));
    EXPECT_TRUE(user->set_lastread(4321));
    put_le(expected, rec + k.lastread.offset, k.lastread.width, 4321);
  } else {
    EXPECT_EQ(user->get_lastread(), 0u);
    EXPECT_FALSE(user->set_lastread(4321));
  }
  if (k.posted.offset >= 0) {
    // The old count comes from the bytes saved before the test and not from the driver, so a
    // misread field cannot confirm itself.
    uint32_t old = get_le(before, rec + k.posted.offset, k.posted.width);
    EXPECT_TRUE(user->add_posted(3));
    put_le(expected, rec + k.posted.offset, k.posted.width, old + 3);
  } else {
    EXPECT_FALSE(user->add_posted(3));  // Ezycom: its count lives in USERSEXT.BBS
  }
  // Asked again after add_posted, because a posted count written from a stale copy of the record
  // would bring the old last-read value back.
  if (k.lastread.offset >= 0) {
    EXPECT_EQ(user->get_lastread(), 4321u);
  }
  platform::close_file(user->handle);
  user->handle = -1;
  EXPECT_EQ(read_file(file), expected);
}

// Adds two users and reads their records from the raw file, since the password is stored in three
// ways: counted text, a CRC, or padded text. The kind without a known password field has to refuse
// the user and leave the file as it was.
TEST_P(UserFileKinds, AddedUserGetsARandomPasswordBehindTheLastRecord) {
  const Kind& k = GetParam();
  TempDir dir;
  fs::path file = dir / "users";
  fs::copy_file(fixture(k.file), file);
  Bytes before = read_file(file);

  std::unique_ptr<KUser> user = k.make();
  user->handle = open_rw(file);
  ASSERT_FALSE(user->find("New Comer", nullptr, 0, false));
  bool added = user->add("New Comer");
  if (k.password.offset < 0) {
    // No known password field: a record with an open login is never written.
    EXPECT_FALSE(added);
    EXPECT_FALSE(user->problem().empty());
    platform::close_file(user->handle);
    EXPECT_EQ(read_file(file), before);
    return;
  }
  ASSERT_TRUE(added) << user->problem();
  ASSERT_TRUE(user->add("Second Comer")) << user->problem();
  EXPECT_TRUE(user->find("New Comer", nullptr, 0, false));
  platform::close_file(user->handle);

  Bytes after = read_file(file);
  // Has to come before the comparison and the pointer arithmetic below, which would read past the
  // end of a shorter file.
  ASSERT_EQ(after.size(), before.size() + 2 * k.record_length);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin())) << "old records untouched";
  std::set<std::string> passwords;
  for (int i = 0; i < 2; ++i) {
    // The new records follow the old file directly, the first at before.size() and the second one
    // record length further on.
    const uint8_t* r = after.data() + before.size() + i * k.record_length;
    const uint8_t* p = r + k.password.offset;
    std::string pwd;
    if (k.counted_password) {
      // The smallest counted field is Kestbase's with 10 bytes: one for the length leaves 9
      // characters, so 9 is the bound that all counted kinds can meet.
      ASSERT_GE(p[0], 9) << "a new record never has an empty password";
      pwd.assign(reinterpret_cast<const char*>(p + 1), p[0]);
    } else if (k.password.width == 4) {
      // The top byte is widened to unsigned first, because as an int a value of 80h or more would
      // be shifted into the sign bit.
      uint32_t crc = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
      EXPECT_NE(crc, strcrc32("", true, 0xFFFFFFFFu)) << "not the CRC of the empty password";
      pwd = std::to_string(crc);
    } else {
      // The search for the terminator is bounded by the field: a password that fills PCBoard's 12
      // bytes has no room for a zero, and an open-ended strlen would run on into the next field.
      pwd.assign(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p),
                                                            k.password.width));
      while (!pwd.empty() && pwd.back() == ' ') pwd.pop_back();
      ASSERT_GE(pwd.size(), 12u) << "a new record never has an empty password";
    }
    passwords.insert(pwd);
  }
  // The set drops duplicates, so two equal passwords would leave a size of 1.
  EXPECT_EQ(passwords.size(), 2u) << "each new user gets its own password";
}

// The 7 extra bytes are fewer than any record in the table has, so the count stays at 4 with a
// remainder; Hudson's 632 bytes become 639. Reading goes on, while each way of writing has to
// refuse.
TEST_P(UserFileKinds, PartialRecordIsReportedAndNothingIsWritten) {
  const Kind& k = GetParam();
  TempDir dir;
  fs::path file = dir / "users";
  Bytes damaged = read_file(fixture(k.file));
  damaged.insert(damaged.end(), {1, 2, 3, 4, 5, 6, 7});  // a writer died mid-record
  write_file(file, damaged);

  std::unique_ptr<KUser> user = k.make();
  user->handle = open_rw(file);
  EXPECT_TRUE(user->find("Kim Tester", nullptr, 0, false)) << "whole records still count";
  EXPECT_EQ(user->record_count(), 4u);
  EXPECT_NE(user->problem().find("not a whole number"), std::string::npos) << user->problem();
  // A file that is not whole may be another layout's: no record is written
  // into it by our reckoning, not even the found user's own.
  EXPECT_FALSE(user->set_lastread(4321));
  // For kinds without these fields the two calls would fail on a sound file too; write and add
  // below are the refusals that test them here.
  EXPECT_FALSE(user->add_posted(3));
  EXPECT_FALSE(user->write());
  EXPECT_NE(user->problem().find("nothing was written"), std::string::npos) << user->problem();
  EXPECT_FALSE(user->add("New Comer"));
  EXPECT_FALSE(user->problem().empty());
  platform::close_file(user->handle);
  EXPECT_EQ(read_file(file), damaged);
}

// The companion files here are whole and just the main file is damaged, so a driver that checked
// the file it is about to write and not the main one would fail this test.
TEST(UserFiles, NothingIsWrittenBesideAUserFileThatIsNotWhole) {
  TempDir dir;
  Bytes users = read_file(fixture("ezycom_users.bbs"));
  // Four records of 128 bytes are 512; cut to 462 they leave three whole ones and 78 bytes over.
  // Kim Tester in record 2 ends at 384 and is still found.
  users.resize(users.size() - 50);  // a Hudson file taken for Ezycom reads so
  write_file(dir / "users.bbs", users);
  fs::copy_file(fixture("ezycom_usersext.bbs"), dir / "usersext.bbs");
  Bytes ext = read_file(dir / "usersext.bbs");
  EzycomUser user;
  user.handle = open_rw(dir / "users.bbs");
  user.ext_handle = open_rw(dir / "usersext.bbs");
  ASSERT_TRUE(user.find("Kim Tester", nullptr, 0, false));
  EXPECT_FALSE(user.add_posted(1));
  platform::close_file(user.handle);
  platform::close_file(user.ext_handle);
  EXPECT_EQ(read_file(dir / "usersext.bbs"), ext);

  Bytes pcb = read_file(fixture("pcb_users"));
  pcb.push_back(0);
  write_file(dir / "pcb", pcb);
  fs::copy_file(fixture("pcb_users.inf"), dir / "pcb.inf");
  Bytes inf = read_file(dir / "pcb.inf");
  uint8_t header[16];
  std::memcpy(header, inf.data(), 16);
  PcbUser board;
  board.handle = open_rw(dir / "pcb");
  board.inf_handle = open_rw(dir / "pcb.inf");
  // The second argument is where the companion records start: the 16-byte header and one entry of
  // 34 bytes, so 50.
  board.set_inf_header(header, 16 + 34);
  EXPECT_FALSE(board.set_mail_waiting("Kim Tester", 9, true));
  platform::close_file(board.handle);
  platform::close_file(board.inf_handle);
  EXPECT_EQ(read_file(dir / "pcb"), pcb);
  EXPECT_EQ(read_file(dir / "pcb.inf"), inf);
}

// The label becomes the last part of the test name. GoogleTest accepts letters, digits and
// underscores there and wants the names unique, which a new row in the table has to respect.
INSTANTIATE_TEST_SUITE_P(AllKinds, UserFileKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(UserFiles, NoOpenFileAnswersWithoutTouchingAnything) {
  HudsonUser user;
  EXPECT_FALSE(user.find("Kim Tester", nullptr, 0, false));
  EXPECT_FALSE(user.read_next());
  EXPECT_FALSE(user.seek(0));
  EXPECT_FALSE(user.add("Kim Tester"));
  EXPECT_FALSE(user.add_posted(1));
}

// Four records have the indexes 0 to 3. Position 4, right behind the last, is still a valid place
// to stand; 5 is refused and leaves the position where it was.
TEST(UserFiles, SeekStopsAtTheRecordCount) {
  TempDir dir;
  fs::copy_file(fixture("hudson_users.bbs"), dir / "users.bbs");
  HudsonUser user;
  user.handle = open_rw(dir / "users.bbs");
  user.find("Zed Last", nullptr, 0, false);
  EXPECT_TRUE(user.seek(4));
  EXPECT_FALSE(user.seek(5));
  EXPECT_EQ(user.current_record(), 4u);
  platform::close_file(user.handle);
}

TEST(UserFiles, EmptyFileTakesTheFirstUser) {
  TempDir dir;
  write_file(dir / "h", {});
  write_file(dir / "m", {});
  HudsonUser hudson;
  hudson.handle = open_rw(dir / "h");
  EXPECT_FALSE(hudson.find("Kim Tester", nullptr, 0, false));
  ASSERT_TRUE(hudson.add("Kim Tester"));
  // Hudson numbers its users by record index from 0, while the first Maximus user below gets 1.
  EXPECT_EQ(hudson.user_number(), 0u);
  platform::close_file(hudson.handle);
  MaximusUser max;
  max.handle = open_rw(dir / "m");
  EXPECT_FALSE(max.find("Kim Tester", nullptr, 0, false));
  ASSERT_TRUE(max.add("Kim Tester"));
  EXPECT_EQ(max.user_number(), 1u);
  platform::close_file(max.handle);
  Bytes m = read_file(dir / "m");
  // An empty file has no record to learn a length from, so the driver has to fall back on 240
  // bytes. The size is asserted first because the checks below index into the record.
  ASSERT_EQ(m.size(), 240u);
  // The record stores its own length in units of 20 bytes: 240 / 20 = 12.
  EXPECT_EQ(m[161], 12);
  EXPECT_EQ(get_le(m, 164, 2), 2u);
  EXPECT_EQ(get_le(m, 140, 2), 0xFFFEu);
}

TEST(UserFiles, MaximusLearnsOldRecordLengthAndNumbersNewUsersAboveAll) {
  TempDir dir;
  fs::copy_file(fixture("maximus180_user.bbs"), dir / "user.bbs");
  Bytes before = read_file(dir / "user.bbs");
  MaximusUser user;
  user.handle = open_rw(dir / "user.bbs");
  // Zed Last carries number 3 and Kim Tester 7, so the numbers do not follow the order of the
  // records, and a new number taken from the last record would collide sooner or later.
  ASSERT_TRUE(user.find("Zed Last", nullptr, 0, false));
  EXPECT_EQ(user.record_length(), 180u);
  EXPECT_EQ(user.user_number(), 3u);
  EXPECT_TRUE(user.find("Kim Tester", nullptr, 0, false));
  EXPECT_EQ(user.user_number(), 7u);
  ASSERT_TRUE(user.add("New Comer"));
  EXPECT_EQ(user.user_number(), 8u) << "highest in use (7) + 1";
  platform::close_file(user.handle);
  Bytes after = read_file(dir / "user.bbs");
  ASSERT_EQ(after.size(), before.size() + 180);
  // The new record has to repeat the length of the old ones, or a reader stepping by it would lose
  // its place.
  EXPECT_EQ(after[before.size() + 161], 9) << "180 / 20";
}

TEST(UserFiles, MaximusRecordLengthTooShortIsDamage) {
  TempDir dir;
  Bytes b = read_file(fixture("maximus_user.bbs"));
  // The length byte counts units of 20, so 4 means 80 bytes, less than the offset of this very
  // byte. Unlike a partial record at the end, this leaves no record boundary to rely on, so even
  // the search fails.
  b[161] = 4;  // 80-byte records cannot hold the fields
  write_file(dir / "user.bbs", b);
  MaximusUser user;
  user.handle = open_rw(dir / "user.bbs");
  EXPECT_FALSE(user.find("Kim Tester", nullptr, 0, false));
  EXPECT_NE(user.problem().find("record length"), std::string::npos) << user.problem();
  EXPECT_FALSE(user.add("New Comer"));
  platform::close_file(user.handle);
  EXPECT_EQ(read_file(dir / "user.bbs"), b);
}

TEST(UserFiles, EzycomPostedCountLivesInTheExtensionOfItsVersion) {
  TempDir dir;
  fs::copy_file(fixture("ezycom_users.bbs"), dir / "users.bbs");
  fs::copy_file(fixture("ezycom_usersext.bbs"), dir / "usersext.bbs");
  Bytes users = read_file(dir / "users.bbs");
  Bytes ext = read_file(dir / "usersext.bbs");
  EzycomUser user;
  user.handle = open_rw(dir / "users.bbs");
  EXPECT_FALSE(user.add_posted(1)) << "no extension file open";
  user.ext_handle = open_rw(dir / "usersext.bbs");
  ASSERT_TRUE(user.find("Kim Tester", nullptr, 0, false));
  ASSERT_TRUE(user.add_posted(5));
  // Extension records run parallel to the user records by index: record 2 of 192 bytes starts at
  // 384, and its 2-byte count lies at 384 + 34 = 418.
  put_le(ext, 2 * 192 + 34, 2, get_le(ext, 2 * 192 + 34, 2) + 5);
  ASSERT_TRUE(user.add("New Comer"));
  platform::close_file(user.handle);
  platform::close_file(user.ext_handle);
  Bytes ext_after = read_file(dir / "usersext.bbs");
  // Adding a user appends to both files, 192 bytes here and 128 to the user file, which keeps the
  // two in step by index.
  ASSERT_EQ(ext_after.size(), ext.size() + 192);
  EXPECT_TRUE(std::equal(ext.begin(), ext.end(), ext_after.begin()));
  EXPECT_EQ(read_file(dir / "users.bbs").size(), users.size() + 128);

  // Version 110 records are 320 bytes: record 1 of a new user lies at 320.
  write_file(dir / "ext110", Bytes(320, 0));
  EzycomUser v110;
  // The version selects the extension's record size, 320 bytes here against 192 for the default
  // used above.
  v110.version = 110;
  v110.handle = open_rw(dir / "users.bbs");
  v110.ext_handle = open_rw(dir / "ext110");
  ASSERT_TRUE(v110.find("Ann Other", nullptr, 0, false));
  // Moves to record 1, for which the one-record extension has no partner yet. The write has to
  // extend the file from 320 to 640 bytes, with the count at 320 + 34 = 354.
  ASSERT_TRUE(v110.seek(1));
  ASSERT_TRUE(v110.add_posted(2));
  platform::close_file(v110.handle);
  platform::close_file(v110.ext_handle);
  Bytes e110 = read_file(dir / "ext110");
  ASSERT_EQ(e110.size(), 640u);
  EXPECT_EQ(get_le(e110, 320 + 34, 2), 2u) << "a missing extension record counts from 0";
}

TEST(UserFiles, RA2AddWritesTheIndexAndExtraRecords) {
  TempDir dir;
  for (const char* n : {"ra2_users.bbs", "ra2_usersxi.bbs", "ra2_usersidx.bbs"})
    fs::copy_file(fixture(n), dir / n);
  Bytes idx = read_file(dir / "ra2_usersidx.bbs");
  RA2User user;
  user.handle = open_rw(dir / "ra2_users.bbs");
  user.xi_handle = open_rw(dir / "ra2_usersxi.bbs");
  user.idx_handle = open_rw(dir / "ra2_usersidx.bbs");
  ASSERT_FALSE(user.find("New Comer", nullptr, 0, false));
  ASSERT_TRUE(user.add("New Comer"));
  EXPECT_EQ(user.user_number(), 4u);
  for (int fd : {user.handle, user.xi_handle, user.idx_handle}) platform::close_file(fd);
  Bytes idx_after = read_file(dir / "ra2_usersidx.bbs");
  // An index entry is two 4-byte CRCs. Four entries fill 32 bytes, so the fifth has its CRCs at 32
  // and 36, both equal because name and handle are the same text.
  ASSERT_EQ(idx_after.size(), idx.size() + 8);
  uint32_t crc = strcrc32("NEW COMER", false, 0xFFFFFFFFu);
  EXPECT_EQ(crc, 0x2308D2BBu) << "the reflected CRC-32 of the upper-cased name, not inverted";
  EXPECT_EQ(get_le(idx_after, 32, 4), crc);
  EXPECT_EQ(get_le(idx_after, 36, 4), crc);
  Bytes xi = read_file(dir / "ra2_usersxi.bbs");
  ASSERT_EQ(xi.size(), 5u * 200);
  // The extra record of user 4 starts at 4 * 200 = 800 and is all zeros.
  EXPECT_EQ(Bytes(xi.begin() + 800, xi.end()), Bytes(200, 0));
  Bytes rec = read_file(dir / "ra2_users.bbs");
  // The handle starts with a length byte, and "New Comer" has 9 characters.
  EXPECT_EQ(rec[4 * 1016 + 266], 9) << "the handle is the name";
}

TEST(UserFiles, PcbMailWaitingMarksTheFlagAndTheConferenceBit) {
  TempDir dir;
  fs::copy_file(fixture("pcb_users"), dir / "users");
  fs::copy_file(fixture("pcb_users.inf"), dir / "users.inf");
  Bytes users = read_file(dir / "users");
  Bytes inf = read_file(dir / "users.inf");
  uint8_t header[16];
  std::memcpy(header, inf.data(), 16);
  PcbUser user;
  user.handle = open_rw(dir / "users");
  user.inf_handle = open_rw(dir / "users.inf");
  user.set_inf_header(header, 16 + 34 * 1);
  // Looks the user up by name itself, so no find is needed before it. Both files change, and the
  // call for an unknown name after it must change neither.
  ASSERT_TRUE(user.set_mail_waiting("Kim Tester", 9, true));
  EXPECT_FALSE(user.set_mail_waiting("Nobody Here", 9, true));
  platform::close_file(user.handle);
  platform::close_file(user.inf_handle);
  // In-use Kim Tester is record 2, companion record 3: 50 + 2 * 60 + 40 + 1.
  users[2 * 400 + 100] |= 0x04;
  // Companion records are 60 bytes and count from 1, so two lie before record 3. Conference 9
  // falls in byte 9 / 8 = 1 of the bit field at 40, as bit 9 % 8 = 1, which is 02h.
  inf[50 + 2 * 60 + 40 + 1] |= 0x02;
  EXPECT_EQ(read_file(dir / "users"), users);
  EXPECT_EQ(read_file(dir / "users.inf"), inf);
}

TEST(UserFiles, NewPasswordsAreDrawnFreshly) {
  std::string a = new_user_password(15), b = new_user_password(15);
  EXPECT_EQ(a.size(), 15u);
  EXPECT_NE(a, b);
  // Capitals and digits alone survive a driver that stores or compares passwords in upper case,
  // and no space can be mistaken for padding.
  for (char c : a) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
}

}  // namespace
