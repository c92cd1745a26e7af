/*
 * Holds the four keyword tables and the search that turns a keyword into its code. The search
 * walks one table from the top and takes the first entry whose name and terminator both fit, so
 * the order of entries with equal names matters. An empty name ends each table, and the code 0
 * that stands beside it doubles as the answer for an unknown keyword.
 */
#include "message/kludge_tables.h"

#include <cstring>

#include "foundation/util/strings.h"

namespace {

constexpr uint8_t X = KLUDGE_EXACT_CASE;
// An entry with neither flag, written 0 in the tables, matches in any case and before any
// terminator.
constexpr uint8_t C = KLUDGE_NEEDS_COLON;

// No table name holds a wildcard, so strnicmpw compares plainly here.
bool same_ignoring_case(std::string_view text, const char* name) {
  const size_t n = std::strlen(name);
  // The lengths are compared first because `text` need not end in a NUL, and because a longer word
  // such as "Viaduct" must not pass for "Via".
  return text.size() == n && strnicmpw(name, text.data(), n) == 0;
}

}  // namespace

// A code is the table's group plus the entry's place counted from 1, and the KC_ constants in the
// header repeat it: FLAGS, seventh in FtnExtKludges, is 0x2007 and KC_FLAGS. An entry put in the
// middle would shift the places after it, so both sides have to change together.
const KludgeEntry FtnKludges[] = {
    {"AREA", 0x1001, X},  {"INTL", 0x1002, X},    {"FMPT", 0x1003, X}, {"TOPT", 0x1004, X},
    {"MSGID", 0x1005, X}, {"REPLY", 0x1006, X},   {"SEEN-BY", 0x1007, X}, {"PATH", 0x1008, X},
    {"", 0, 0},
};

const KludgeEntry FtnExtKludges[] = {
    {"CHARSET", 0x2001, X},  {"CHRC", 0x2002, X},      {"CHRS", 0x2003, X},     {"DOMAIN", 0x2004, X},
    {"EID", 0x2005, X},      {"ENC", 0x2006, X},       {"FLAGS", 0x2007, X},    {"FWDFROM", 0x2008, X},
    {"FWDORIG", 0x2009, X},  {"FWDTO", 0x200A, X},     {"FWDDEST", 0x200B, X},  {"FWDSUBJ", 0x200C, X},
    {"FWDAREA", 0x200D, X},  {"FWDMSGID", 0x200E, X},  {"I51", 0x200F, X},      {"MSGTO", 0x2010, X},
    {"PID", 0x2011, X},      {"PTH", 0x2012, X},       {"REPLYADDR", 0x2013, X}, {"REPLYTO", 0x2014, X},
    {"SPLIT", 0x2015, X},    {"SPTH", 0x2016, X},      {"TID", 0x2017, X},
    {"", 0, 0},
};

// Whole names are compared, so TZ, TZUTC and TZUTCINFO cannot be taken for one another, whatever
// their order. "Original" and "Via" match in any case, the rest only as spelt here.
const KludgeEntry MiscKludges[] = {
    {"ACUPDATE", 0x8001, X}, {"CODEPAGE", 0x8002, X}, {"DESTADDR", 0x8003, X}, {"ENCRYPTION", 0x8004, X},
    {"EOT", 0x8005, X},      {"GATECHK", 0x8006, X},  {"GIF", 0x8007, X},      {"GMD", 0x8008, X},
    {"GROUP", 0x8009, X},    {"MOOD", 0x800A, X},     {"MSGSEQ", 0x800B, X},   {"NOTE", 0x800C, X},
    {"ORIGID", 0x800D, X},   {"Original", 0x800E, 0}, {"ORIGREF", 0x800F, X},  {"Recd", 0x8010, X},
    {"RFC", 0x8011, X},      {"RFD", 0x8012, X},      {"RID", 0x8013, X},      {"SN", 0x8014, X},
    {"SOT", 0x8015, X},      {"TCL1", 0x8016, X},     {"TCL2", 0x8017, X},     {"TZUTCINFO", 0x8018, X},
    {"TZUTC", 0x8019, X},    {"TZ", 0x801A, X},       {"Via", 0x801B, 0},      {"XID", 0x801C, X},
    {"", 0, 0},
};

