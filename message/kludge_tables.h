// The four tables of known control-line keywords: FidoNet kludges, the
// extended FidoNet kludges, RFC-822 headers and other kludges. The reader
// classifies a message's control lines by them and posting writes its
// control lines with the same names and codes.
#pragma once

#include <cstdint>
#include <string_view>

// One keyword. A table ends with an entry whose name is empty.
struct KludgeEntry {
  const char* name;
  uint32_t code;  // table group in the high nibble, entry number (from 1) below
  uint8_t flags;  // KLUDGE_NEEDS_COLON, KLUDGE_EXACT_CASE
};

// The keyword matches only when a ':' ends it.
inline constexpr uint8_t KLUDGE_NEEDS_COLON = 1;
// The name is compared with case (otherwise without).
inline constexpr uint8_t KLUDGE_EXACT_CASE = 2;

// Table groups, also the bits of ClassifyKludge's mask.
inline constexpr uint32_t KLUDGE_GROUP_FTN = 0x1000;
inline constexpr uint32_t KLUDGE_GROUP_FTN_EXT = 0x2000;
inline constexpr uint32_t KLUDGE_GROUP_RFC = 0x4000;
inline constexpr uint32_t KLUDGE_GROUP_MISC = 0x8000;
inline constexpr uint32_t KLUDGE_GROUP_ALL = 0xF000;

extern const KludgeEntry FtnKludges[];
extern const KludgeEntry FtnExtKludges[];
extern const KludgeEntry RfcHeaders[];
extern const KludgeEntry MiscKludges[];

// The codes the value parsers and posting name.
enum KludgeCode : uint32_t {
  KC_AREA = 0x1001,
  KC_INTL = 0x1002,
  KC_FMPT = 0x1003,
  KC_TOPT = 0x1004,
  KC_MSGID = 0x1005,
  KC_REPLY = 0x1006,
  KC_SEENBY = 0x1007,
  KC_PATH = 0x1008,
  KC_CHARSET = 0x2001,
  KC_CHRC = 0x2002,
  KC_CHRS = 0x2003,
  KC_DOMAIN = 0x2004,
  KC_EID = 0x2005,
  KC_ENC = 0x2006,
  KC_FLAGS = 0x2007,
  KC_FWDFROM = 0x2008,
  KC_FWDORIG = 0x2009,
  KC_FWDTO = 0x200A,
  KC_FWDDEST = 0x200B,
  KC_FWDSUBJ = 0x200C,
  KC_FWDAREA = 0x200D,
  KC_FWDMSGID = 0x200E,
  KC_I51 = 0x200F,
  KC_MSGTO = 0x2010,
  KC_PID = 0x2011,
  KC_PTH = 0x2012,
  KC_REPLYADDR = 0x2013,
  KC_REPLYTO = 0x2014,
  KC_SPLIT = 0x2015,
  KC_SPTH = 0x2016,
  KC_TID = 0x2017,
  KC_RFC_CONTENT_TRANSFER_ENCODING = 0x400E,
  KC_RFC_CONTENT_TYPE = 0x400F,
  KC_RFC_DATE = 0x4011,
  KC_RFC_FROM = 0x4018,
  KC_RFC_FROM_LINE = 0x4019,  // the mailbox separator "From " without a colon
  KC_RFC_IN_REPLY_TO = 0x401A,
  KC_RFC_MESSAGE_ID = 0x401D,
  KC_RFC_MIME_VERSION = 0x401E,
  KC_RFC_NEWSGROUPS = 0x401F,
  KC_RFC_ORGANIZATION = 0x4024,
  KC_RFC_REFERENCES = 0x402A,
  KC_RFC_REPLY_TO = 0x402B,
  KC_RFC_SENDER = 0x402F,
  KC_RFC_SUBJECT = 0x4031,
  KC_RFC_TO = 0x4034,
  KC_RFC_X_CHARSET = 0x4037,
  KC_RFC_X_CHAR_ESC = 0x4038,
  KC_RFC_X_FTN_TO = 0x4039,
  KC_RFC_X_MAILREADER = 0x403A,
  KC_RFC_X_NEWSREADER = 0x403B,
  KC_RFC_X_TO = 0x403C,
  KC_RFC_LAST = 0x403D,
  KC_DESTADDR = 0x8003,
  KC_GIF = 0x8007,
};

// The code of the first entry of `table` whose name equals `name` (with
// case under KLUDGE_EXACT_CASE, else ignoring ASCII case) and, under
// KLUDGE_NEEDS_COLON, whose terminator is ':'. 0 when none matches.
uint32_t FindKludgeName(const KludgeEntry* table, std::string_view name, char terminator);
