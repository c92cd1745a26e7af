// The sample configuration of a Linux point (tests/fixtures/config): it
// uses every keyword from B to Z, and after its compile every setting is
// checked against one table of expected values. The sample is written for a
// site under /srv/fido; the test puts that site in its scratch directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "config/colours.h"
#include "config/edit_settings.h"
#include "config/ext_options.h"
#include "config/keyword_table.h"
#include "config/sound_action.h"
#include "config/xlat_compiler.h"
#include "foundation/util/crc.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/store_io.h"
#include "msgbase/nodelist/node_flag_names.h"
#include "platform/file.h"
#include "tests/config/cfg_test_env.h"
#include "tests/config/xlat_table_files.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

// Both tests read from this directory and neither writes to it; what the compile needs is copied
// to the scratch directory first.
const std::string kFixture = std::string(KTR_SOURCE_DIR) + "/tests/fixtures/config";

// The compiled sample.
class Sample {
 public:
  // Builds a whole site and compiles it once, in the order the steps depend on each other. ASSERT
  // macros cannot be used in a constructor, so the outcome of each step is kept in a member
  // (compiled, xlat_written, iconv, image) for the tests to check.
  Sample() {
    root = env.dir.string();
    // home ends in a slash and root does not. The checks rely on both: they append bare file names
    // to home and paths that start with a slash to root.
    home = root + "/ktr2/";
    fs::create_directories(home + "xlat");
    std::string text = ktr_test::read_file(kFixture + "/kestro.cfg");
    // 9 is the length of "/srv/fido". With a root of /tmp/x, "/srv/fido/ezy/msg/" becomes
    // "/tmp/x/ezy/msg/", which is the form PATH_EQ expects. Each pass searches from the start
    // again, so the loop ends only if root itself does not contain "/srv/fido".
    for (size_t at; (at = text.find("/srv/fido")) != std::string::npos;) text.replace(at, 9, root);
    ktr_test::write_file(home + "kestro.cfg", text);
    // Of the translation files that the checks name, only composed.esc and latin1.tbl are put in
    // place. Nothing here creates xlat/missing.tbl, and the XLATTABLE check depends on that
    // absence.
    fs::copy_file(kFixture + "/xlat/composed.esc", home + "xlat/composed.esc");
    // Has to run before the next line, which turns its result into the table source. The strings
    // are kept because the XLATTABLE check compares the compiled image with them instead of with a
    // fixed byte.
    iconv = ktr_test::iconv_cp437_to_latin1(root);
    ktr_test::write_file(home + "xlat/latin1.tbl", ktr_test::latin1_table_source(iconv));
    // The reset and the default lists come before the compile, so the checks see the state that
    // the sample leaves on top of the defaults.
    ResetCfgDefaults(env.cfg, home);
    CfgDefaultLists();
    compiled = ReadCfgFile((home + "kestro.cfg").c_str());
    // Runs after the configuration is read, and the image is loaded only after this call has
    // written it. Swapping these steps would leave the image checks with nothing to look at.
    xlat_written = CompileXlat();
    // The image is binary with zero bytes inside. The string keeps its full length, so checks on
    // it have to use offsets and explicit lengths, not treat the whole as C text.
    image = ktr_test::read_file(home + "kestxlat.kso");
    // The group table reads its items from the random-system image that the
    // compile wrote.
  }
  // The body runs while env is still alive, so the group table can let go of its file before the
  // members are destroyed. The drive map is reached without any object, so it outlives the Sample;
  // clearing it keeps the sample's C to D mapping out of later tests in the same process.
  ~Sample() {
    env.grp.set_file(nullptr);
    clear_drive_map();
  }

  // The first item of `type` in the group that `echoid` selects.
  std::string item(const char* echoid, int type) {
    // A failed lookup comes back as a marker text, so a failing comparison shows whether the group
    // or the item was absent.
    if (!env.grp.select(echoid)) return "<no group>";
    // The buffer starts zeroed and the read may fill at most 299 of its 300 bytes, so the text is
    // terminated however long the item is.
    char buf[300] = {};
    if (env.grp.get_item(static_cast<uint32_t>(type), buf, sizeof buf - 1, 0) <= 0) return "<no item>";
    return buf;
  }
  // Same lookup as item(), for items stored as a four byte integer. Both failures give -999, a
  // value that no check expects, so neither can pass for a real setting.
  int32_t number_item(const char* echoid, int type) {
    if (!env.grp.select(echoid)) return -999;
    char buf[4] = {};
    if (env.grp.get_item(static_cast<uint32_t>(type), buf, 4, 0) <= 0) return -999;
    return store_get_i32(buf);
  }
  // True if at least one bit of the mask is set. A mask of several bits would therefore also pass
  // when only some of them are on.
  bool flag(uint16_t bit) const { return (env.edit.flags & bit) != 0; }

  // Declared first, so it is constructed before the other members and destroyed after them.
  CfgEnv env;
  std::string root, home, image;
  std::vector<std::string> iconv;
  int compiled = 0;
  bool xlat_written = false;
};

// Builds an address from plain integers: addr(2, 250, 1, 7) is 2:250/1.7. Each part is narrowed to
// 16 bits, so values have to fit int16_t.
ftn_addr addr(int z, int n, int f, int p) {
  ftn_addr a;
  a.zone = static_cast<int16_t>(z);
  a.net = static_cast<int16_t>(n);
  a.node = static_cast<int16_t>(f);
  a.point = static_cast<int16_t>(p);
  return a;
}

// The wildcard address that the checks expect for "Ada L" and "Anonymous Coward". It is not the
// same expression as the default ftn_addr{}, which the TEMPLATE check uses for its second entry.
ftn_addr any_addr() {
  ftn_addr a;
  a.set_all(FTN_ANY);
  return a;
}

using Check = std::function<void(Sample&)>;
// One row of the table. The first letter and the hash of the keyword are used to look it up, so it
// must be spelled as in the keyword table, and a keyword may have one row only.
struct Expect {
  const char* keyword;
  Check check;
};

