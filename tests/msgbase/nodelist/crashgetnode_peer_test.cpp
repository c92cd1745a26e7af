// crashmail's crashlist and crashgetnode read the same nodelist text as the
// FrontDoor and own-kind readers, which take a node's fields straight from
// its raw line: what they show must agree with what crashgetnode prints,
// once its '_' are blanks, for lines ending in CR LF and in LF alone.
// (crashlist leaves Down nodes out of its index; those are not compared.)
#include <gtest/gtest.h>

#include <map>

#include "nodelist_site.h"

namespace {

using nl_test::Kind;
using nl_test::Site;

// crashgetnode's answer for one address: "Name", "Location", ... and
// "listed" (Zone, Host, Hub, Pvt, ... or Node).
std::map<std::string, std::string> crashgetnode(const std::string& address, const std::string& dir) {
  std::string out_file = dir + "/.getnode";
  std::map<std::string, std::string> fields;
  if (ktr_test::run_program({"crashgetnode", address, dir}, out_file, 30) != 0) return fields;
  for (const std::string& line : nl_test::split(ktr_test::read_file(out_file), '\n')) {
    const std::string listed = "Node is listed as a ";
    if (line.compare(0, listed.size(), listed) == 0) {
      fields["listed"] = line.substr(listed.size());
      continue;
    }
    size_t colon = line.find(": ");
    if (colon != std::string::npos)
      fields[line.substr(0, colon)] = nl_test::blanks_for_underscores(line.substr(colon + 2));
  }
  return fields;
}

TEST(NodelistPeer, FieldsTakenFromARawLineAgreeWithCrashgetnode) {
  if (!ktr_test::have_program("crashlist") || !ktr_test::have_program("crashgetnode"))
    GTEST_SKIP() << "crashmail's crashlist and crashgetnode are not installed";
  for (const char* eol : {"crlf", "lf"}) {
    SCOPED_TRACE(eol);
    Site site;
    site.generate("NODELIST.123", 250, 123, eol);
    site.build(Kind::frontdoor);
    site.build(Kind::own);
    ktr_test::write_file(site.file("cmnodelist.prefs"), "NODELIST.123\n");
    ASSERT_EQ(ktr_test::run_program({"crashlist", site.dir()}, site.file(".crashlist"), 60), 0)
        << ktr_test::read_file(site.file(".crashlist"));
    KNLstFD fd;
    KNLstKT kt;
    fd.set_nodelist_path(site.dir());
    kt.set_nodelist_path(site.dir());
    ASSERT_EQ(fd.open(), 1);
    ASSERT_EQ(kt.open(), 1);
    int compared = 0;
    for (const nl_test::Expected& x : site.expected()) {
      if (x.keyword == "Down") continue;
      SCOPED_TRACE(x.address);
      std::map<std::string, std::string> peer = crashgetnode(x.address, site.dir());
      ASSERT_FALSE(peer.empty()) << "crashgetnode knows no " << x.address;
      ftn_addr a;
      a.reset_parse(x.address.c_str());
      for (KNLst* r : {static_cast<KNLst*>(&fd), static_cast<KNLst*>(&kt)}) {
        ASSERT_EQ(r->find_address(a), 1);
        const KNLstEntry& e = r->entry();
        EXPECT_EQ(e.system, peer["Name"]);
        EXPECT_EQ(e.location, peer["Location"]);
        EXPECT_EQ(e.sysop, peer["Sysop"]);
        EXPECT_EQ(e.phone, peer["Phone"]);
        EXPECT_EQ(e.baud, peer["Baud"]);
        EXPECT_EQ(e.flags, peer["Flags"]);
        EXPECT_EQ(std::string(e.status[0] ? e.status : "Node"), peer["listed"]);
      }
      ++compared;
    }
    EXPECT_GT(compared, 200);
  }
}

}  // namespace
