// Whole-file operations: the lock probe, semaphores, wiping, and decoding a
// uuencoded file out of a message.
#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/replace_file.h"
#include "foundation/util/uudecode.h"
#include "temp_dir.h"

namespace {

TEST(IsDirWritable, ProbesWithAFreshFileAndLeavesNothing) {
  TempDir dir;
  // Whatever fixed name a probe might pick is a trap here.
  dir.write("victim", "precious");
  for (const char* name : {"KTMPXXXX.XXX", "ktmpxxxx.xxx"}) {
    ASSERT_EQ(::symlink(dir.file("victim").c_str(), dir.file(name).c_str()), 0);
  }
  std::string before = dir.listing();
  EXPECT_TRUE(is_dir_writable(dir.path().c_str()));
  EXPECT_TRUE(is_dir_writable((dir.path() + "/").c_str()));
  EXPECT_EQ(dir.listing(), before);
  EXPECT_EQ(dir.read("victim"), "precious");

  EXPECT_FALSE(is_dir_writable(dir.file("missing").c_str()));
  if (::geteuid() != 0) {
    ::mkdir(dir.file("ro").c_str(), 0555);
    EXPECT_FALSE(is_dir_writable(dir.file("ro").c_str()));
  }
}

TEST(TouchFile, CreatesOrRestamps) {
  TempDir dir;
  EXPECT_EQ(touch_file(dir.file("ECHOSCAN").c_str()), 0);
  EXPECT_EQ(dir.read("ECHOSCAN"), "");
  dir.write("netscan", "keep");
  struct stat st;
  struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("netscan").c_str(), old_times, 0), 0);
  EXPECT_EQ(touch_file(dir.file("NETSCAN").c_str()), 0);  // the existing file, any case
  ASSERT_EQ(::stat(dir.file("netscan").c_str(), &st), 0);
  EXPECT_GT(st.st_mtime, 1000000000);
  EXPECT_EQ(dir.read("netscan"), "keep");
  EXPECT_FALSE(dir.exists("NETSCAN"));
  EXPECT_NE(touch_file(dir.file("no/such/dir/x").c_str()), 0);
  EXPECT_NE(touch_file(""), 0);
}

TEST(WipeFile, OverwritesCutsAndDeletes) {
  TempDir dir;
  std::string secret(1300, 'S');
  dir.write("msg.tmp", secret);
  // Hold a second name on the same data to see what was left on it.
  ASSERT_EQ(::link(dir.file("msg.tmp").c_str(), dir.file("peek").c_str()), 0);
  EXPECT_EQ(wipe_file(dir.file("msg.tmp").c_str()), 0);
  EXPECT_FALSE(dir.exists("msg.tmp"));
  EXPECT_EQ(dir.read("peek"), "");  // cut to nothing
  EXPECT_NE(wipe_file(dir.file("msg.tmp").c_str()), 0);
}

TEST(WipeFile, RefusedWhileAnotherHandleDeniesIt) {
  TempDir dir;
  dir.write("busy", "data");
  kfile holder(dir.file("busy").c_str(), platform::open_rdwr, platform::share_deny_all);
  ASSERT_TRUE(holder.okay());
  EXPECT_TRUE(platform::is_access_denied(wipe_file(dir.file("busy").c_str())));
  EXPECT_EQ(dir.read("busy"), "data");
}

// The encoded text comes from Python's binascii, an encoder that is not ours,
// inside a message with DOS line ends and chatter around it.
std::string python_uuencode(const TempDir& dir, const std::string& payload_file,
                            const std::string& begin_name) {
  std::string script =
      "import binascii,sys\n"
      "data=open(sys.argv[1],'rb').read()\n"
      "out=['Hi all, here is the file.','','begin 644 '+sys.argv[2]]\n"
      "out+=[binascii.b2a_uu(data[i:i+45],backtick=True).decode().rstrip('\\n') "
      "for i in range(0,len(data),45)]\n"
      "out+=['`','end','','--- tosser 1.0']\n"
      "sys.stdout.write('\\r\\n'.join(out)+'\\r\\n')\n";
  std::string cmd = "python3 -c \"$KTR_PY\" '" + payload_file + "' '" + begin_name + "' > '" +
                    dir.file("message.txt") + "'";
  ::setenv("KTR_PY", script.c_str(), 1);
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return dir.file("message.txt");
}

