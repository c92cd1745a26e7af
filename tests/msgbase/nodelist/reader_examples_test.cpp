// The worked cases of each index kind over small nodelists written here or
// generated: keys made from names, the nearest entry on a miss, deep trees,
// the private lists and FDNODE.FDA of FrontDoor, the user list's edges, the
// own kind's name swap and raw nodelists, Version 7 points, short keys and
// status bits; and the one choice of reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "msgbase/nodelist/nodelist_reader.h"
#include "nodelist_site.h"

namespace {

using nl_test::Kind;
using nl_test::Site;

// Nodelist text from lines, CR LF after each.
std::string text(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\r\n";
  return out;
}

ftn_addr addr(const char* s) {
  ftn_addr a;
  a.reset_parse(s);
  return a;
}

// Returned as a std::string so that EXPECT_EQ compares the characters, and so that the value
// outlives the reader's next move to another entry.
std::string at(const KNLst& r) { return r.entry().address_text; }

// ---- FrontDoor -------------------------------------------------------------

TEST(FrontDoorReader, NameKeyIsLastWordFirstUpperCasePaddedTo15) {
  Site site;
  // An entry's address builds on the lines above it: "Zone,2" is 2:2/0, "Host,240" is 2:240/0, and
  // the lines with an empty keyword are nodes of that net, so ",1" is 2:240/1. John Doe and Johnny
  // Doe are both here because one key starts with the other: only the padding blanks keep "DOE
  // JOHN" from matching "DOE JOHNNY".
  site.write_nodelist("NODELIST.001",
                      text({"Zone,2,Zone_Two,Hamburg,Zed_Zone,-Unpublished-,300",
                            "Host,240,Net_240,Hamburg,Jane_Roe,49-40-1,9600,CM",
                            ",1,Doe_System,Hamburg,John_Doe,49-40-2,2400,XA",
                            ",2,Long_System,Kiel,Maximilian_Featherstonehaugh,49-40-3,2400",
                            ",3,Plain,Kiel,Johnny_Doe,49-40-4,2400"}));
  site.build(Kind::frontdoor);
  auto r = site.open_reader();
  struct Row {
    const char* name;
    int found;
    const char* at;
  } rows[] = {
      {"John Doe", 1, "2:240/1"},            // "DOE JOHN" and 7 blanks
      {"John Doe  ", 1, "2:240/1"},          // trailing blanks do not count
      {"  john doe", 1, "2:240/1"},          // nor leading ones, nor case
      {"Maximilian Featherstonehaugh", 1, "2:240/2"},  // cut to 15: "FEATHERSTONEHAU"
      {"Max Featherstonehaugh", 1, "2:240/2"},         // the same 15 characters
      {"Doe", 0, "2:240/1"},                 // "DOE" and 12 blanks: nearest is DOE JOHN
  };
  // The order of the rows matters to the checks after the loop: the last row misses but still
  // loads 2:240/1, and the sysop tested below is the one of that entry.
  for (const Row& row : rows) {
    EXPECT_EQ(r->find_name(row.name), row.found) << row.name;
    EXPECT_EQ(at(*r), row.at) << row.name;
  }
  EXPECT_STREQ(r->entry().sysop, "John Doe");
  EXPECT_STREQ(r->index_name(), "USERLIST.FDX");
  EXPECT_STREQ(r->nodelist_name(), "NODELIST.001");
}

TEST(FrontDoorReader, AMissLandsOnTheNeighbourThatAgreesFurtherOnATieTheGreater) {
  Site site;
  // In key order the entries are 1:1/0, 1:100/0, 1:100/10, 1:100/20, 1:101/0 and 1:101/5. Each row
  // below asks for an address that falls between two of these, before the first or after the last.
  site.write_nodelist("NODELIST.002",
                      text({"Zone,1,Z,L,S_A,-,300", "Host,100,H,L,S_B,-,300", ",10,N,L,S_C,-,300",
                            ",20,N,L,S_D,-,300", "Host,101,H,L,S_E,-,300", ",5,N,L,S_F,-,300"}));
  site.build(Kind::frontdoor);
  auto r = site.open_reader();
  struct Row {
    const char* key;
    const char* lands;
  } rows[] = {
      {"1:100/15", "1:100/20"},  // both differ in the node: the greater
      {"1:100/5", "1:100/10"},   // 1:100/0 and 1:100/10 differ in the node
      {"1:100/25", "1:100/20"},  // 1:100/20 shares the net, 1:101/0 does not
      {"1:101/3", "1:101/5"},
      {"1:100/10.4", "1:100/10"},  // only the point differs from 1:100/10
      {"1:300/1", "1:101/5"},    // past the last
      {"0:5/5", "1:1/0"},        // before the first
  };
  for (const Row& row : rows) {
    // A miss returns 0 and yet loads an entry, so the result alone says whether the address was
    // there. The found() check shows that the reader also remembers the miss after the entry has
    // been read.
    EXPECT_EQ(r->find_address(addr(row.key)), 0) << row.key;
    EXPECT_EQ(at(*r), row.lands) << row.key;
    EXPECT_EQ(r->found(), 0);
  }
}

TEST(FrontDoorReader, NextFromFirstVisitsATreeOfThreeLevelsInKeyOrder) {
  Site site;
  site.generate("NODELIST.003", 20, 3, "crlf", false);
  site.build(Kind::frontdoor, {"--fanout", "2"});  // 20 entries of 2 a block: three levels
  auto r = site.open_reader();
  // The lookup is made for its side effect: it selects the address index as the one that is walked
  // next. Its result does not matter, and likewise find_name("x") below only switches the reader
  // to the name index.
  r->find_address(addr("1:1/0"));
  EXPECT_EQ(nl_test::walk(*r, true), site.order("address"));
  r->find_name("x");
  // This walk goes backwards, from the last entry with previous, so the expected name order is
  // reversed before the two are compared.
  EXPECT_EQ(nl_test::walk(*r, false), [&] {
    auto v = site.order("name");
    std::reverse(v.begin(), v.end());
    return v;
  }());
}

// Bit 28 of a location names the private net list, bit 29 the point list:
// FDNET.PVT and FDPOINT.PVT, or the IM names when IMNODE.CTL is there.
TEST(FrontDoorReader, PrivateNodesAndPointsComeFromTheirListsByName) {
  // Both sets of list names are tried, each on a site of its own, so that files of one round
  // cannot be found in the other.
  for (bool im : {false, true}) {
    SCOPED_TRACE(im ? "IM" : "FD");
    Site site;
    site.generate("NODELIST.004", 400, 4);
    std::vector<std::string> opts = {"--private"};
    if (im) opts.push_back("--im");
    site.build(Kind::frontdoor, opts);
    if (im) {  // lists under the other names that must not be read
      ktr_test::write_file(site.file("FDNET.PVT"), std::string(20000, 'x'));
      ktr_test::write_file(site.file("FDPOINT.PVT"), std::string(20000, 'x'));
    }
    auto r = site.open_reader();
    int pvt = 0, points = 0;
    for (const nl_test::Expected& x : site.expected()) {
      // Ordinary nodes are left out, since the list names built below hold only for these two
      // keywords: "Pvt" gives FDNET.PVT or IMNET.PVT, "Point" gives FDPOINT.PVT or IMPOINT.PVT.
      if (x.keyword != "Pvt" && x.keyword != "Point") continue;
      ASSERT_EQ(r->find_address(addr(x.address.c_str())), 1) << x.address;
      std::string list = std::string(im ? "IM" : "FD") + (x.keyword == "Pvt" ? "NET.PVT" : "POINT.PVT");
      EXPECT_EQ(r->nodelist_name(), list);
      EXPECT_EQ(r->entry().system, nl_test::blanks_for_underscores(x.system));
      EXPECT_EQ(r->entry().sysop, nl_test::blanks_for_underscores(x.sysop));
      EXPECT_EQ(r->entry().flags, x.flags);
      EXPECT_EQ(r->entry().status, x.keyword);
      ++(x.keyword == "Pvt" ? pvt : points);
    }
    // Without these minimums the test would pass when the generated nodelist held no private node
    // or point at all, because the loop would then skip each entry.
    EXPECT_GT(pvt, 3);
    EXPECT_GT(points, 3);
  }
}

TEST(FrontDoorReader, NodesInFdnodeFdaComeFromTheirRecordPastADeletedOne) {
  Site site;
  site.generate("NODELIST.005", 300, 5);
  site.build(Kind::frontdoor, {"--fda-every", "4"});
  auto r = site.open_reader();
  const char* speeds[][2] = {{"300", "300"},     {"1200", "1200"},   {"2400", "2400"},
                             {"9600", "9600"},   {"14400", "14400"}, {"19200", "19200"},
                             {"28800", ""},      {"33600", ""}};  // no speed code for the last two
  // The flags as the capability bits give them back, in the fixed order.
  const char* order[] = {"CM",  "MO",  "LO",  "V32", "V32B", "V33", "V34", "V42", "V42B", "MNP",
                         "H96", "HST", "H14", "H16", "MAX",  "PEP", "ZYX", "XA",  "XB",   "XC",
                         "XP",  "XR",  "XW",  "XX",  "FAX",  "V110L", "V110H", "X75"};
  int in_fda = 0;
  for (const nl_test::Expected& x : site.expected()) {
    ASSERT_EQ(r->find_address(addr(x.address.c_str())), 1);
    // Every entry must be found, but just those whose data came from FDNODE.FDA are compared
    // further. The name tested is that of the file the entry was loaded from, so it has to be
    // asked for after the lookup.
    if (std::strcmp(r->nodelist_name(), "FDNODE.FDA") != 0) continue;
    ++in_fda;
    SCOPED_TRACE(x.address);
    // The record keeps at most 30 characters of the system name, so a longer one comes back cut
    // and the expected text is cut the same way.
    EXPECT_EQ(r->entry().system, nl_test::blanks_for_underscores(x.system).substr(0, 30));
    EXPECT_EQ(r->entry().sysop, nl_test::blanks_for_underscores(x.sysop));
    EXPECT_EQ(r->entry().phone, x.phone);
    EXPECT_EQ(r->entry().location, nl_test::blanks_for_underscores(x.location));
    EXPECT_EQ(r->entry().status, x.keyword);
    // Stays empty for a speed that is not in the table, which is the same result as for 28800 and
    // 33600, the two listed without a code.
    std::string speed;
    for (auto& s : speeds)
      if (x.speed == s[0]) speed = s[1];
    EXPECT_EQ(r->entry().baud, speed);
    // The outer loop runs over the fixed order and the inner one over the entry's own flags, so
    // the nodelist's order is lost and a flag missing from the table is dropped. "XA,CM" becomes
    // "CM,XA": CM is met first in the table, XA later with a comma before it.
    std::string flags;
    for (const char* f : order)
      for (const std::string& have : nl_test::split(x.flags, ','))
        if (have == f) flags += (flags.empty() ? "" : ",") + have;
    EXPECT_EQ(r->entry().flags, flags);
  }
  // Guards against an empty pass: if no entry came from FDNODE.FDA, the loop would have compared
  // nothing.
  EXPECT_GT(in_fda, 40);
}

// ---- sorted user list ------------------------------------------------------

TEST(UserListReader, AListOfOneRecordStaysOnIt) {
  Site site;
  site.write_nodelist("NODELIST.010", text({"Zone,2,Zone_Two,Hamburg,John_Doe,-,300"}));
  site.build(Kind::user_list);
  auto r = site.open_reader();
  ASSERT_EQ(r->first(), 1);
  EXPECT_EQ(at(*r), "2:2/0");
  // With one record both directions end at once. The reader returns 0 and keeps its entry, and the
  // name that is not in the list also leaves it on the only record there is.
  EXPECT_EQ(r->previous(), 0);
  EXPECT_EQ(r->next(), 0);
  ASSERT_EQ(r->last(), 1);
  EXPECT_EQ(at(*r), "2:2/0");
  EXPECT_EQ(r->find_name("Jane Roe"), 0);
  EXPECT_EQ(at(*r), "2:2/0");
  EXPECT_EQ(r->find_name("John Doe"), 1);
  EXPECT_STREQ(r->entry().sysop, "John Doe");
  EXPECT_STREQ(r->index_name(), "USERS.LST");
  EXPECT_EQ(r->nodelist_name(), nullptr);
  EXPECT_EQ(r->can_browse_address(), 0);
}

TEST(UserListReader, FindsANameWhateverTheCaseOfItsLetters) {
  Site site;
  site.generate("NODELIST.011", 200, 11);
  site.build(Kind::user_list);
  auto r = site.open_reader();
  const nl_test::Expected x = site.expected()[57];
  std::string name = nl_test::blanks_for_underscores(x.sysop);
  std::string upper = name, lower = name;
  // The cast to unsigned char is needed because toupper and tolower are undefined for negative
  // values, which a plain char may hold for a byte above 127.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string& n : {name, upper, lower}) {
    EXPECT_EQ(r->find_name(n.c_str()), 1) << n;
    // The name is compared and not the address, so the check also holds when several entries share
    // one sysop; ignoring case allows for a list that stores the letters differently.
    EXPECT_STRCASEEQ(r->entry().sysop, name.c_str());
  }
}

