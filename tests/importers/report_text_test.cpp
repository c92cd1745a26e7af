// What the importers print about another program's files names the file,
// the line or record and the fault, never the text it found there: such a
// line may hold a packet password, and a tag or path of a damaged record
// is anybody's bytes on the user's terminal. Each row puts a password into
// a fixture site's configuration, on lines the importer must pass over or
// report (an unknown keyword, a line cut short, a line far too long, a line
// of the importer's own report), and the whole compile output must lack it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/byte_order.h"
#include "tests/importers/importer_site.h"

namespace {

using ktr_test::DirForm;
using ktr_test::FixtureSites;
using ktr_test::ImportEnv;

const std::string kPassword = "Kz7Pw9Qx";

// Lines no importer takes as an area, each holding the password.
std::string passed_over_lines() {
  return "PASSWORD 2:280/1 " + kPassword + "\r\n" + "Password " + kPassword + "\r\n" + std::string(600, 'x') +
         " 2:280/1 " + kPassword + "\r\n";
}

enum class Where { after_first_line, at_end };

// The bytes with `lines` put after the first line, or at the end (before a
// closing ^Z).
std::string insert_lines(std::string bytes, const std::string& lines, Where where) {
  size_t at = 0;
  if (where == Where::after_first_line) {
    at = bytes.find('\n');
    at = at == std::string::npos ? bytes.size() : at + 1;
  } else {
    at = !bytes.empty() && bytes.back() == '\x1a' ? bytes.size() - 1 : bytes.size();
  }
  bytes.insert(at, lines);
  return bytes;
}

// `size` bytes of the password at `at` of the bytes.
void put_password(std::string& bytes, size_t at, size_t size) {
  ASSERT_LE(at + size, bytes.size());
  for (size_t i = 0; i < size; ++i) bytes[at + i] = kPassword[i % kPassword.size()];
}

// FastEcho's node records, where its packet passwords lie, all of the
// password; and the file cut inside its second area record (of 190 bytes).
void fastecho_passwords(std::string& bytes) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  ASSERT_GT(bytes.size(), 4644u);
  const size_t nodes_at = 4644 + get_le32(b + 4640);
  const size_t nodes_size = size_t{get_le16(b + 6)} * get_le16(b + 4638);
  put_password(bytes, nodes_at, nodes_size);
  ASSERT_LT(nodes_at + nodes_size + 290, bytes.size());
  bytes.resize(nodes_at + nodes_size + 290);
}

// A FrontDoor folder record (122 bytes) whose directory field is all
// password, without its end: the report of the text past its field.
void frontdoor_password(std::string& bytes) { put_password(bytes, 0, 65); }

struct Row {
  const char* name;
  const char* script;  // the fixture script's program, or a path below the source tree
  const char* site;    // the case folder to copy
  const char* file;    // the file of the site that gets the password
  Where where;
  std::string lines;                    // text lines to put into the file
  bool reported = false;                // a report line must come of it
  std::function<void(std::string&)> damage;  // binary files: the password put in
};

