// The control information of a message being saved: the FidoNet control
// lines (^A kludges) and, in e-mail and news areas, the RFC-822 header
// lines at the top of the text; the tagline, tearline and origin line at
// its end; and the MSGID numbers that keep every message this system writes
// apart from every other.
//
// Both writers first remove every line of the kinds they write, so a message
// may be written again (crosspost, carbon copy, change) without doubled
// lines.
#pragma once

#include <cstdint>
#include <string>

#include "reader/copy_move.h"

struct ReaderMsg;

// fwd_kludges (reader/copy_move.h), set by the forward command when the
// user wants FWD kludges: the FWD lines are written only while it is set.

// Removes the control and header lines of the kinds it writes (in a forward,
// mode 103, also PATH and SEEN-BY) and writes new ones at the top of the
// list: INTL, TOPT, FMPT and FLAGS in netmail, MSGID (a new one, also kept in
// msg.msgid when the line is not written), REPLY, PID, CHARSET or CHRS, GIF,
// the FWD lines and, in e-mail and news areas, the RFC header lines. Values
// that came from other messages have their line breaks blanked. Rebuilds the
// line index with every kind of line shown.
void WriteControlLines(int mode, ReaderMsg& msg);

// Removes the tagline, tearline and origin lines (the tagline only while
// taglines are on) and adds new ones after the last line of the body (before
// a closing run of control lines, such as SEEN-BY and PATH of a stored echo
// message): a separating empty line unless the body ends with an empty line
// or a line of three equal characters, then the tagline, the tearline and
// the origin line as the area's tear/origin bits ask. The tokens of tagline,
// tearline and origin are expanded once in the message's life: a message
// whose fields hold final text (msg.tokens_expanded) is not expanded again.
// The origin line never passes 79 columns.
void AppendTearOrigin(int mode, ReaderMsg& msg);

// Sets msg.origin to "<origin> (<prefix><address>)" with the message's full
// origin address (the area's own when the message has none) and returns
// it: the prefix trimmed and followed by one blank; when the line " * Origin:
// " would pass 79 columns, the prefix is dropped and the origin text cut
// (and trimmed) so that it ends at column 79.
const char* BuildOriginText(ReaderMsg& msg, const char* origin_text, const char* prefix);

// The number of the next MSGID: one more than the last number this system
// gave, or the current time in seconds when that is greater. The last number
// is kept in the file "KESTMSID.DAT" in the home directory, read and written
// under the lock of "KESTMSID.LCK" beside it, so two instances of the
// program, or one started again within the same second, never give one
// number twice. Without a home directory that can hold the file, the number
// is kept in memory for this run.
uint32_t NextMsgidSerial();

// The MSGID text "<base> <serial, 8 hex digits>" for a message whose base
// (its origin address with "@domain") is `base`.
std::string MakeMsgid(const std::string& base);