// "From" stands twice and the order counts. With ':' the first entry gives 0x4018; with another
// terminator that entry is passed over and the second gives 0x4019. Were they swapped, the entry
// without the colon rule would catch "From:" as well.
const KludgeEntry RfcHeaders[] = {
    {"Also-Control", 0x4001, C},
    {"Apparently-To", 0x4002, C},
    {"Approved", 0x4003, C},
    {"Article-Names", 0x4004, C},
    {"Article-Updates", 0x4005, C},
    {"Bcc", 0x4006, C},
    {"Cc", 0x4007, C},
    {"Comment", 0x4008, C},
    {"Comments", 0x4009, C},
    {"Content-Description", 0x400A, C},
    {"Content-Disposition", 0x400B, C},
    {"Content-ID", 0x400C, C},
    {"Content-Length", 0x400D, C},
    {"Content-Transfer-Encoding", 0x400E, C},
    {"Content-Type", 0x400F, C},
    {"Control", 0x4010, C},
    {"Date", 0x4011, C},
    {"Delivery-Date", 0x4012, C},
    {"Distribution", 0x4013, C},
    {"Encrypted", 0x4014, C},
    {"Errors-To", 0x4015, C},
    {"Expires", 0x4016, C},
    {"Followup-To", 0x4017, C},
    {"From", 0x4018, C},
    {"From", 0x4019, 0},
    {"In-Reply-To", 0x401A, C},
    {"Keywords", 0x401B, C},
    {"Lines", 0x401C, C},
    {"Message-ID", 0x401D, C},
    {"MIME-Version", 0x401E, C},
    {"Newsgroups", 0x401F, C},
    {"News-Software", 0x4020, C},
    {"NNTP-Posting-Host", 0x4021, C},
    {"NNTP-Posting-User", 0x4022, C},
    {"Old-Date", 0x4023, C},
    {"Organization", 0x4024, C},
    {"Originator", 0x4025, C},
    {"Path", 0x4026, C},
    {"Precedence", 0x4027, C},
    {"Priority", 0x4028, C},
    {"Received", 0x4029, C},
    {"References", 0x402A, C},
    {"Reply-To", 0x402B, C},
    {"Return-Path", 0x402C, C},
    {"Return-Receipt-To", 0x402D, C},
    {"See-Also", 0x402E, C},
    {"Sender", 0x402F, C},
    {"Status", 0x4030, C},
    {"Subject", 0x4031, C},
    {"Summary", 0x4032, C},
    {"Supersedes", 0x4033, C},
    {"To", 0x4034, C},
    {"Version", 0x4035, C},
    {"Xref", 0x4036, C},
    {"X-Charset", 0x4037, C},
    {"X-Char-Esc", 0x4038, C},
    {"X-FTN-To", 0x4039, C},
    {"X-Mailreader", 0x403A, C},
    {"X-Newsreader", 0x403B, C},
    {"X-To", 0x403C, C},
    {"#!", 0x403D, 0},
    {"", 0, 0},
};

uint32_t FindKludgeName(const KludgeEntry* table, std::string_view name, char terminator) {
  // An empty `name` gives 0, since the loop stops at the closing entry before comparing it.
  for (const KludgeEntry* e = table; e->name[0]; ++e) {
    const bool equal = (e->flags & KLUDGE_EXACT_CASE) ? name == e->name : same_ignoring_case(name, e->name);
    if (!equal) continue;
    // Goes on rather than giving up, as a later entry may have the same name without needing the
    // colon.
    if ((e->flags & KLUDGE_NEEDS_COLON) && terminator != ':') continue;
    return e->code;
  }
  return 0;
}