TEST(Uudecode, DecodesWhatAnotherEncoderWrote) {
  TempDir dir;
  std::string payload;
  for (int i = 0; i < 1000; ++i) payload += static_cast<char>((i * 37 + 11) & 0xFF);
  dir.write("payload.bin", payload);
  ::mkdir(dir.file("out").c_str(), 0755);

  struct Case {
    const char* begin_name;
    const char* written;
  } cases[] = {
      {"FILE.ZIP", "FILE.ZIP"},
      {"C:\\DL\\ARC.ZIP", "ARC.ZIP"},  // drive and directory dropped
      {"sub/dir/x.bin", "x.bin"},
  };
  for (const Case& c : cases) {
    std::string msg = python_uuencode(dir, dir.file("payload.bin"), c.begin_name);
    std::string out = uudecode_file(msg.c_str(), dir.file("out").c_str());
    EXPECT_EQ(out, dir.file("out/") + c.written) << c.begin_name;
    EXPECT_EQ(dir.read(std::string("out/") + c.written), payload) << c.begin_name;
  }
}

TEST(Uudecode, NamesFromTheMessageNeverLeaveTheDirectoryNorOverwrite) {
  TempDir dir;
  dir.write("payload.bin", "attack");
  ::mkdir(dir.file("out").c_str(), 0755);
  dir.write("out/EXISTS.TXT", "mine");
  ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("out/link.txt").c_str()), 0);
  for (const char* name : {"../escape.txt", "..\\..\\escape.txt", "..", ".", "exists.txt",
                           "link.txt", "a\x01" "b"}) {
    std::string msg = python_uuencode(dir, dir.file("payload.bin"), name);
    EXPECT_EQ(uudecode_file(msg.c_str(), dir.file("out").c_str()), "") << name;
  }
  EXPECT_FALSE(dir.exists("escape.txt"));
  EXPECT_FALSE(dir.exists("target"));
  EXPECT_EQ(dir.read("out/EXISTS.TXT"), "mine");
  EXPECT_EQ(dir.listing(), "message.txt\nout\npayload.bin\n");
}

TEST(Uudecode, IncompleteOrMissingData) {
  TempDir dir;
  ::mkdir(dir.file("out").c_str(), 0755);
  // No end line: nothing reported, the partial file stays.
  dir.write("cut.txt", "begin 644 cat.txt\n#0V%T\n");
  EXPECT_EQ(uudecode_file(dir.file("cut.txt").c_str(), dir.file("out").c_str()), "");
  EXPECT_EQ(dir.read("out/cat.txt"), "Cat");
  // No begin line, no name, no file.
  dir.write("plain.txt", "just text\nend\n");
  EXPECT_EQ(uudecode_file(dir.file("plain.txt").c_str(), dir.file("out").c_str()), "");
  dir.write("noname.txt", "begin 644\n#0V%T\n`\nend\n");
  EXPECT_EQ(uudecode_file(dir.file("noname.txt").c_str(), dir.file("out").c_str()), "");
  EXPECT_EQ(uudecode_file(dir.file("none.txt").c_str(), dir.file("out").c_str()), "");
  // A line cut short is filled up with the fill character.
  dir.write("short.txt", "begin 600 short.bin\n#0V\nend\n");
  EXPECT_EQ(uudecode_file(dir.file("short.txt").c_str(), dir.file("out").c_str()),
            dir.file("out/short.bin"));
  // '0' 'V' and two fills: 16, 54, 0, 0 give 'C', 6 * 16 = '`' and 0.
  EXPECT_EQ(dir.read("out/short.bin"), std::string("C`\0", 3));
}

// With an alphabet that holds letters (xxencode), "end" is made of data
// characters; it must still end the data.
TEST(Uudecode, TableLineGivesTheAlphabet) {
  TempDir dir;
  ::mkdir(dir.file("out").c_str(), 0755);
  // The xxencode alphabet: "+-0-9A-Za-z" in 64 characters.
  std::string alphabet = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // "Cat" is 0x43 0x61 0x74: values 16, 54, 5, 52; count 3 is ' 1'.
  std::string text = "table\n" + alphabet.substr(0, 32) + "\n" + alphabet.substr(32) + "\n" +
                     "begin 644 cat.txt\n1" + alphabet[16] + alphabet[54] + alphabet[5] +
                     alphabet[52] + "\n+\nend\n";
  dir.write("xx.txt", text);
  EXPECT_EQ(uudecode_file(dir.file("xx.txt").c_str(), dir.file("out").c_str()),
            dir.file("out/cat.txt"));
  EXPECT_EQ(dir.read("out/cat.txt"), "Cat");
}

}  // namespace

