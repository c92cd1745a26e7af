// ReaderMsg: the message record of the application: the drivers' KMsg and,
// beside it, what the text model, the views and posting make of a message
// (its display lines, the values of its control lines and RFC headers, its
// character set).
#pragma once

#include <cstdint>

#include "foundation/util/attr.h"
#include "foundation/util/ftn_addr.h"
#include "msgbase/kmsg.h"

struct Line;

// The application's fields of a message. Plain data; ResetMsg gives them
// their value-initialised state. Text fields keep at most size - 1
// characters and are always terminated.
struct MsgAppFields {
  char ifrom[128];         // internet address of the From header
  char ito[128];           // internet address of the To header
  char ireplyto[128];      // internet address of the Reply-To header
  char replyaddr[128];     // REPLYADDR kludge
  char replyto[128];       // REPLYTO kludge
  char from_header[128];   // the From header as written
  char to_header[128];     // the To header as written
  char organization[128];
  char realfrom[128];      // name part of the From header
  char realto[128];        // name part of the To header (or X-FTN-To)
  char fwdfrom[128];
  ftn_addr fwdorig;
  char fwdto[128];
  ftn_addr fwddest;
  char fwdsubj[128];
  char fwdarea[81];
  char fwdmsgid[201];
  char charset[100];        // the character set the text was translated from
  uint32_t charset_level;
  uint32_t charset_flags;   // MSG_CHARSET_ESC, MSG_CHARSET_QP
  char tagline[80];
  char tearline[80];
  char origin[160];
  // The tagline, tearline and origin hold final text: their @-tokens were
  // expanded (or they came from a stored message), so nothing expands them
  // again.
  bool tokens_expanded;
  Line* line_list;          // first line; owned
  Line** line_index;        // visible lines, null-terminated; owned (untracked)
  int32_t line_count;       // entries of line_index
  int32_t quote_pct;        // percentage of quoted text (posting)
  uint32_t hit_flags;       // search hits: 1 from, 2 to, 4 subject, 8 body
  int32_t hit_line;         // first body line with a hit
  char gif_name[9];
  char* messageid;          // Message-ID, In-Reply-To, References: tracked copies, owned
  char* inreplyto;
  char* references;
  int32_t fmt_width;        // width of the last formatting; negative: reflowed
  const char* area_echoid;  // echo id of the configured area an AREA line named; not owned
  // The attribute words a FLAGS kludge names. They are shown with the
  // message's attributes but never merged into `attr`, so no save stores
  // what a sender wrote into a kludge (a FLAGS DEL would delete the message).
  Attr kludge_flags;
};

// charset_flags bits.
inline constexpr uint32_t MSG_CHARSET_ESC = 4;  // X-Char-Esc
inline constexpr uint32_t MSG_CHARSET_QP = 8;   // quoted-printable

// A message as the application holds it. Owns its text, lines, index and
// the three RFC copies; the destructor releases them. Not copyable: pass it
// by reference, and to the drivers as its KMsg.
struct ReaderMsg : KMsg, MsgAppFields {
  ReaderMsg() : KMsg{}, MsgAppFields{} {}
  ~ReaderMsg();
  ReaderMsg(const ReaderMsg&) = delete;
  ReaderMsg& operator=(const ReaderMsg&) = delete;
};

// Frees the three RFC copies and the text (tracked), the line index
// (untracked) and every line, then value-initialises the whole record.
void ResetMsg(ReaderMsg& msg);

// Frees the line index and the line list only (line_list, line_index and
// line_count become empty).
void FreeMsgLines(ReaderMsg& msg);
