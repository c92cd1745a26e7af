// The group-aware keywords: inside a GROUP block each adds one item of its
// type and size to the group and leaves the configuration record as it was
// (only ADDRESS and AKA do both); outside a block each sets its own field.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "config/edit_settings.h"
#include "config/sound_action.h"
#include "tests/config/cfg_test_env.h"

namespace {

namespace fs = std::filesystem;

// One row feeds two compiles of the same keyword line, first between GROUP and ENDOFGROUP, then
// alone. The type and size fields describe the first result, and the outside check judges the
// second.
struct GroupCase {
  const char* keyword;
  const char* argument;
  // Used directly as an index into types_seen, so it must stay below GRP_ITEM_TYPES.
  int type;
  // Counts the stored form, not the argument as typed. A text takes its characters and a closing
  // zero: COPY.HERE is 9 + 1 = 10, and logo.gif is kept as logo, so 4 + 1 = 5.
  uint64_t size;  // bytes of the item
  // What the line does outside a block; null for the group-only keywords,
  // which then leave everything as it was.
  std::function<bool(const CfgEnv&)> outside;
};

// Needed because EDITADDLF and EDITNAMECASE show up in the editor settings, not in the cfg record
// that the other rows look at.
bool flag_set(const CfgEnv& e, uint16_t bit) { return (e.edit.flags & bit) != 0; }

// The two records are the same but for the names of the directory each
// compile ran in.
bool same_record(KestroCfg a, const KestroCfg& b) {
  // The first record comes in by value, so these assignments change a copy and the caller's record
  // keeps its own directory names.
  a.home_dir = b.home_dir;
  a.rand_source = b.rand_source;
  return a == b;
}

// An outside check compares with what the compiler keeps, which may differ from the argument:
// latin_1 becomes LATIN 1, and XY> gains a trailing blank. Two keywords may share a type, as
// ADDRESS and AKA do, but a new item type needs at least one row here or the closing loop of the
// test fails.
const GroupCase kCases[] = {
    {"ADDRESS", "2:250/1", GRP_ADDRESS, 51, [](const CfgEnv& e) { return e.cfg.aka.size() == 1; }},
    {"AKA", "2:250/1", GRP_ADDRESS, 51, [](const CfgEnv& e) { return e.cfg.aka.size() == 1; }},
    {"AKABEST", "yes", GRP_BEST_AKA, 4, nullptr},
    {"AREAKLUDGEONCOPY", "yes", GRP_AREA_KLUDGE, 4, [](const CfgEnv& e) { return e.cfg.area_kludge == 1; }},
    {"AREACOPYDIRECTLY", "yes", GRP_COPY_DIRECT, 4, [](const CfgEnv& e) { return e.cfg.copy_direct == 1; }},
    {"AREACOPYTARGET", "COPY.HERE", GRP_COPY_AREA, 10, [](const CfgEnv& e) { return e.cfg.copy_area == "COPY.HERE"; }},
    {"AREAFREQDIRECTLY", "yes", GRP_FREQ_DIRECT, 4, [](const CfgEnv& e) { return e.cfg.freq_direct == 1; }},
    {"AREAFREQTARGET", "FREQ.AREA", GRP_FREQ_AREA, 10, [](const CfgEnv& e) { return e.cfg.freq_area == "FREQ.AREA"; }},
    {"AREAFWDDIRECTLY", "yes", GRP_FWD_DIRECT, 4, [](const CfgEnv& e) { return e.cfg.fwd_direct == 1; }},
    {"AREAFWDTARGET", "FWD.AREA", GRP_FWD_AREA, 9, [](const CfgEnv& e) { return e.cfg.fwd_area == "FWD.AREA"; }},
    {"ATTRIBUTES", "PVT CRA", GRP_ATTRIBUTES, 8, nullptr},
    {"CTLGROUP", "TEARLINE", GRP_TEAR_ORIGIN, 4, nullptr},
    {"EDITADDLF", "yes", GRP_ADD_LF, 4, [](const CfgEnv& e) { return flag_set(e, EDIT_ADD_LF); }},
    {"EDITNAMECASE", "yes", GRP_NAME_CASE, 4, [](const CfgEnv& e) { return flag_set(e, EDIT_NAME_CASE); }},
    {"FETCHTEMPLATE", "yes", GRP_ASK_TEMPLATE, 4, [](const CfgEnv& e) { return e.cfg.ask_template == 1; }},
    {"GIF", "logo.gif", GRP_GIF, 5, [](const CfgEnv& e) { return e.cfg.gif_names == std::vector<std::string>{"logo"}; }},
    {"IMPORTFILE", "/tmp/i.txt", GRP_IMPORT_FILE, 11, [](const CfgEnv& e) { return e.cfg.import_file == "/tmp/i.txt"; }},
    {"INETADDRESS", "me@x.org", GRP_INET_ADDRESS, 9, [](const CfgEnv& e) { return e.cfg.inet_address == "me@x.org"; }},
    {"INETGATE", "UUCP, 2:250/0", GRP_INET_GATE, 44, [](const CfgEnv& e) { return e.cfg.inet_gate.name == "UUCP"; }},
    {"INETMSGID", "yes", GRP_INET_MSGID, 4, [](const CfgEnv& e) { return e.cfg.inet_msgid == 1; }},
    {"INETRFCPLAIN", "yes", GRP_RFC_PLAIN, 4, [](const CfgEnv& e) { return e.cfg.inet_rfc_plain == 1; }},
    {"LOADLANGUAGE", "de.lng", GRP_LANGUAGE, 7, [](const CfgEnv& e) { return e.cfg.language_file == "de.lng"; }},
    {"MSGLISTDATEFIELD", "Received", GRP_LIST_DATE, 4, [](const CfgEnv& e) { return e.cfg.list_date == 3; }},
    {"MSGLISTHEADERSONLY", "no", GRP_LIST_HEADERS_ONLY, 4, [](const CfgEnv& e) { return e.cfg.list_headers_only == 0; }},
    {"MSGLISTONENTRY", "yes", GRP_LIST_FIRST, 4, [](const CfgEnv& e) { return e.cfg.list_first == 1; }},
    {"MSGLISTHEADERVIEW", "yes", GRP_LIST_HEADER, 4, [](const CfgEnv& e) { return e.cfg.list_header == 1; }},
    {"MSGLISTNOTO", "yes", GRP_LIST_NO_TO, 4, [](const CfgEnv& e) { return e.cfg.list_no_to == 1; }},
    {"NETADDRESSPREFIX", "\"Net \"", GRP_ORIGIN_PREFIX, 5, [](const CfgEnv& e) { return e.cfg.origin_prefix == "Net "; }},
    {"ORGANIZATION", "Org", GRP_ORGANIZATION, 4, [](const CfgEnv& e) { return e.cfg.organization == "Org"; }},
    {"ORIGIN", "An origin", GRP_ORIGIN, 10, [](const CfgEnv& e) { return e.cfg.origins.size() == 1; }},
    {"OUTPUTFILENAME", "out.txt", GRP_OUTPUT_FILE, 8, [](const CfgEnv& e) { return e.cfg.output_file == "out.txt"; }},
    {"PLAY", "ding.wav", GRP_PLAY, 9, [](const CfgEnv& e) { return e.cfg.play_sound.kind == 2; }},
    {"QUOTEFILE", "q.buf", GRP_QUOTE_FILE, 6, [](const CfgEnv& e) { return e.cfg.quote_file == "q.buf"; }},
    {"QUOTECHARACTERS", "|", GRP_QUOTE_CHARS, 2, [](const CfgEnv& e) { return e.cfg.quote_chars == "|"; }},
    {"QUOTEPATTERN", "XY>", GRP_QUOTE_STRING, 5, [](const CfgEnv& e) { return e.cfg.quote_string == "XY> "; }},
    {"QUOTEREWRAP", "no", GRP_QUOTE_REWRAP, 4, [](const CfgEnv& e) { return e.cfg.quote_rewrap == 0; }},
    {"SEARCHDEFAULT", "find me", GRP_SEARCH, 8, [](const CfgEnv& e) { return e.cfg.search_default == "find me"; }},
    {"TAGLINE", "Tag", GRP_TAGLINE, 4, [](const CfgEnv& e) { return e.cfg.taglines.size() == 1; }},
    {"TAGLINEMARK", "~", GRP_TAG_CHAR, 1, [](const CfgEnv& e) { return e.cfg.tag_char == '~'; }},
    {"TSPAREFILE", "s.dat", GRP_SPARE_FILE, 6, [](const CfgEnv& e) { return e.cfg.spare_file == "s.dat"; }},
    {"TAGLINESON", "no", GRP_TAGLINES_ON, 4, [](const CfgEnv& e) { return e.cfg.taglines_on == 0; }},
    {"TEARLINE", "KTR2", GRP_TEARLINE, 5, [](const CfgEnv& e) { return e.cfg.tearline == "KTR2"; }},
    {"TEMPLATE", "t.tpl \"Name\"", GRP_TEMPLATE, 13, [](const CfgEnv& e) { return e.cfg.templates.size() == 1; }},
    {"TEMPLATEBYDEST", "yes", GRP_TEMPLATE_BY_DEST, 4, [](const CfgEnv& e) { return e.cfg.template_by_dest == 1; }},
    {"TWITACTION", "Skip", GRP_TWIT_MODE, 4, [](const CfgEnv& e) { return e.cfg.twit_mode == 3; }},
    {"USEFWDKLUDGES", "yes", GRP_FWD_KLUDGES, 4, [](const CfgEnv& e) { return e.cfg.fwd_kludges == 1; }},
    {"USERNAME", "Ada Lovelace", GRP_USERNAME, 13, [](const CfgEnv& e) { return e.cfg.usernames.size() == 1; }},
    {"VIEWHIDDENLINES", "yes", GRP_VIEW_HIDDEN, 4, [](const CfgEnv& e) { return e.cfg.view_hidden == 1; }},
    {"VIEWKLUDGELINES", "yes", GRP_VIEW_KLUDGES, 4, [](const CfgEnv& e) { return e.cfg.view_kludges == 1; }},
    {"VIEWALLQUOTES", "no", GRP_VIEW_QUOTES, 4, [](const CfgEnv& e) { return e.cfg.view_quotes == 0; }},
    {"WRITETODEFAULT", "Sysop", GRP_DEFAULT_TO, 6, [](const CfgEnv& e) { return e.cfg.default_to == "Sysop"; }},
    {"XLATEXPORT", "latin_1", GRP_XLAT_EXPORT, 8, [](const CfgEnv& e) { return e.cfg.xlat_export == "LATIN 1"; }},
    {"XLATIMPORT", "cp850", GRP_XLAT_IMPORT, 6, [](const CfgEnv& e) { return e.cfg.xlat_import == "CP850"; }},
};

// The file that took the group items.
// The size of the random-system image the compile wrote (it waits beside
// the old one until the compiled configuration puts it into place).
uint64_t item_file_size(const fs::path&) {
  // The call fills in both values, but the checksum is not used here.
  uint32_t crc = 0;
  // Starts at 0, a size that no row expects, so a sum that was never filled in cannot pass for a
  // match.
  int64_t size = 0;
  // The call takes no path, and the directory parameter is ignored too. Ask for the size before
  // another compile runs.
  CfgGroupImageSum(crc, size);
  return static_cast<uint64_t>(size);
}

TEST(GroupKeywords, InsideABlockAnItemOutsideTheField) {
  // Left open so that the keyword line can be put in before ENDOFGROUP. The member pattern * lets
  // the made-up name ANY.AREA select this group later.
  const std::string open = "GROUP G\nMEMBERAREAS *\n";
  // The baseline has the same group without an item, so a difference from it can come only from
  // the keyword line.
  CfgEnv empty;
  empty.compile(open + "ENDOFGROUP\n");
  int types_seen[GRP_ITEM_TYPES] = {};
  for (const GroupCase& c : kCases) {
    SCOPED_TRACE(c.keyword);
    ++types_seen[c.type];
    const std::string line = std::string(c.keyword) + " " + c.argument + "\n";
    {
      CfgEnv in;
      in.compile(open + line + "ENDOFGROUP\n");
      EXPECT_EQ(CfgErrorCount, 0) << CfgEnv::output();
      if (c.type != GRP_ADDRESS) {
        EXPECT_TRUE(same_record(in.cfg, empty.cfg));
        // Compared separately because same_record sees only cfg, and a leaked EDITADDLF would
        // change these flags instead.
        EXPECT_EQ(in.edit.flags, empty.edit.flags);
      } else {
        EXPECT_EQ(in.cfg.aka.size(), 1u);  // the one keyword that does both
      }
      // The item queries below need a selected group, so a failure here ends the whole test,
      // including the remaining keywords.
      ASSERT_NE(in.grp.select("ANY.AREA"), nullptr);
      // Asks for every type, not just the expected one, so an item also filed under a second type
      // is caught. With a null buffer and size 0 only the returned value matters.
      for (int t = 0; t < GRP_ITEM_TYPES; ++t) EXPECT_EQ(in.grp.get_item(t, nullptr, 0, 0), t == c.type ? 1 : 0) << t;
      // The group holds a single item, so the size of the whole image must equal the size of that
      // item.
      EXPECT_EQ(item_file_size(in.dir), c.size);
    }
    CfgEnv out;
    out.compile(line);
    // A null entry makes an empty std::function, which tests false here; calling it would throw.
    if (c.outside) {
      EXPECT_TRUE(c.outside(out));
    } else {
      // This baseline is compiled from a blank line, not taken from the earlier empty group, so
      // the two sources differ by the keyword line and not by a GROUP block as well.
      CfgEnv nothing;
      nothing.compile("\n");
      EXPECT_TRUE(same_record(out.cfg, nothing.cfg));  // a group-only keyword outside a block does nothing
    }
  }
  // Every type but the unused 36 has its keyword.
  for (int t = 0; t < GRP_ITEM_TYPES; ++t) EXPECT_EQ(types_seen[t] > 0, t != 36) << t;
}

}  // namespace