namespace {

// Nothing here may crash on a file that is not there or a handle that is not
// open: each says so in its own way.
TEST(BadInput, MissingFilesAndClosedHandlesAreReportedErrors) {
  TempDir dir;
  std::string missing = dir.file("no/such/file");
  EXPECT_FALSE(file_exists(missing.c_str()));
  EXPECT_FALSE(file_exists(""));
  EXPECT_FALSE(file_exists(nullptr));
  EXPECT_FALSE(is_directory(missing.c_str()));
  EXPECT_EQ(file_length(-1), -1);
  EXPECT_EQ(stream_length(nullptr), 0);
  EXPECT_EQ(disk_free(missing.c_str()), -1);
  EXPECT_EQ(make_dir(missing.c_str()), -1);
  EXPECT_EQ(force_delete(missing.c_str()), ENOENT);
  EXPECT_EQ(wipe_file(missing.c_str()), ENOENT);
  EXPECT_EQ(stream_chsize(nullptr, 0), -1);
  EXPECT_EQ(commit_handle(-1), -1);
  EXPECT_EQ(fsopen(missing.c_str(), "rb", platform::share_deny_none), nullptr);
  EXPECT_EQ(uudecode_file(missing.c_str(), dir.path().c_str()), "");

  kfile f;
  char buf[4];
  uint16_t pair[2] = {1, 1};
  EXPECT_EQ(f.read(buf, 4), -1);
  EXPECT_EQ(f.write(buf, 4), -1);
  EXPECT_EQ(f.tell(), -1);
  EXPECT_EQ(f.lseek(0, SEEK_SET), -1);
  EXPECT_EQ(f.filelength(), -1);
  EXPECT_EQ(f.eof(), -1);
  EXPECT_EQ(f.chsize(0), -1);
  EXPECT_EQ(f.lock(0, 1), -1);
  EXPECT_EQ(f.getftime(pair), -1);
  EXPECT_EQ(f.status(), EBADF);
  EXPECT_EQ(f.fdopen("rb"), nullptr);
  EXPECT_EQ(f.fclose(), EOF);
}

TEST(Directories, MakeFindAndMeasure) {
  TempDir dir;
  EXPECT_EQ(make_dir(dir.file("Inbound").c_str()), 0);
  EXPECT_EQ(make_dir(dir.file("INBOUND").c_str()), -1);  // it is there, in any case
  EXPECT_TRUE(is_directory(dir.file("inbound/").c_str()));
  EXPECT_TRUE(is_directory("C:\\"));
  EXPECT_TRUE(is_directory("/"));
  EXPECT_TRUE(file_exists(dir.file("INBOUND").c_str()));
  dir.write("Inbound/a.pkt", "12345");
  EXPECT_FALSE(is_directory(dir.file("inbound/A.PKT").c_str()));
  EXPECT_GT(disk_free(dir.path().c_str()), 0);

  std::FILE* s = fsopen(dir.file("INBOUND/A.PKT").c_str(), "r+b", platform::share_deny_none);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::fgetc(s), '1');
  EXPECT_EQ(stream_length(s), 5);
  EXPECT_EQ(std::ftell(s), 1);  // the position is kept
  EXPECT_EQ(stream_chsize(s, 2), 0);
  EXPECT_EQ(stream_length(s), 2);
  std::fclose(s);
  EXPECT_EQ(force_delete(dir.file("inbound/a.PKT").c_str()), 0);
  EXPECT_FALSE(dir.exists("Inbound/a.pkt"));
}

}  // namespace

namespace {

TEST(ReplaceFile, NewContentsArriveWholeOrNotAtAll) {
  TempDir dir;
  dir.write("Data.Bin", "old contents");
  // Another spelling of an existing name replaces that file.
  ASSERT_TRUE(replace_file(dir.file("DATA.BIN").c_str(), "new", 3));
  EXPECT_EQ(dir.read("Data.Bin"), "new");
  EXPECT_EQ(dir.listing(), "Data.Bin\n");
  ASSERT_TRUE(replace_file(dir.file("empty").c_str(), "", 0));
  EXPECT_EQ(dir.read("empty"), "");
  // A target that cannot be replaced (here a directory that holds a file)
  // stays as it is, and no scratch file is left.
  ASSERT_EQ(::mkdir(dir.file("busy").c_str(), 0755), 0);
  dir.write("busy/inside", "kept");
  int error = 0;
  EXPECT_FALSE(replace_file(dir.file("busy").c_str(), "x", 1, &error));
  EXPECT_NE(error, 0);
  EXPECT_EQ(dir.read("busy/inside"), "kept");
  EXPECT_EQ(dir.listing(), "Data.Bin\nbusy\nempty\n");
  EXPECT_FALSE(replace_file(dir.file("no such dir/x").c_str(), "x", 1, &error));
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