TEST(UserListReader, ARecordWithoutABlankCannotBeReadAndTheEntryStays) {
  Site site;
  site.generate("NODELIST.012", 30, 12);
  site.build(Kind::user_list);
  std::string list = ktr_test::read_file(site.file("USERS.LST"));
  // Records are 62 bytes, so the fifth starts at 62 * 4 = 248. Bytes 248 to 307 are overwritten
  // and the last two of the record stay, which keeps the file's length and the place of each later
  // record.
  list.replace(62 * 4, 60, std::string(60, 'X'));  // record 5
  ktr_test::write_file(site.file("USERS.LST"), list);
  auto r = site.open_reader();
  ASSERT_EQ(r->first(), 1);
  // One first and three next stop on record 4, the last good one before the damage.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(r->next(), 1);
  // This must be a copy: a reference to the reader's entry would compare that entry with itself
  // after the failed next.
  KNLstEntry before = r->entry();
  EXPECT_EQ(r->next(), 0);
  EXPECT_STREQ(r->entry().address_text, before.address_text);
  EXPECT_STREQ(r->entry().sysop, before.sysop);
}

// ---- own kind ----------------------------------------------------------------

TEST(OwnIndexReader, KestNameSwapPutsTheLastWordFirst) {
  // The rows fix the rules of the swap. Underscores and runs of blanks separate words, and a dot
  // inside "J.Doe" does too but stays with its word, while the closing dot of "Jr." splits
  // nothing. A single word gets no comma. A letter after a hyphen becomes a capital, one after an
  // apostrophe does not: "Mc-Donald", "O'brien".
  struct Row {
    const char* name;
    const char* key;
  } rows[] = {
      {"John_Doe", "Doe, John"},      {"J.Doe", "Doe, J."},
      {"Sysop", "Sysop"},             {"  john   doe  ", "Doe, John"},
      {"John Q. Public", "Public, John Q."}, {"Doe Jr.", "Jr., Doe"},
      {"mc-donald o'brien", "O'brien, Mc-Donald"}, {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(KestNameSwap(row.name), row.key) << row.name;
}

TEST(OwnIndexReader, LooksUpJohnDoeAndJDotDoeAndAOneWordName) {
  Site site;
  site.write_nodelist("NODELIST.020",
                      text({"Zone,2,Z,Hamburg,Zora_Zed,-,300", "Host,240,H,Hamburg,Hal_Host,-,300",
                            ",1,Doe_Box,Kiel,John_Doe,49-1,9600,CM", ",2,Dot_Box,Kiel,J.Doe,49-2,2400",
                            ",3,Word_Box,Kiel,Moderator,49-3,2400"}));
  site.build(Kind::own);
  auto r = site.open_reader();
  struct Row {
    const char* name;
    const char* at;
  } rows[] = {{"John_Doe", "2:240/1"}, {"john doe", "2:240/1"}, {"J.Doe", "2:240/2"},
              {"moderator", "2:240/3"}};
  for (const Row& row : rows) {
    EXPECT_EQ(r->find_name(row.name), 1) << row.name;
    EXPECT_EQ(at(*r), row.at) << row.name;
  }
  // The entry is still the one of the last row, 2:240/3. A plain node has an empty status, a Host
  // line its keyword, and index_name follows the kind of the latest lookup: KESTNODE.KXN after a
  // name, KESTNODE.KXA after an address.
  EXPECT_STREQ(r->entry().system, "Word Box");
  EXPECT_STREQ(r->entry().status, "");
  EXPECT_STREQ(r->index_name(), "KESTNODE.KXN");
  r->find_address(addr("2:240/0"));
  EXPECT_STREQ(r->entry().status, "Host");
  EXPECT_STREQ(r->index_name(), "KESTNODE.KXA");
}

// Two listed raw nodelists, one by a bare name (in the nodelist directory)
// and one by a DOS path: loading entries of each in turn changes the file.
TEST(OwnIndexReader, ReadsTwoRawNodelistsInTurnByBareNameAndDosPath) {
  Site site;
  site.generate("NODELIST.030", 120, 30, "lf");
  // These lines end in CR LF while the generated nodelist is written with "lf", so the reader
  // meets both line ends in one index.
  std::string second = text({"Zone,7,Zone_Seven,Oslo,Ola_Nordmann,47-1,9600,CM",
                             "Host,700,Net_700,Bergen,Kari_Nordmann,47-2,2400,XA",
                             ",1,Fjord_BBS,Bergen,Per_Hansen,47-3,33600,V34,CM"});
  ktr_test::write_file(site.file("POINTS.030"), second);
  // Turns the real path into a DOS one: "/tmp/x/POINTS.030" would become "D:\tmp\x\POINTS.030".
  // The reader has to undo both the drive letter and the backslashes to find the file.
  std::string dos = "D:" + site.file("POINTS.030");
  std::replace(dos.begin(), dos.end(), '/', '\\');
  nl_test::run_script("make_kt_index.py",
                      {site.dir(), site.file("NODELIST.030"), site.file("POINTS.030"), "--listed",
                       "NODELIST.030", "--listed", dos},
                      site.dir());
  KNLstKT r;
  r.set_nodelist_path(site.dir());
  ASSERT_EQ(r.open(), 1);
  EXPECT_EQ(r.nodelist_name(), nullptr);  // nothing used yet
  const nl_test::Expected x = site.expected()[10];
  // The second round is what forces a return to a file used before: one round alone would change
  // from POINTS.030 to NODELIST.030 once and never back.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(r.find_address(addr("7:700/1")), 1);
    EXPECT_STREQ(r.nodelist_name(), "POINTS.030");
    EXPECT_STREQ(r.entry().system, "Fjord BBS");
    EXPECT_STREQ(r.entry().flags, "V34,CM");
    EXPECT_STREQ(r.entry().baud, "33600");
    ASSERT_EQ(r.find_address(addr(x.address.c_str())), 1);
    EXPECT_STREQ(r.nodelist_name(), "NODELIST.030");
    EXPECT_EQ(r.entry().system, nl_test::blanks_for_underscores(x.system));
    EXPECT_EQ(r.entry().sysop, nl_test::blanks_for_underscores(x.sysop));
  }
}

// ---- Version 7 ---------------------------------------------------------------

TEST(Version7Reader, PointsShortKeysAndStatusBits) {
  Site site;
  site.write_nodelist("NODELIST.040",
                      text({"Zone,2,Europe,Brussels,Zed_Zone,32-1,9600,CM,XA",
                            "Host,240,Net_240,Hamburg,Hal_Host,49-40-1,2400",
                            "Hub,100,Hub_Box,Hamburg,Hub_Man,49-40-2,2400",
                            ",5000,Boss_Box,Hamburg,Bo_Boss,49-40-3,9600,XA",
                            "Point,12,Point_Box,Hamburg,Pia_Point,-Unpublished-,2400"}));
  site.build(Kind::version7);
  auto r = site.open_reader();
  // A point stores its boss node and its point number in the hub field.
  ASSERT_EQ(r->find_address(addr("2:240/5000.12")), 1);
  EXPECT_STREQ(r->entry().address_text, "2:240/5000.12");
  EXPECT_STREQ(r->entry().sysop, "Pia Point");
  // The boss's 6-byte key is the address with point 0.
  ASSERT_EQ(r->find_address(addr("2:240/5000")), 1);
  EXPECT_STREQ(r->entry().address_text, "2:240/5000");
  EXPECT_STREQ(r->entry().system, "Boss Box");
  EXPECT_STREQ(r->entry().location, "Hamburg");
  EXPECT_STREQ(r->entry().baud, "9600");
  EXPECT_STREQ(r->entry().status, "");
  // The boss lists XA and the zone lists CM,XA, but they come back as "" and "CM": this index
  // gives back CM and not XA.
  EXPECT_STREQ(r->entry().flags, "");
  ASSERT_EQ(r->find_address(addr("2:2/0")), 1);
  EXPECT_STREQ(r->entry().status, "Zone");
  EXPECT_STREQ(r->entry().flags, "CM");
  ASSERT_EQ(r->find_address(addr("2:240/100")), 1);
  EXPECT_STREQ(r->entry().status, "Hub");
  ASSERT_EQ(r->find_name("Hal Host"), 1);
  EXPECT_STREQ(r->entry().status, "Host");
  EXPECT_STREQ(r->entry().address_text, "2:240/0");
  EXPECT_STREQ(r->index_name(), "SYSOP.NDX");
  EXPECT_EQ(r->nodelist_name(), nullptr);
}

TEST(Version7Reader, NextCrossesLeavesAndEndsAtTheLastLeaf) {
  Site site;
  site.generate("NODELIST.041", 60, 41);
  // At most 2 references to a block spread the 60 entries over many leaves, so the walk has to
  // step from leaf to leaf again and again.
  site.build(Kind::version7, {"--max-refs", "2"});
  auto r = site.open_reader();
  r->find_address(addr("1:1/0"));
  std::vector<std::string> order = site.order("address");
  EXPECT_EQ(nl_test::walk(*r, true), order);
  EXPECT_EQ(at(*r), order.back());
  // A further next at the end returns 0 and leaves the last entry loaded, so a caller may repeat
  // it without losing its place.
  EXPECT_EQ(r->next(), 0);
  EXPECT_EQ(at(*r), order.back());
}

// ---- names compare as unsigned bytes -----------------------------------------

class UnsignedNames : public ::testing::TestWithParam<Kind> {};

TEST_P(UnsignedNames, LastLandsOnANameWithAByteAbove127) {
  // As an unsigned byte 0x99 is 153, above 'Z' at 90, so this name sorts last; as a signed one it
  // would be -103 and sort first. The literal is split after \x99 because the "be" of "berg" are
  // hex digits and would be read as part of the escape.
  Site site;
  // 0x99 is a capital O umlaut in code page 437: above every ASCII letter.
  site.write_nodelist("NODELIST.050",
                      text({"Zone,2,Z,Hamburg,Zyx_Zyzzyva,-,300", "Host,240,H,Hamburg,Al_Aaron,-,300",
                            ",1,Box,Kiel,Ole_\x99""berg,49-1,9600", ",2,Box,Kiel,Zed_Zz,49-2,2400"}));
  site.build(GetParam());
  auto r = site.open_reader();
  // Selects the name index, so that last and first go by name. By address they would give 2:240/2
  // and 2:2/0 instead of the entries expected here.
  r->find_name("Al Aaron");
  ASSERT_EQ(r->last(), 1);
  EXPECT_STREQ(r->entry().address_text, "2:240/1");
  ASSERT_EQ(r->first(), 1);
  EXPECT_STREQ(r->entry().address_text, "2:240/0");
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnsignedNames,
                         ::testing::Values(Kind::frontdoor, Kind::user_list, Kind::own,
                                           Kind::version7),
                         [](const auto& info) { return nl_test::kind_name(info.param); });

// ---- the choice of reader ----------------------------------------------------

TEST(NodelistReaderChoice, TheFirstConfiguredKindWinsAndTheOwnKindIsLeft) {
  // The places stand in order of preference, and an empty string means that the kind is not
  // configured. Each row empties one more from the front; with all four empty the own kind is
  // still made, with an empty path.
  struct Row {
    nodelist_places places;
    const char* kind;
    const char* path;
  } rows[] = {
      {{"/v7", "/fd", "/ul.lst", "/own"}, "V7", "/v7"},
      {{"", "/fd", "/ul.lst", "/own"}, "FD", "/fd"},
      {{"", "", "/ul.lst", "/own"}, "FU", "/ul.lst"},
      {{"", "", "", "/own"}, "KT", "/own"},
      {{"", "", "", ""}, "KT", ""},
  };
  for (const Row& row : rows) {
    std::unique_ptr<KNLst> r = make_nodelist_reader(row.places);
    ASSERT_NE(r, nullptr);
    // The class of the object shows which reader was chosen; "?" matches no row, so an unexpected
    // class fails the comparison.
    const char* kind = dynamic_cast<KNLstV7*>(r.get())   ? "V7"
                       : dynamic_cast<KNLstFD*>(r.get()) ? "FD"
                       : dynamic_cast<KNLstFU*>(r.get()) ? "FU"
                       : dynamic_cast<KNLstKT*>(r.get()) ? "KT"
                                                         : "?";
    EXPECT_STREQ(kind, row.kind);
    EXPECT_EQ(r->nodelist_path(), row.path);
    // The reader is made but not opened, which is why the paths above need not exist. A caller has
    // to open it before looking anything up.
    EXPECT_EQ(r->is_open(), 0);
  }
}

}  // namespace