std::vector<Row> rows() {
  const char* bbs = "tests/fixtures/importers/make_importers.py";
  const std::string pw = kPassword;
  const std::string lines = passed_over_lines();
  std::vector<Row> r = {
      {"SQUISH.CFG", "squish", "plain", "squish/squish.cfg", Where::after_first_line,
       lines + "EchoArea " + pw + "\r\n" + "EchoArea SQ.PWD C:\\SQUISH\\PWD -$ -x" + pw + " 2:250/1\r\n", false, {}},
      // timEd's own lines, and through it the tossers' files it names.
      {"TIMED.CFG", "timed", "tossers", "timed/timed.cfg", Where::after_first_line,
       lines + "LastRead C:\\" + pw + "\\lastread\r\n", true, {}},
      {"DUTCHIE.ARE", "dutchie", "plain", "dutchie/dutchie.are", Where::after_first_line,
       lines + "C:\\DUTCHIE\\ECHO\\PW " + pw + "\r\n", true, {}},
      {"FIDOPCB.CFG", "fidopcb", "plain", "pcb/fidopcb.cfg", Where::after_first_line,
       lines + "AREA 17 " + pw + "\r\n", true, {}},
      {"DBRIDGE.PRM", "dbridge", "adf587", "db/dbridge.prm", Where::at_end, lines, false, {}},
      {"TMAIL.CFG", bbs, "tmail-plain", "tm/tmail.cfg", Where::after_first_line, lines, false, {}},
      {"XMAIL.CFG", bbs, "xmail-plain", "xm/xmail.cfg", Where::after_first_line, lines, false, {}},
      {"AREADESC.ME2", bbs, "me2-dos", "me2/areadesc.me2", Where::after_first_line,
       lines + pw + " '" + std::string(300, 'd') + "' '" + pw + "'\r\n", false, {}},
      {"Message_Areas", bbs, "adeptxbbs-plain", "xbbs/system/message_areas", Where::after_first_line,
       lines + "AREABEGIN\r\nNUMBER 9\r\nUSENET " + pw + "\r\nNAME " + std::string(300, 'n') + "\r\nAREAEND\r\n",
       true, {}},
      {"FOLDER.FD", "frontdoor", "setup_fd", "fd/folder.fd", Where::at_end, "", true, frontdoor_password},
      {"FASTECHO.CFG", "fastecho", "rev6", "fe/fastecho.cfg", Where::at_end, "", true, fastecho_passwords},
  };
  return r;
}

TEST(ImportReports, NeverHoldTheTextOfTheForeignFile) {
  std::map<std::string, std::unique_ptr<FixtureSites>> scripts;
  int copies = 0;
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    const std::string script = row.script;
    auto& sites = scripts[script];
    if (!sites)
      sites = script.find('/') == std::string::npos ? std::make_unique<FixtureSites>(script)
                                                   : std::make_unique<FixtureSites>("", script);
    ASSERT_TRUE(sites->ok()) << sites->output();
    const std::string root = sites->copy(row.site, "password" + std::to_string(copies++));
    const std::string file = root + "/" + row.file;
    std::string bytes = ktr_test::read_file(file);
    ASSERT_FALSE(bytes.empty()) << file;
    if (!row.lines.empty()) bytes = insert_lines(bytes, row.lines, row.where);
    if (row.damage) {
      row.damage(bytes);
      if (testing::Test::HasFatalFailure()) return;
    }
    ASSERT_TRUE(ktr_test::write_file(file, bytes));
    ImportEnv env;
    ktr_test::compile_site(env, sites->manifest(row.site), root, DirForm::dos);
    const std::string out = ImportEnv::output();
    EXPECT_EQ(ktr_test::upper(out).find(ktr_test::upper(kPassword)), std::string::npos) << out;
    // The file was read: its areas are there, and its report when it has one.
    EXPECT_GT(AREAS.count(), 0u) << out;
    if (row.reported) {
      EXPECT_GE(CfgErrorCount, 1) << out;
    }
  }
}

// The plain AREAS.BBS importer, on a file of our own: an origin line, an
// area, and the lines that must be passed over.
TEST(ImportReports, AreasBbsLinesStayOutOfTheOutput) {
  ImportEnv env;
  const std::string file = env.write("areas.bbs", "The origin ! 2:280/1\r\n/srv/fido/a A.ECHO 2:280/1\r\n" +
                                                      passed_over_lines() + "/srv/fido/" + kPassword + "\r\n\x1a");
  env.compile("AREAFILE AreasBBS " + file + "\n");
  const std::string out = ImportEnv::output();
  EXPECT_EQ(ktr_test::upper(out).find(ktr_test::upper(kPassword)), std::string::npos) << out;
  EXPECT_NE(AREAS.area_by_echoid("A.ECHO"), nullptr) << out;
}

}  // namespace
