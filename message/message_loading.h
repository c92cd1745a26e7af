// Reading a message from an area: the three Area operations through which
// everything reads (header, whole message with its display lines, header
// save), and the reader's LoadMessage, which also decides whether the
// message is to or from the user and marks personal mail received on its
// first reading.
#pragma once

#include <cstdint>
#include <functional>

class Area;
struct KMsg;
struct ReaderMsg;

// Set by LoadMessage: 0 the message is not to the user, 1 it is, 2 it is and
// was received just now (its first reading).
extern int to_you;
// Set by LoadMessage when a first-read netmail to the user asks for a
// receipt; the reader makes the receipt and clears it.
extern int receipt_pending;

// Bits of AreaLoadMsg's mode: 0x80 and 0x100 load header and text only;
// 0x100 with 0x200 builds the lines after all for mail that is unsent and
// not received.
inline constexpr int LOAD_TEXT_ONLY = 0x80;
inline constexpr int LOAD_TEXT_ONLY_UNLESS_NEW = 0x100;
inline constexpr int LOAD_LINES_FOR_NEW = 0x200;

// Area::load_hdr: resets `msg`, sets its number and loads the header
// through the area's driver (no text, no lines). Returns the driver's
// result: 1 loaded, 0 no such message.
[[nodiscard]] int AreaLoadHdr(Area& area, ReaderMsg& msg, uint32_t msgno);

// Area::load_msg: resets `msg` and loads message `msgno` (0 gives false)
// with its text. Unless `mode` asks for the text alone, outside netmail
// areas of `area` both destination addresses are cleared, the to-the-user
// flag is cleared and the lines are built at `width` (negative: reflowed)
// with the settings of `area`. False when the driver found no such message.
[[nodiscard]] bool AreaLoadMsg(Area& area, ReaderMsg& msg, uint32_t msgno, int width, int mode);

// The rest of AreaLoadMsg with mode 0 for a message it loaded with its text
// alone: outside netmail areas the destinations cleared, the to-the-user
// flag cleared and the lines built at `width` with the settings of `area`.
// So a reader of many messages can look at the raw text first and build
// the lines only of those it needs.
void AreaFormatLoadedMsg(Area& area, ReaderMsg& msg, int width);

// Area::save_hdr: the driver's header save, then the area's unread count.
// Returns the driver's result (1 written, 0 nothing written).
int AreaSaveHdr(Area& area, int mode, KMsg& msg);

// Rewrites the header of message `msgno` of `area` as the base holds it now,
// changed only by `change`: the record the reader shows carries display
// values (translated names and subject, destinations cleared outside
// netmail, control-line values) that must never reach the base. Returns the
// driver's result, 0 when the message is gone.
int SaveStoredHeader(Area& area, uint32_t msgno, int mode, const std::function<void(KMsg&)>& change);

// Loads the message at the current area's (AA's) current position for the
// reader at `width`, sets to_you, the to-user and from-user attributes and,
// on the first reading of mail to the user, the Received attribute and
// date, which are saved at once into the stored header (which changes in
// nothing else). Counts the reading. A message the driver cannot load is
// shown empty. Returns 1.
int LoadMessage(ReaderMsg& msg, int width);