// The lambda captures nothing and works on the Sample it is given. The preprocessor splits
// arguments at commas inside braces, so a value such as SoundAction{2, 0, "ding.wav"} must be
// wrapped in parentheses, while a list with a single element needs none.
#define CFG_EQ(field, value) [](Sample& s) { EXPECT_EQ(s.env.cfg.field, value); }
#define EDIT_EQ(field, value) [](Sample& s) { EXPECT_EQ(s.env.edit.field, value); }
#define FLAG_IS(bit, on) [](Sample& s) { EXPECT_EQ(s.flag(bit), on); }
// For paths that lie under the moved site. rel starts with a slash because root has none at its
// end; paths outside /srv/fido stay as written and are compared with CFG_EQ.
#define PATH_EQ(field, rel) [](Sample& s) { EXPECT_EQ(s.env.cfg.field, s.root + rel); }
// For keywords with no setting to compare. They still need a row, since the second test demands
// one for each keyword from B to Z. It must be defined above the table, which copies it during
// static initialisation.
const Check kNoEffect = [](Sample&) {};

// Every keyword from B to Z with what the sample makes of it.
const Expect kExpected[] = {
    // B
    {"BACKCOMPATNUMBER", CFG_EQ(legacy_number, 9)},
    {"BEEPLOCAL", CFG_EQ(sound_local, 1)},
    {"BEEPS", CFG_EQ(beeps_on, 1)},
    {"BEEPTOYOU", CFG_EQ(sound_to_you, 2)},
    {"BINDEDITTRIGGERS", CFG_EQ(edit_triggers_on, 1)},
    // C
    {"CARBONCOPY", CFG_EQ(cc_mode, 1)},
    {"CHANCETEXTPATH", CFG_EQ(random_text_path, "C:/FIDO/RANDOM/")},
    {"COLORSPEC",
     [](Sample& s) {
       // One colour is expected in all four header slots. 0x1F is a text mode attribute:
       // background 1 (blue) in the high digit and foreground F (white) in the low one.
       for (int slot : {SLOT_WINDOW, SLOT_FROM, SLOT_TO, SLOT_SUBJECT})
         EXPECT_EQ(s.env.cfg.colours[COLOUR_HEADER + slot], 0x1F) << slot;
     }},
    {"COLOURSCHEME", CFG_EQ(colours[COLOUR_PICKLIST + SLOT_WINDOW], BuiltinColours(ColourSet::Intense)[COLOUR_PICKLIST + SLOT_WINDOW])},
    {"COLOURSPEC",
     [](Sample& s) {
       EXPECT_EQ(s.env.cfg.colours[COLOUR_BODY + SLOT_QUOTE], 0x0E);
       EXPECT_EQ(s.env.cfg.colours[COLOUR_SHADOW], 0x18);  // the background of the line before
       // The border type sits in the same array as the colours but is a plain number, not an
       // attribute.
       EXPECT_EQ(s.env.cfg.colours[COLOUR_MENUS + SLOT_BORDER_TYPE], 3);
       // 0x9C splits into 0x80 for blinking, 0x10 for the blue background and 0x0C for light red.
       EXPECT_EQ(s.env.cfg.colours[StyleColourIndex(3)], 0x9C);  // blinking light red on blue
     }},
    {"COMPATIBLE", kNoEffect},
    {"CONFIRMRECEIPTS", CFG_EQ(receipt_mode, 2)},
    {"CONFIRMRECEIPTTEXT", CFG_EQ(receipt_text_file, "receipt.txt")},
    {"CROSSPOSTMODE", CFG_EQ(crosspost_mode, 4)},
    {"CTLECHO", CFG_EQ(ctl_echo, 3)},
    {"CTLEMAIL", CFG_EQ(ctl_email, 1)},
    {"CTLGROUP", [](Sample& s) { EXPECT_EQ(s.number_item("FSX.GEN", GRP_TEAR_ORIGIN), 1); }},
    {"CTLLOCAL", CFG_EQ(ctl_local, 0)},
    {"CTLNET", CFG_EQ(ctl_net, 3)},
    {"CTLNEWS", CFG_EQ(ctl_news, 1)},
    // D
    {"DISPLAYADDRESSFIELD",
     [](Sample& s) {
       EXPECT_EQ(s.env.cfg.header_addr_column, 42);
       EXPECT_EQ(s.env.cfg.header_addr_width, 18);
     }},
    {"DISPLAYBOARDNUMBER", CFG_EQ(header_board_number, 2)},
    {"DISPLAYDATEFIELD",
     [](Sample& s) {
       // The negative column is stored as it is; the compile does not turn it into a screen
       // position.
       EXPECT_EQ(s.env.cfg.header_date_column, -22);
       EXPECT_EQ(s.env.cfg.header_date_width, 22);
     }},
    {"DISPLAYFILESIZE", CFG_EQ(header_file_size, 1)},
    {"DISPLAYFIRSTUNREAD", CFG_EQ(start_after_lastread, 0)},
    {"DISPLAYLISTBAR", CFG_EQ(list_bar_position, 1)},
    {"DISPLAYLOCALHIGHLIGHT", CFG_EQ(highlight_local, 0)},
    {"DISPLAYMARGIN",
     [](Sample& s) {
       // One keyword sets two fields, the configured margin and the current one, and right after
       // the compile they must agree. QUOTERIGHTMARGIN follows the same pattern.
       EXPECT_EQ(s.env.cfg.display_margin, -2);
       EXPECT_EQ(s.env.cfg.display_margin_now, -2);
     }},
    {"DISPLAYMSGSIZE", CFG_EQ(header_msg_size, 3)},
    {"DISPLAYNAMEFIELD",
     [](Sample& s) {
       EXPECT_EQ(s.env.cfg.header_name_column, 7);
       EXPECT_EQ(s.env.cfg.header_name_width, 35);
     }},
    {"DISPLAYREALMSGNO", CFG_EQ(real_msg_numbers, 1)},
    {"DISPLAYSCROLLBAR", CFG_EQ(scroll_bar_column, 2)},
    {"DISPLAYSHELLPROMPT", CFG_EQ(shell_prompt, 0)},
    {"DISPLAYSOFTCR", CFG_EQ(show_soft_cr, 1)},
    {"DISPLAYSTATUSUPDATE", CFG_EQ(status_update, 0)},
    {"DISPLAYTABS", CFG_EQ(tab_width, 8)},
    {"DISPLAYWRAP", CFG_EQ(list_wrap, 1)},
    {"DUMMY", kNoEffect},
    // E
    {"EDITADDLF", FLAG_IS(EDIT_ADD_LF, true)},
    {"EDITADDRESSFIELD",
     [](Sample& s) {
       EXPECT_EQ(s.env.edit.address_field[0], 40);
       EXPECT_EQ(s.env.edit.address_field[1], 30);
     }},
    {"EDITATTRWINDOW", FLAG_IS(EDIT_ATTR_WINDOW, false)},
    {"EDITBLANKCHAR", EDIT_EQ(blank_char, '.')},
    {"EDITCHOICEMENU", FLAG_IS(EDIT_CHOICE_MENU, false)},
    {"EDITCOMMENT",
     [](Sample& s) {
       // The count is 1 although two texts are read: the argument of get() picks a part of the
       // entry, with the trigger at 0 and its replacement at 1. The count is asserted first so
       // that nothing is read from an empty list.
       ASSERT_EQ(s.env.edit.comment_triggers.count(), 1);
       EXPECT_STREQ(s.env.edit.comment_triggers.get(0), "mfg");
       EXPECT_STREQ(s.env.edit.comment_triggers.get(1), "Best regards");
     }},
    {"EDITCOMPLETE",
     [](Sample& s) {
       ASSERT_EQ(s.env.edit.completion_triggers.count(), 1);
       EXPECT_STREQ(s.env.edit.completion_triggers.get(0), "ftn");
       EXPECT_STREQ(s.env.edit.completion_triggers.get(1), "FidoNet Technology Network");
     }},
    {"EDITFIRSTFLAG", FLAG_IS(EDIT_FIRST_FLAG, false)},
    {"EDITHARDLINEMARK", [](Sample& s) { EXPECT_STREQ(s.env.edit.texts.get(s.env.edit.hardline_mark), "<<"); }},
    {"EDITHARDLINEMARKS", FLAG_IS(EDIT_HARDLINE_MARKS, true)},
    {"EDITINPUTMODE", FLAG_IS(EDIT_INPUT_MODE, false)},
    {"EDITKINDS", EDIT_EQ(message_kinds, 5)},
    {"EDITLINEENDCHAR", EDIT_EQ(lineend_char, '~')},
    {"EDITMSGFILE", [](Sample& s) { EXPECT_STREQ(s.env.edit.texts.get(s.env.edit.msg_file), "ktr2.msg"); }},
    {"EDITNAMECASE", FLAG_IS(EDIT_NAME_CASE, true)},
    {"EDITNAMEFIELD",
     [](Sample& s) {
       EXPECT_EQ(s.env.edit.name_field[0], 9);
       EXPECT_EQ(s.env.edit.name_field[1], 30);
     }},
    {"EDITOR",
     [](Sample& s) {
       // The quotes around the program name are kept, as its path contains a blank, and @line and
       // @file are still unexpanded after the compile.
       EXPECT_STREQ(s.env.edit.texts.get(s.env.edit.editor_cmd), "\"/usr/bin/my editor\" +@line @file");
     }},
    {"EDITPREFERINTERNAL", FLAG_IS(EDIT_PREFER_INTERNAL, false)},
    {"EDITQUOTEWIDTH", EDIT_EQ(quote_margin, 70)},
    {"EDITRENEWDATE", FLAG_IS(EDIT_RENEW_DATE, false)},
    {"EDITREPREFIX", FLAG_IS(EDIT_RE_PREFIX, true)},
    {"EDITRIGHTMARGIN", EDIT_EQ(margin, -4)},
    {"EDITSAVEINTERVAL", EDIT_EQ(save_interval, 60)},
    {"EDITSAVEITEM",
     [](Sample& s) {
       ASSERT_EQ(s.env.edit.save_items.count(), 1);
       // Part 0 of a save item is a binary four byte number and part 1 is text, so the two have to
       // be read in different ways.
       EXPECT_EQ(store_get_i32(s.env.edit.save_items.get(0)), 1);
       EXPECT_STREQ(s.env.edit.save_items.get(1), "Save to text file");
     }},
    {"EDITSAVELF", FLAG_IS(EDIT_SAVE_LF, true)},
    {"EDITSAVEPROMPT", FLAG_IS(EDIT_SAVE_PROMPT, false)},
    {"EDITSOFTCRCHAR", EDIT_EQ(softcr_char, '_')},
    {"EDITSPELLCHECK",
     [](Sample& s) { EXPECT_STREQ(s.env.edit.texts.get(s.env.edit.spellcheck_cmd), "/usr/bin/aspell -c @file"); }},
    {"EDITTEXTLIMIT", EDIT_EQ(text_limit, 256000)},
    {"EDITUNDELETE", EDIT_EQ(undelete_size, 100)},
    {"EMPTYTEARLINES", CFG_EQ(empty_tearlines, 0)},
    {"ENDOFGROUP", CFG_EQ(tearline, "KTR2 @version")},  // the lines after a block are global again
    {"EVENTSOUND",
     [](Sample& s) {
       ASSERT_EQ(s.env.cfg.events.size(), 11u);
       for (const EventEntry& e : s.env.cfg.events) {
         if (e.key == keyword_hash("MsgToYou")) {
           // The extra parentheses keep the commas of the braces away from the EXPECT_EQ macro. In
           // this entry a sound file leaves the tune number at 0; the JobDone entry below carries
           // both a tune number and the tune's name.
           EXPECT_EQ(e.sound, (SoundAction{2, 0, "chime.wav"}));
         }
         if (e.key == keyword_hash("JobDone")) {
           EXPECT_EQ(e.sound, (SoundAction{1, TUNE_GOT_IT, "GotIt"}));
         }
       }
       EXPECT_EQ(s.env.cfg.events.back().key, keyword_hash("ShellOut"));
       EXPECT_EQ(s.env.cfg.events.back().sound.tune, TUNE_SOS);
     }},
    {"EXTOPTIONS", CFG_EQ(ext_default_options, 0xE7u)},
    {"EXTPROGRAM",
     [](Sample& s) {
       ASSERT_EQ(s.env.cfg.ext_programs.size(), 3u);
       // The first and third programs carry 0xE7, the same value as the EXTOPTIONS default. The
       // second has 0xF3, which differs from it in two bits: 0x10 is on and 0x04 is off.
       EXPECT_EQ(s.env.cfg.ext_programs[0], (ExternalProgramEntry{1, 0xE7, "/usr/bin/less @file"}));
       EXPECT_EQ(s.env.cfg.ext_programs[1],
                 (ExternalProgramEntry{2, 0xF3, "/usr/local/bin/pgp-check \"@tmpfile\""}));
       // A program with an empty command still takes its place in the list.
       EXPECT_EQ(s.env.cfg.ext_programs[2], (ExternalProgramEntry{3, 0xE7, ""}));
     }},
    {"EXTRA", kNoEffect},
    {"EZYCOMPATH", PATH_EQ(ezycom_msgpath, "/ezy/msg/")},
    {"EZYCOMUSER", CFG_EQ(ezycom_user, 6)},
    {"EZYCOMUSERPATH", PATH_EQ(ezycom_userpath, "/ezy/user/")},
    // F
    {"FETCHTEMPLATE", CFG_EQ(ask_template, 0)},
    {"FIDOHIGHWATER", CFG_EQ(fido_highwater, 1)},
    {"FIDOLASTREADFILE", CFG_EQ(lastread_name, "lastread.dat")},
    {"FIDOMSGTYPE", CFG_EQ(fidomsgtype, 32)},
    {"FIDONULTOLF", CFG_EQ(fido_nul_to_lf, 0)},
    {"FIDOUSER", CFG_EQ(fido_user, 8)},
    {"FILEDEPENDENCY",
     [](Sample& s) {
       bool listed = false;
       // The list may hold other files as well, so the check only asks whether areas.inc is among
       // them. The path is expected in full, under home.
       for (const FileDependency& d : CfgDependencies()) listed = listed || d.path == s.home + "areas.inc";
       EXPECT_TRUE(listed);
     }},
    {"FILEEXT",
     [](Sample& s) {
       ASSERT_EQ(s.env.cfg.file_exts.size(), 19u);
       // Indexes 17 and 18 are the last two of the 19 entries, so the order of the list is checked
       // along with its size.
       EXPECT_EQ(s.env.cfg.file_exts[17], ".7Z");
       EXPECT_EQ(s.env.cfg.file_exts[18], ".XZ");
     }},
    {"FILELISTSCROLLBAR", CFG_EQ(file_list_scroll_bar, 0)},
    {"FILESHORTNAME",
     [](Sample& s) {
       ASSERT_EQ(s.env.cfg.file_aliases.size(), 2u);
       EXPECT_EQ(s.env.cfg.file_aliases[0], (FileAliasEntry{"notes", "/home/ada/notes.txt"}));
       // The blank in the directory name must not cut the path short.
       EXPECT_EQ(s.env.cfg.file_aliases[1], (FileAliasEntry{"draft", "/home/ada/Draft Letters/draft.txt"}));
     }},
    {"FREETEXT", CFG_EQ(free_text, "kept for the curious")},
    {"FREQOPTIONS", CFG_EQ(freq_options, 9)},
    {"FREQREDIRECT",
     [](Sample& s) {
       ASSERT_EQ(s.env.cfg.freq_redirects.size(), 1u);
       EXPECT_EQ(s.env.cfg.freq_redirects[0], (AddressPairEntry{addr(2, 250, 1, 0), addr(2, 250, 0, 0)}));
     }},
    {"FRONTDOORNODELIST", PATH_EQ(frontdoor_nodelist, "/nodelist/nodelist.fdx")},
    {"FSAVEOPTION", CFG_EQ(save_option, 1)},
    // G
    {"GIF", CFG_EQ(gif_names, std::vector<std::string>{"logo"})},
    {"GIFDIRECTORY", PATH_EQ(gif_path, "/pictures/")},
    {"GLOBALHOME", [](Sample& s) { EXPECT_EQ(s.env.cfg.home_dir, s.home); }},
    {"GLOBALKESTLISTPATH", PATH_EQ(kestbase_list_path, "/kestbase/lists/")},
    {"GLOBALKESTUSER", CFG_EQ(kestbase_user, 4)},
    {"GROUP", [](Sample& s) { EXPECT_EQ(s.env.grp.group_count(), 2); }},
    // H
    {"HUDSONFRIEND", CFG_EQ(hudson_friend, 1)},
    {"HUDSONLISTPATH", PATH_EQ(hudson_list_path, "/hudson/lists/")},
    {"HUDSONPATH", PATH_EQ(hudsonpath, "/hudson/")},
    {"HUDSONUSER", CFG_EQ(hudson_user, 3)},
    {"HUDSONWARNSIZE", CFG_EQ(hudson_warn_size, 8000000)},
    // I
    {"IGNORED", kNoEffect},
    {"IMPORTCUTLINE", CFG_EQ(import_cut_line, "--- cut here ---")},
    {"IMPORTDISGUISE",
     [](Sample& s) {
       // The blanks at the ends of these texts belong to the values, as does the one in front of
       // "+ Origin", so the compile must not trim them.
       EXPECT_EQ(s.env.cfg.disguise_tearline_from, "--- ");
       EXPECT_EQ(s.env.cfg.disguise_tearline_to, "-!- ");
       EXPECT_EQ(s.env.cfg.disguise_seenby_to, "SEEN*BY");
       EXPECT_EQ(s.env.cfg.disguise_origin_to, " + Origin: ");
     }},
    {"IMPORTENDLINE", CFG_EQ(import_end_line, "--- end ---")},
    {"IMPORTFILE", CFG_EQ(import_file, "/home/ada/import.txt")},
    {"INCLUDEREPLYADDR", CFG_EQ(include_reply_addr, 0)},
    {"INCOMINGFILES", PATH_EQ(incoming_files, "/inbound/")},
    {"INETADDRESS", CFG_EQ(inet_address, "ada@example.org")},
    {"INETADDRLOOKUP", CFG_EQ(inet_addr_lookup, 1)},
    {"INETGATE", CFG_EQ(inet_gate, (UserNameEntry{"UUCP", addr(2, 250, 0, 0)}))},
    {"INETMSGID", CFG_EQ(inet_msgid, 1)},
    {"INETRFCPLAIN", CFG_EQ(inet_rfc_plain, 0)},
    {"INTENSEMODE", CFG_EQ(intense, 0)},
    {"INTERNET",
     [](Sample& s) {
       EXPECT_EQ(s.env.cfg.nntp_server, "news.example.org");
       EXPECT_EQ(s.env.cfg.smtp_server, "mail.example.org");
       EXPECT_EQ(s.env.cfg.pop3_host, "pop.example.org");
       EXPECT_EQ(s.env.cfg.pop3_user, "ada");
       EXPECT_EQ(s.env.cfg.pop3_password, "s3cret");
     }},
    // J, K
    {"JAMPATH", PATH_EQ(jampath, "/ktr2/jamlists/")},
    {"JAMPURGEDELETED", CFG_EQ(jam_hard_delete, 1)},
    {"KESTBASEPATH", PATH_EQ(kestbasepath, "/kestbase/")},
    {"KEYBOARDMODE", CFG_EQ(keyboard_mode, 0)},
    {"KEYDEFAULTS", CFG_EQ(default_keys, 0)},
    {"KEYREMAPOFF", CFG_EQ(key_remap, 1)},
    {"KEYSTARTFLUSH", CFG_EQ(start_flush, 1)},
    {"KEYSTROKES", CFG_EQ(start_keys, "<Alt-A><Enter>")},
    {"KLUDGECHRSWORD", CFG_EQ(chrs_word, 0)},
    {"KLUDGENAME", CFG_EQ(kludge_names, std::vector<std::string>{"X-MAILER"})},
    // L
    {"LOADLANGUAGE", CFG_EQ(language_file, "english.lng")},
    {"LOGPATHNAME", CFG_EQ(log_file, "/var/log/fido/ktr2.log")},
    {"LOGSTYLE", CFG_EQ(log_style, 2)},
    {"LOOKUPINECHO", CFG_EQ(lookup_echo, 1)},
    {"LOOKUPINNETMAIL", CFG_EQ(lookup_netmail, 1)},
    {"LOOKUPINOTHERS", CFG_EQ(lookup_others, 0)},
    {"LOOKUPUSERS", CFG_EQ(lookup_users, 1)},
    // M
    {"MAILLISTENTRY",
     CFG_EQ(mailing_lists, (std::vector<MailingListEntry>{{"LINUX.LIST", "linux-list@example.org", "Linux list"}}))},
    {"MAPDRIVELETTER", CFG_EQ(drive_map['C'], 'D')},
    {"MARKSELECTION", CFG_EQ(mark_selection, 2)},
    {"MEMBERAREAS",
     [](Sample& s) {
       // select() returns the pattern that matched, not the name it was given: FSX.GEN is found
       // through FSX.*, and fido.test finds FIDO.TEST in spite of the case. An area in no group
       // gives a null pointer, which item() reports as "<no group>".
       EXPECT_STREQ(s.env.grp.select("FSX.GEN"), "FSX.*");
       EXPECT_STREQ(s.env.grp.select("fido.test"), "FIDO.TEST");
       EXPECT_EQ(s.env.grp.select("NETMAIL"), nullptr);
     }},
    {"MSGDROPDEFAULT", CFG_EQ(drop_default, 1)},
    {"MSGLISTDATEFIELD", CFG_EQ(list_date, 2)},
    {"MSGLISTHEADERSONLY", CFG_EQ(list_headers_only, 0)},
    {"MSGLISTHEADERVIEW", CFG_EQ(list_header, 1)},
    {"MSGLISTNOTO", CFG_EQ(list_no_to, 1)},
    {"MSGLISTONENTRY", CFG_EQ(list_first, 1)},
    {"MSGLISTSCROLLBAR", CFG_EQ(lister_scroll_bar, 0)},
    {"MSGLISTTITLE", CFG_EQ(lister_title, 0)},
    {"MSTOREDFLAG", CFG_EQ(legacy_m_flag, 1)},
    // N
    {"NETADDRESSPREFIX", CFG_EQ(origin_prefix, "FidoNet ")},
    {"NICKNAMEFILE", CFG_EQ(nickname_file, "nicks.fd")},
    {"NODEEXTRAPATH", PATH_EQ(node_lookup_path, "/nodelist/users.lst")},
    {"NODEFLAGNAME",
     [](Sample&) {
       // These names live in a global table, so the lambda ignores its Sample. Entries 5 and 13
       // carry a trailing comma that is part of the text, while entry 0 has none.
       EXPECT_EQ(NODE_FLAG_NAMES.flags[5], "CM,");
       EXPECT_EQ(NODE_FLAG_NAMES.flags[13], "MO,");
       EXPECT_EQ(NODE_FLAG_NAMES.flags[0], "Hub");
     }},
    {"NODELIST", kNoEffect},
    {"NODELISTCHECK", CFG_EQ(nodelist_check, 0)},
    {"NODELISTPATH", PATH_EQ(nodelist_path, "/nodelist/")},
    {"NODELOOKUPPATH", PATH_EQ(node_lookup_path, "/nodelist/users.lst")},
    {"NODEMODEMNAME",
     [](Sample&) {
       EXPECT_EQ(NODE_FLAG_NAMES.modems[1], "V34,");
       for (size_t i = 2; i < 8; ++i) EXPECT_EQ(NODE_FLAG_NAMES.modems[i], "") << i;  // b9 names nothing
     }},
    {"NODEV7PATH", PATH_EQ(node_v7_path, "/nodelist/v7/")},
    {"NSTOREDFLAG", CFG_EQ(legacy_n_flag, 0)},
    // O
    {"ORGANIZATION", CFG_EQ(organization, "The Analytical Engine Society")},
    {"ORIGIN",
     [](Sample& s) {
       // The global list must hold only the global origin; the group's own text is reached through
       // the group. TAGLINE, TEARLINE and QUOTEPATTERN are checked in the same two ways, which
       // shows that lines inside a group do not leak into the global settings.
       EXPECT_EQ(s.env.cfg.origins, std::vector<std::string>{"Analytical Engine, Ockham"});
       EXPECT_EQ(s.item("FSX.GEN", GRP_ORIGIN), "Ada in fsxNet");
     }},
    {"OUTBOUNDDIR", PATH_EQ(outbound_path, "/outbound/")},
    {"OUTPUTFILENAME", CFG_EQ(output_file, "/home/ada/saved.txt")},
    {"OVERLAYSWAP", CFG_EQ(overlay_swap, 2)},
    // P
    {"PCBOARDKIND", CFG_EQ(pcboard_kind, 1)},
    {"PCBOARDPATH", PATH_EQ(pcboardpath, "/pcb/")},
    {"PCBOARDUSER", CFG_EQ(pcboard_user, 5)},
    {"PERSONALMAILOPTIONS", CFG_EQ(pm_options, 5)},
    {"PLAY", CFG_EQ(play_sound, (SoundAction{2, 0, "ding.wav"}))},
    {"PRINTER", CFG_EQ(printer, "/dev/null")},
    {"PRINTERINIT", CFG_EQ(printer_init, "\x1B@")},
    {"PRINTERRESET", CFG_EQ(printer_reset, "end\x0C")},
    {"PRINTLINEWIDTH", CFG_EQ(print_line_width, 78)},
    {"PRINTPAGEFEED", CFG_EQ(print_page_feed, 0)},
    {"PRINTPAGELENGTH", CFG_EQ(print_page_length, 66)},
    // Q
    {"QSTOREDFLAG", CFG_EQ(legacy_q_flag, 1)},
    {"QUOTEBLANKLINES", CFG_EQ(quote_blank_lines, 1)},
    {"QUOTECHARACTERS", CFG_EQ(quote_chars, "|:")},
    {"QUOTEFILE", CFG_EQ(quote_file, "/home/ada/quotes.buf")},
    {"QUOTEFILEEXISTS", CFG_EQ(quote_file_mode, 2)},
    {"QUOTEPATTERN",
     [](Sample& s) {
       EXPECT_EQ(s.env.cfg.quote_string, "AL> ");
       EXPECT_EQ(s.item("FSX.GEN", GRP_QUOTE_STRING), " A> ");
     }},
    {"QUOTEREWRAP", CFG_EQ(quote_rewrap, 0)},
    {"QUOTERIGHTMARGIN",
     [](Sample& s) {
       EXPECT_EQ(s.env.cfg.quote_margin, 72);
       EXPECT_EQ(s.env.cfg.quote_margin_now, 72);
     }},
    {"QWKBADECHO", [](Sample& s) { EXPECT_EQ(s.env.qwk.bad_echo(), "QWK.BAD"); }},
    {"QWKBBS",
     [](Sample& s) {
       ASSERT_EQ(s.env.qwk.bbs().size(), 1u);
       EXPECT_EQ(s.env.qwk.bbs()[0].id, "DOVENET");
       EXPECT_EQ(s.env.qwk.bbs()[0].options, 3u);
       EXPECT_EQ(s.env.qwk.bbs()[0].max_lines, 120);
     }},
    {"QWKCONF",
     [](Sample& s) {
       ASSERT_EQ(s.env.qwk.bbs()[0].confs.size(), 1u);
       EXPECT_EQ(s.env.qwk.bbs()[0].confs[0].name, "General chat");
       EXPECT_EQ(s.env.qwk.bbs()[0].confs[0].echoid, "QWK.GENERAL");
       EXPECT_EQ(s.env.qwk.bbs()[0].confs[0].number, -1);
     }},
    {"QWKINBOUNDPATH", [](Sample& s) { EXPECT_EQ(s.env.qwk.import_path(), s.root + "/qwk/in/"); }},
    {"QWKLINKER", [](Sample& s) { EXPECT_EQ(s.env.qwk.reply_linker(), "/usr/local/bin/qwklink -q"); }},
    {"QWKREPLYPATH", [](Sample& s) { EXPECT_EQ(s.env.qwk.reply_path(), s.root + "/qwk/reply/"); }},
    {"QWKTOSSEDLIST", [](Sample& s) { EXPECT_EQ(s.env.qwk.tosslog(), "qwktoss.lst"); }},
    // R
    {"RAUSERFILE", CFG_EQ(hudson_userkind, 1)},
    {"REPLYLINKMODE", CFG_EQ(reply_link_mode, 1)},
    {"REPLYSEARCH", CFG_EQ(reply_search, 1)},
    {"ROBOTNAMES",
     [](Sample& s) {
       ASSERT_EQ(s.env.cfg.robot_names.size(), 8u);
       EXPECT_EQ(s.env.cfg.robot_names[7], "FileMgr");
     }},
    // S
    {"SCREENCOLS", CFG_EQ(screen_cols, 132)},
    {"SCREENMODE", CFG_EQ(screen_mode, 0x1C00)},
    {"SCREENPALETTEVALUE",
     [](Sample& s) {
       // palette_set is 1 while entry 0 still holds -1, so the flag alone does not say that each
       // entry has a colour number.
       EXPECT_EQ(s.env.cfg.palette[1], 25);
       EXPECT_EQ(s.env.cfg.palette[0], -1);
       EXPECT_EQ(s.env.cfg.palette_set, 1);
     }},
    {"SCREENROWS", CFG_EQ(screen_rows, 50)},
    {"SCREENSAVER",
     [](Sample& s) {
       EXPECT_EQ(s.env.cfg.blank_time, 600);
       EXPECT_EQ(s.env.cfg.blank_style, 0);
     }},
    {"SEARCHDEFAULT", CFG_EQ(search_default, "Analytical Engine")},
    {"SEMAPHORE",
     [](Sample& s) {
       const auto& sem = s.env.cfg.semaphores;
       EXPECT_EQ(sem[SEM_NETSCAN], "netscan.now");
       EXPECT_EQ(sem[SEM_ECHOSCAN], "echoscan.now");
       EXPECT_EQ(sem[SEM_EXPORTLIST], "echotoss.log");
       EXPECT_EQ(sem[SEM_IMPORTLIST], "import.lst");
       EXPECT_EQ(sem[SEM_SCANALL], "scanall.now");
       // A semaphore may be left with an empty name. The idle value just below belongs to the same
       // keyword but is a number in a field of its own.
       EXPECT_EQ(sem[SEM_SOUPEXPORT], "");
       EXPECT_EQ(s.env.cfg.semaphore_idle, 30);
     }},
    {"SHADOWWINDOWS", CFG_EQ(shadows, 0)},
    {"SHAREOPENMODE", CFG_EQ(share_mode, 64)},
    {"SOUNDFILEPATH", CFG_EQ(sound_path, "/usr/share/sounds/ktr2/")},
    {"SOUPDEFAULTAREA", CFG_EQ(soup_default_area, "SOUP.BAD")},
    {"SOUPEMAILAREA",
     [](Sample& s) {
       EXPECT_EQ(s.env.cfg.soup_email_area, "NETMAIL");
       const Area* a = AREAS.area_by_echoid("NETMAIL");
       // The pointer is used on the next line, so a missing area has to end this check here.
       ASSERT_NE(a, nullptr);
       // Comparing the masked value with the mask demands both bits; testing for non-zero would
       // accept either one alone.
       EXPECT_EQ(a->driver->area_kind & (AREA_SOUP | AREA_EMAIL), AREA_SOUP | AREA_EMAIL);
     }},
    {"SOUPINBOUNDPATH", PATH_EQ(soup_import_path, "/soup/in/")},
    {"SOUPLINKER", CFG_EQ(soup_linker, "/usr/local/bin/souplink")},
    {"SOUPNEWSRC", CFG_EQ(soup_newsrc, "newsrc")},
    {"SOUPOUTBOUNDPATH", PATH_EQ(soup_export_path, "/soup/out/")},
    {"SOUPTOSSEDLIST", CFG_EQ(soup_tosslog, "souptoss.lst")},
    {"SPARETWOPATH", PATH_EQ(spare_path_two, "/spare2/")},
    {"SQUISHDIRASCRASH", CFG_EQ(squish_dir_as_crash, 1)},
    {"SQUISHPATH", PATH_EQ(squish_path, "/squish/")},
    {"SQUISHREUSE", CFG_EQ(squish_reuse, 3)},
    {"SQUISHSCAN", CFG_EQ(squish_scan, 1)},
    {"SQUISHUSER", CFG_EQ(squish_user, 7)},
    {"SSTOREDFLAG1", CFG_EQ(legacy_s_flag1, 1)},
    {"SSTOREDFLAG2", CFG_EQ(legacy_s_flag2, 1)},
    {"STATUSCLOCK", CFG_EQ(status_clock, 0)},
    {"STATUSLOGO", CFG_EQ(status_logo, -1)},
    {"STYLECODESHOW", CFG_EQ(style_codes, 1)},
    {"STYLEEXCLUDE", CFG_EQ(style_exclude, "0123456789")},
    {"STYLESEPARATORS", CFG_EQ(style_separators, " .,;:\t")},
    // T
    {"TAGLINE",
     [](Sample& s) {
       // The quotes of the second tagline are part of its text and must survive the compile.
       EXPECT_EQ(s.env.cfg.taglines, (std::vector<std::string>{"Carpe diem, cetera postea.", "\"Quoted tagline\""}));
       EXPECT_EQ(s.item("FSX.GEN", GRP_TAGLINE), "fsxNet: the little network that could");
     }},
    {"TAGLINEMARK",
     [](Sample& s) {
       // The global mark is a single character, while the group item comes back as text, hence '~'
       // here and "~" below.
       EXPECT_EQ(s.env.cfg.tag_char, '~');
       EXPECT_EQ(s.item("FSX.GEN", GRP_TAG_CHAR), "~");
     }},
    {"TAGLINESON", CFG_EQ(taglines_on, 1)},
    {"TEARLINE",
     [](Sample& s) {
       EXPECT_EQ(s.env.cfg.tearline, "KTR2 @version");
       EXPECT_EQ(s.item("FSX.GEN", GRP_TEARLINE), "ktr2 in fsxNet");
     }},
    {"TEMPLATE",
     [](Sample& s) {
       // The first template has its own description and an address. The second shows its file name
       // as the description and has a default address.
       EXPECT_EQ(s.env.cfg.templates, (std::vector<TemplateEntry>{{"default.tpl", "Plain", addr(2, 250, 0, 0)},
                                                                  {"english.tpl", "english.tpl", ftn_addr{}}}));
       EXPECT_EQ(s.item("FSX.GEN", GRP_TEMPLATE), "fsx.tpl");
     }},
    {"TEMPLATEBYDEST", CFG_EQ(template_by_dest, 1)},
    {"TEMPLATEDIR", CFG_EQ(template_path, "templates/")},
    {"TIMEOUT", CFG_EQ(timeout, 900)},
    {"TIMEOUTSAVE", CFG_EQ(timeout_save, 0)},
    {"TIMEZONEHHMM", CFG_EQ(timezone, 100)},
    {"TSPAREFILE", CFG_EQ(spare_file, "spare.dat")},
    {"TSPAREPATH", PATH_EQ(spare_path, "/spare/")},
    {"TWITACTION", CFG_EQ(twit_mode, 5)},
    {"TWITSENDER",
     CFG_EQ(twit_names,
            (std::vector<UserNameEntry>{{"Bad Guy", addr(2, 250, 666, 0)}, {"Anonymous Coward", any_addr()}}))},
    {"TWITSUBJECT", CFG_EQ(twit_subjects, std::vector<std::string>{"Make money fast"})},
    {"TWITTOO", CFG_EQ(twit_to, 1)},
    // U
    {"USEFLAGSKLUDGE", CFG_EQ(use_flags, 1)},
    {"USEFWDKLUDGES", CFG_EQ(fwd_kludges, 2)},
    {"USEINTLKLUDGE", CFG_EQ(use_intl, 2)},
    {"USEMSGIDKLUDGE", CFG_EQ(use_msgid, 1)},
    {"USERLIST", kNoEffect},
    {"USERNAME",
     [](Sample& s) {
       // The order of the names matters, since whole vectors are compared. The group's user name
       // is stored as one text with its address and does not appear in this list.
       EXPECT_EQ(s.env.cfg.usernames, (std::vector<UserNameEntry>{{"Ada Lovelace", addr(2, 250, 1, 7)},
                                                                  {"Ada L", any_addr()},
                                                                  {"Sysop Ada", addr(21, 1, 151, 7)}}));
       EXPECT_EQ(s.item("FSX.GEN", GRP_USERNAME), "Ada, 21:1/151.7");
     }},
    {"USERNAMELIST", CFG_EQ(user_list_file, "users.lst")},
    {"UUDECODEDIR", PATH_EQ(uudecode_path, "/decoded/")},
    // V, W
    {"VIEWALLQUOTES", CFG_EQ(view_quotes, 0)},
    {"VIEWHIDDENLINES", CFG_EQ(view_hidden, 1)},
    {"VIEWKLUDGELINES",
     [](Sample& s) {
       // The global value and the group's value differ on purpose of the check: 0 here and 1 for
       // FIDO.TEST, so reading the wrong one cannot pass.
       EXPECT_EQ(s.env.cfg.view_kludges, 0);
       EXPECT_EQ(s.number_item("FIDO.TEST", GRP_VIEW_KLUDGES), 1);
     }},
    {"WILDCATOPTION", CFG_EQ(wildcat_option, 2)},
    {"WRITETODEFAULT",
     [](Sample& s) {
       EXPECT_EQ(s.env.cfg.default_to, "All");
       EXPECT_EQ(s.item("FIDO.TEST", GRP_DEFAULT_TO), "Testers");
     }},
    // X, Z
    {"XLATDIRECTORY", CFG_EQ(xlat_path, "xlat/")},
    {"XLATESCAPE",
     [](Sample& s) {
       ASSERT_EQ(s.env.cfg.xlat_escapes.size(), 1u);
       EXPECT_EQ(s.env.cfg.xlat_escapes[0], (XlatEntry{"COMPOSED", "COMPOSED", s.home + "xlat/composed.esc", 0}));
       // The escape record follows the table records, and there are two of those because the table
       // whose file is missing gets a record too.
       const size_t esc = 2 * kXlatTableRecordSize;
       // The exact size shows that nothing follows the single escape record, and it lets the reads
       // below stay within the image.
       ASSERT_EQ(s.image.size(), esc + kXlatEscapeRecordSize);
       EXPECT_STREQ(s.image.c_str() + esc, "Composed");
       EXPECT_EQ(store_get_i32(s.image.data() + esc + kXlatEscapeCountOffset), 4);
       // The entry is the letter a, an apostrophe, the result 0xE1 (a acute in Latin-1) and two
       // zero bytes. The length 5 must be given, because a string built from the literal alone
       // would stop at the first zero.
       EXPECT_EQ(s.image.substr(esc + kXlatEscapeEntriesOffset, 5), std::string("a'\xE1\0\0", 5));
     }},
    {"XLATEXPORT",
     [](Sample& s) {
       EXPECT_EQ(s.env.cfg.xlat_export, "LATIN 1");
       EXPECT_EQ(s.item("FSX.GEN", GRP_XLAT_EXPORT), "LATIN-1");
     }},
    {"XLATIMPORT", CFG_EQ(xlat_import, "CP437")},
    {"XLATLOCAL", CFG_EQ(xlat_local, "IBMPC")},
    {"XLATTABLE",
     [](Sample& s) {
       EXPECT_EQ(s.env.cfg.xlat_tables,
                 (std::vector<XlatEntry>{{"IBMPC", "LATIN-1", s.home + "xlat/latin1.tbl", 0},
                                         {"LATIN-1", "IBMPC", s.home + "xlat/missing.tbl", 1}}));
       EXPECT_TRUE(s.xlat_written);
       // Guards the fixed offsets below, which would otherwise reach past the end of a short or
       // empty image.
       ASSERT_GE(s.image.size(), 2 * kXlatTableRecordSize);
       // The entries start at offset 46 and take four bytes for each character, so character 0x80
       // is at 46 + 512 = 558. Its first byte is checked here and the translated character, at
       // 559, on the next line.
       EXPECT_EQ(s.image[46 + 4 * 0x80], 1);
       EXPECT_EQ(s.image[46 + 4 * 0x80 + 1], s.iconv[0][0]);  // the C cedilla
       // The same place in the second record. With no source file the character maps to itself, so
       // 0x80 stays 0x80.
       EXPECT_EQ(s.image[kXlatTableRecordSize + 46 + 4 * 0x80 + 1], '\x80');  // the missing table: itself
     }},
    {"ZONEGATEMODE", CFG_EQ(zone_gate, 0)},
};

