// The A keywords: own addresses, address book and address rules, the word,
// list and attribute forms, and their group handling.
#include <gtest/gtest.h>

#include <string>

#include "config/area_list.h"
#include "config/keyword_handlers.h"
#include "tests/config/cfg_test_env.h"

namespace {

// The first ADDRESS line becomes the main address, and later lines borrow from it what they leave
// out. AKA 3/4 takes zone 2 and the domain, and .5 becomes 2:1/1.5. The two lines that repeat
// 2:1/1 add no entry, so six lines give four. An address with its own domain keeps that one.
TEST(CfgAddresses, MainAddressFillsWhatALineLeavesOut) {
  CfgEnv env;
  env.compile("ADDRESS 2:1/1@fidonet\nAKA 3/4\nAKA 2:1/1\nADDRESS 2:1/1, 7\nAKA .5\nAKA 21:1/100@fsxnet\n");
  ASSERT_EQ(env.cfg.aka.size(), 4u);
  EXPECT_EQ(env.cfg.aka[0].addr, (ftn_addr{2, 1, 1, 0}));
  EXPECT_EQ(env.cfg.aka[0].domain, "fidonet");
  EXPECT_EQ(env.cfg.aka[1].addr, (ftn_addr{2, 3, 4, 0}));
  EXPECT_EQ(env.cfg.aka[1].domain, "fidonet");
  EXPECT_EQ(env.cfg.aka[2].addr, (ftn_addr{2, 1, 1, 5}));
  EXPECT_EQ(env.cfg.aka[3].addr, (ftn_addr{21, 1, 100, 0}));
  EXPECT_EQ(env.cfg.aka[3].domain, "fsxnet");
  EXPECT_EQ(CfgErrorCount, 0) << CfgEnv::output();
}

// Neither an empty argument nor an unreadable word adds an entry, raises the count or shows up in
// the output, so three lines leave just the main address.
TEST(CfgAddresses, ABadAddressIsDroppedWithoutAnErrorCount) {
  CfgEnv env;
  env.compile("ADDRESS\nADDRESS nonsense\nADDRESS 2:1/1\n");
  EXPECT_EQ(env.cfg.aka.size(), 1u);
  EXPECT_EQ(CfgErrorCount, 0);
  EXPECT_EQ(CfgEnv::output().find("nonsense"), std::string::npos) << CfgEnv::output();
}

// A part of an address above 65535 is refused with the line, never taken
// as its low 16 bits (99999 would give 34463); 65535 itself fits.
TEST(CfgAddresses, APartAbove65535IsReportedAndTheLineIgnored) {
  const struct {
    const char* line;
    bool taken;
  } cases[] = {
      {"AKA 99999:99999/99999.99999", false},
      {"ADDRESS 2:250/70000", false},
      {"AKA 2:250/1.65536", false},
      {"AKA 100000:1/1", false},
      {"AKA 2:250/00000000000000000001", true},
      {"AKA 65535:65535/65535.65535", true},
      {"AKA 2:250/1@dom99999", true},
      {"AKA 99999#2:250/2", true},
      {"AKA 2:250/3 {comment 99999}", true},
      {"ADDRBOOKENTRY joe, Joe Bloggs, 2:70000/1, \"Re: hi\"", false},
      {"ADDRESSMATCH 2:* 2:250/99999", false},
      {"FREQREDIRECT 2:250/1 2:99999/1", false},
      {"AREADEF FIDO.TEST \"Tests\" A Echo Jam /srv/t 2:250/99999 .", false},
      {"TEMPLATE /srv/t.tpl \"A template\" 2:250/77777", false},
      {"USERNAME Joe Bloggs, 2:250/77777", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CfgEnv env;
    env.compile(std::string("ADDRESS 2:1/1\n") + c.line + "\n");
    // The keywords fill different lists, so their sizes are summed. The main address counts 1 and
    // a taken line makes it 2. A refused line must leave nothing in any of these lists.
    const size_t entries = env.cfg.aka.size() + env.cfg.address_macros.size() + env.cfg.address_matches.size() +
                           env.cfg.freq_redirects.size() + AREAS.count() + env.cfg.templates.size() +
                           env.cfg.usernames.size();
    EXPECT_EQ(entries, c.taken ? 2u : 1u) << CfgEnv::output();
    if (c.taken) {
      EXPECT_EQ(CfgErrorCount, 0) << CfgEnv::output();
    } else {
      EXPECT_NE(CfgEnv::output().find("KESTRO.CFG: Address with a part above 65535 ignored at line 2."),
                std::string::npos)
          << CfgEnv::output();
      EXPECT_EQ(CfgErrorCount, 1);
    }
  }
}

// Inside a group, AKA does two things: 2:1/2 joins the global list, and the group's address item
// becomes 1, its position there. The other two lines go to the group alone, so their global fields
// keep their defaults.
TEST(CfgAddresses, InsideAGroupBothTheItemAndTheListGrow) {
  CfgEnv env;
  env.compile("ADDRESS 2:1/1\nGROUP FIDO.*\nAKA 2:1/2\nAREAKLUDGEONCOPY yes\nAREACOPYTARGET grouped\nENDOFGROUP\n");
  EXPECT_EQ(env.cfg.aka.size(), 2u);
  EXPECT_EQ(env.cfg.area_kludge, 0);  // the group took it
  EXPECT_EQ(env.cfg.copy_area, "");
  // The group data is prepared first, and FIDO.TEST is selected before get_item, whose calls name
  // no area.
  env.grp.prepare();
  ASSERT_NE(env.grp.select("FIDO.TEST"), nullptr);
  EXPECT_EQ(env.grp.get_item(GRP_ADDRESS, nullptr, 0, 0), 1);
  EXPECT_EQ(env.grp.get_item(GRP_AREA_KLUDGE, nullptr, 0, 0), 1);
}

// A quoted subject ends at its closing quote, so the attributes after it are read. An unquoted one
// runs to the end of the line, so the comma and PVT stay in its text and no attribute is set.
TEST(CfgAddresses, AddressBookEntries) {
  CfgEnv env;
  env.compile(
      "ADDRESS 2:1/1\n"
      "ADDRBOOKENTRY joe, Joe Bloggs, 3/4, \"Re: hi\", PVT CRA\n"
      "ADDRBOOKENTRY ann, Ann Other, 5/6, plain subject, PVT\n"
      "ADDRBOOKENTRY solo, no second comma\n");
  ASSERT_EQ(env.cfg.address_macros.size(), 3u);
  const AddressMacroEntry& joe = env.cfg.address_macros[0];
  EXPECT_EQ(joe.short_name, "joe");
  EXPECT_EQ(joe.full_name, "Joe Bloggs");
  EXPECT_EQ(joe.addr, (ftn_addr{2, 3, 4, 0}));
  EXPECT_EQ(joe.subject, "Re: hi");
  EXPECT_EQ(joe.attr.word[0], ATTR_PVT | ATTR_CRA);
  const AddressMacroEntry& ann = env.cfg.address_macros[1];
  EXPECT_EQ(ann.subject, "plain subject, PVT");
  EXPECT_EQ(ann.attr.word[0], 0u);
  // With one comma only, the rest of the line is not taken as a full name, but the entry is still
  // made.
  EXPECT_EQ(env.cfg.address_macros[2].short_name, "solo");
  EXPECT_EQ(env.cfg.address_macros[2].full_name, "");
}

TEST(CfgAreaKeywords, WordsListsAndAttributes) {
  CfgEnv env;
  env.compile(
      "AREAKINDORDER ECHO NET\n"
      "AREACOUNT TotalLast\nAREACOUNT Total\n"
      "AUTOECHOIDS long and short\n"
      "ATTRNET PVT\nATTRNET CRASH\n"
      "AREANEWECHOID OLD.ID   NEW.ID  \n"
      "AREASCANRULE \"FIDO.*\" rest of line\n"
      "ADDRESSMATCH 1:* 1:2/3\n"
      "AREAEXCLUDE A.*, B.* C.*\n"
      "AREALAYOUT \"AB CD\"\n"
      "AKABEST yes\n");
  // Only the kinds named on the line are ranked, so two kinds may share a rank: net moves to 2
  // while e-mail stays at 2.
  EXPECT_EQ(env.cfg.kind_rank[4], 1);   // echo
  EXPECT_EQ(env.cfg.kind_rank[1], 2);   // net
  EXPECT_EQ(env.cfg.kind_rank[3], 2);   // e-mail kept
  EXPECT_EQ(env.cfg.kind_rank[12], 4);  // news kept
  EXPECT_EQ(env.cfg.kind_rank[16], 5);  // local kept
  // The second AREACOUNT line replaces the value of the first.
  EXPECT_EQ(env.cfg.area_count_kind, 0);
  EXPECT_EQ(env.cfg.auto_echoid_style, 2);
  // ATTRNET lines add up: both named bits are set, beside LOC, which neither line names.
  EXPECT_EQ(env.cfg.attr_net.word[0], ATTR_LOC | ATTR_PVT | ATTR_CRA);
  ASSERT_EQ(env.cfg.renames.size(), 1u);
  EXPECT_EQ(env.cfg.renames[0].from, "OLD.ID");
  EXPECT_EQ(env.cfg.renames[0].to, "NEW.ID");
  // One line makes one entry of two texts, read at the indexes 0 and 1.
  ASSERT_EQ(AREAS.scan_bag.count(), 1);
  EXPECT_STREQ(AREAS.scan_bag.get(0), "FIDO.*");
  EXPECT_STREQ(AREAS.scan_bag.get(1), "rest of line");
  ASSERT_EQ(env.cfg.address_matches.size(), 1u);
  EXPECT_EQ(env.cfg.address_matches[0].pattern.zone, 1);
  EXPECT_EQ(env.cfg.address_matches[0].pattern.net, FTN_ANY);
  EXPECT_EQ(env.cfg.address_matches[0].use, (ftn_addr{1, 2, 3, 0}));
  // Commas and blanks both separate patterns.
  EXPECT_EQ(env.cfg.exclude_patterns, (std::vector<std::string>{"A.*", "B.*", "C.*"}));
  EXPECT_EQ(env.cfg.area_layout, "AB CD");
}

}  // namespace
