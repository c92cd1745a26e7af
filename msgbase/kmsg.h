// The in-memory message record that every message-base driver fills on load
// and reads on save, whatever its storage format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/util/attr.h"
#include "foundation/util/ftn_addr.h"

// Save mode bits, passed to kmb_area::save_hdr / save_msg / del_msg.
enum : uint32_t {
  KMSG_HDR = 0x01,     // write the header
  KMSG_TXT = 0x02,     // write the text and everything derived from it
  KMSG_NEW = 0x10,     // a new message: takes the next free number
  KMSG_KEEP = 0x20,    // rewrite of a stored message under its own number
  KMSG_DELETE = 0x40,  // delete (only del_msg passes it, as 0x41)
  KMSG_COPY = 0x8000,  // the application's own bookkeeping; drivers ignore it
};

// KMsg: one message as the drivers see it. The application owns the records
// (reader, composer, scratch records), resets them with kmsg_reset() before
// every load, and keeps its own fields in a record that derives from this one;
// drivers touch only the fields below.
//
// The record is plain data: it may be zeroed with memset and copied bitwise,
// but `text` is owned by exactly one record, so a bitwise copy must not be
// reset as well as its original. Text fields hold at most size - 1 characters
// and are always NUL-terminated.
struct KMsg {
  uint32_t board;          // board inside a shared base; 0 elsewhere
  uint32_t msgno;          // set by the caller before a load; by the saver for a new message
  uint32_t reply_to;       // number of the message this one replies to (0: none)
  uint32_t replies[30];    // replies to this message, first one first; first 0 ends the list
  uint32_t reply_next;     // next message of the same thread (JAM ReplyNext); 0 elsewhere
  ftn_addr orig;           // origin as shown to the user
  ftn_addr orig_stored;    // origin as the base's header fields hold it
  char orig_domain[41];
  ftn_addr dest;           // destination as shown
  ftn_addr dest_stored;    // destination as stored
  char dest_domain[41];
  char from_name[128];
  char to_name[128];
  char subject[1301];      // large enough for the file lists of file attaches
  uint32_t written;        // seconds since 1970, local time
  uint32_t arrived;        // processed/arrived stamp; 0 when the format has none
  uint32_t received;       // read by the recipient; 0 when the format has none
  Attr attr;
  uint32_t cost;
  uint32_t times_read;
  ftn_addr msgid_addr;     // address at the start of the MSGID; zero when none
  char msgid[201];         // MSGID text without the kludge name
  char replyid[201];       // REPLY text
  char pid[80];
  uint32_t txt_start;      // where the stored text begins, in the driver's unit
  uint32_t txt_length;     // stored text length in the driver's unit, as loaded
  uint32_t pcb_word;       // used by the PCBoard driver only
  // Kludge lines first, then the body; lines end in CR (13). Allocated with
  // kmsg_alloc_text(), owned by this record, freed by kmsg_reset().
  char* text;
  // Driver scratch space kept from load to save of the same record. JAM keeps
  // its subfield length in the first uint32; bytes 19..22 are the
  // application's (the written date of the reply last linked to this message).
  unsigned char scratch[124];
};

// Named places in KMsg::scratch. The PCBoard driver keeps what it loaded
// and saves back: the status character, the extended-header flags and the
// password (12 characters and a NUL).
enum : size_t {
  KMSG_SCRATCH_PCB_STATUS = 4,
  KMSG_SCRATCH_PCB_EXT_FLAGS = 5,
  KMSG_SCRATCH_PCB_PASSWORD = 6,
  // The application's: the written date (uint32 seconds) of the reply it
  // last linked to this message, stored before it saves the header.
  KMSG_SCRATCH_REPLY_DATE = 19,
};

// Allocates a zeroed text buffer of `size` bytes for KMsg::text from the
// tracking allocator; never null (exhaustion ends the program). Every driver and the application use
// this pair, so a text may be freed by whichever side holds it last.
char* kmsg_alloc_text(size_t size);

// Frees a buffer from kmsg_alloc_text (null is allowed).
void kmsg_free_text(char* text);

// Frees msg.text and zeroes every driver field of the record (the part that
// KMsg declares). The application's derived fields are its own to clear.
void kmsg_reset(KMsg& msg);

// Copies `src` into the fixed text field `dst` of `size` bytes, cut to
// size - 1 characters and terminated. Returns the number of characters kept.
size_t kmsg_copy_field(char* dst, size_t size, const char* src, size_t len);

// For drivers whose loader may cut a text (at the size cap, or at a NUL
// inside it) and whose saver keeps the stored text when the cut one comes
// back unchanged: sets the cut-on-load bit (ATTR1_CUT) and keeps the length
// and CRC-32 of msg.text as loaded at the scratch offsets `len_at` and
// `crc_at`, which the same driver gives kmsg_cut_text_kept().
void kmsg_mark_cut(KMsg& msg, size_t len_at, size_t crc_at);

// True when msg was cut on load and its text is still the one loaded: a
// full save must then keep the stored text, of which it holds only a part.
bool kmsg_cut_text_kept(const KMsg& msg, size_t len_at, size_t crc_at);

// Reads and writes the uint32 that a driver keeps at `offset` of the scratch
// space (little-endian, unaligned-safe). Offsets beyond the space assert.
uint32_t kmsg_scratch_u32(const KMsg& msg, size_t offset);
void kmsg_set_scratch_u32(KMsg& msg, size_t offset, uint32_t value);

// Where the WildCat! driver keeps, from load to save, the header fields that
// KMsg has no field for: texts NUL-terminated in the sizes given, numbers as
// little-endian uint32 (kmsg_scratch_u32), the reserved bytes as stored.
enum : size_t {
  KMSG_SCRATCH_WCAT_FROM_TITLE = 23,   // 11 bytes: at most 10 characters
  KMSG_SCRATCH_WCAT_FROM_ID = 34,      // from user id
  KMSG_SCRATCH_WCAT_TO_TITLE = 38,     // 11 bytes
  KMSG_SCRATCH_WCAT_TO_ID = 49,        // to user id
  KMSG_SCRATCH_WCAT_NETWORK = 53,      // 9 bytes: at most 8 characters
  KMSG_SCRATCH_WCAT_INT_ATTACH = 62,   // 13 bytes: at most 12 characters
  KMSG_SCRATCH_WCAT_EXT_ATTACH = 75,   // 13 bytes
  KMSG_SCRATCH_WCAT_NEXT_UNREAD = 88,  // next unread (a 16-bit number on disk)
  KMSG_SCRATCH_WCAT_PREV_UNREAD = 92,  // previous unread (16 bits on disk)
  KMSG_SCRATCH_WCAT_RESERVED = 96,     // the header's 20 reserved bytes, up to 115
};

// Where the AdeptXBBS driver keeps the two flag words of a header that the
// attribute set does not hold (uint32 each).
enum : size_t {
  KMSG_SCRATCH_XBBS_IFLAGS = 116,
  KMSG_SCRATCH_XBBS_OFLAGS = 120,
};

// The NUL-terminated text a driver keeps at `offset` of the scratch space in
// a field of `size` bytes (at most size - 1 characters are taken), and its
// setter, which cuts the text to size - 1 characters and terminates it.
// Fields beyond the space assert.
std::string kmsg_scratch_text(const KMsg& msg, size_t offset, size_t size);
void kmsg_set_scratch_text(KMsg& msg, size_t offset, size_t size, const std::string& text);