// All rows share one Sample, so the compile runs once and the checks only look at its result.
TEST(SampleConfig, EveryKeywordBToZIsSetAsExpected) {
  Sample s;
  // A failed compile would make each row fail in turn, so the test stops here instead.
  ASSERT_EQ(s.compiled, 1);
  // One string for each character from 0x80 to 0xFF. The XLATTABLE check indexes this vector
  // without looking at its size, so a short result has to end the test first.
  ASSERT_EQ(s.iconv.size(), 128u) << "iconv did not run";
  // Not fatal: the table still runs and shows which settings the errors touched. The captured
  // output is printed with the failure.
  EXPECT_EQ(CfgErrorCount, 0) << CfgEnv::output();
  for (const Expect& e : kExpected) {
    // Adds the keyword to each failure message in this pass; without it a failure would give only
    // the source line of the check.
    SCOPED_TRACE(e.keyword);
    // An ASSERT inside a check returns from that lambda only, so the remaining keywords are still
    // checked.
    e.check(s);
  }
  // The sample's own lines the test relies on.
  EXPECT_EQ(AREAS.count(), 4u);
  EXPECT_EQ(s.env.cfg.aka.size(), 2u);
}

// Needs no compile. It compares the table, the program's own keyword list and the sample file, so
// a keyword added to one of them but not to the others is reported.
TEST(SampleConfig, TheTableAndTheSampleCoverEveryKeyword) {
  std::set<std::string> table;
  for (const Expect& e : kExpected) {
    // insert() returns false in second when the name is already there, which is how a repeated row
    // is found.
    EXPECT_TRUE(table.insert(e.keyword).second) << e.keyword << " twice";
    const KeywordEntry* k = FindKeyword(e.keyword[0], keyword_hash(e.keyword), false);
    EXPECT_NE(k, nullptr) << e.keyword << " is no keyword";
  }
  // The opposite direction of the loop above: a keyword of the program without a row has a count
  // of 0. The letter A is left out, as the table starts at B.
  for (char letter = 'B'; letter <= 'Z'; ++letter)
    for (const KeywordEntry& k : KeywordsOfLetter(letter))
      EXPECT_EQ(table.count(k.name), 1u) << k.name << " has no expected value";
  // Holds hashes, not names, so the sample is compared by the same key that finds a keyword in the
  // program.
  std::set<uint16_t> used;
  std::istringstream lines(ktr_test::read_file(kFixture + "/kestro.cfg"));
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find_first_not_of(" \t");
    // Blank lines and lines that do not start with a letter, such as comments, are skipped. The
    // cast is needed because isalpha is undefined for negative char values.
    if (start == std::string::npos || !std::isalpha(static_cast<unsigned char>(line[start]))) continue;
    // Cuts out the first word: for "  GROUP x" start is 2, the next blank is at 7 and the length
    // is 5. On a line with only a keyword the search gives npos, and substr limits the huge length
    // to the end of the line.
    used.insert(keyword_hash(line.substr(start, line.find_first_of(" \t", start) - start)));
  }
  // A set holds each hash once, so a keyword that the sample uses many times still counts as 1.
  // Only kestro.cfg itself is scanned, so a keyword that appears just in an included file is
  // reported.
  for (const Expect& e : kExpected) EXPECT_EQ(used.count(keyword_hash(e.keyword)), 1u) << e.keyword << " is not in the sample";
}

}  // namespace
