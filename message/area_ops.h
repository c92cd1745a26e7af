// The operations every part of the application opens, closes, renumbers and
// writes into an area with: they keep the area's settings record and lists
// in step with its driver, and a save leaves the traces other programs read
// (exit-code bits, the echo-toss list, file requests, export lists; see
// message/side_files.h).
#pragma once

#include <cstdint>

#include "config/area_list.h"  // Area and its AREA_FLAG_ bits

struct KMsg;

// Area::open: gives the area a settings record (from the configuration's
// defaults) when it has none, hands the driver the area's number and
// personal-mail lists, opens it (the driver counts nested opens), marks the
// area scanned and updates its unread count. Pair every call that returns
// true with AreaClose. False when the driver could not open the base (a
// folder gone, a disk that cannot be read): the program goes on, the area
// is not open, Area::unusable says why, and its settings record (as
// AreaClose would free it) is gone.
bool AreaOpen(Area& area);

// The lines of the driver's report (kmb_last_report) without their "!" and
// ":" marks: why an operation on a base failed, as the user is told.
std::string DriverReportText();

// Area::close: in personal-mail mode puts the position back on the stored
// last-read message; empties the personal-mail list and leaves read-marked
// mode; closes the driver; updates the unread count; empties the fifth list;
// frees the settings record once the last nested open is closed.
void AreaClose(Area& area);

// Area::save_msg: saves one message with `mode` (KMSG_NEW, KMSG_KEEP, or
// KMSG_NEW | KMSG_COPY) and returns the driver's result: 1 when it was
// written, 0 when nothing was. A file request composed here (FRQ, LOC and
// UNS, not a copy) with outbound requests configured is written to the
// outbound first, and with NOWAZOOMSG not stored at all (the result is then
// 1 when the request was written). A base whose files cannot be opened for
// the save refuses it (0, the driver's report in kmb_last_report) and the
// program goes on. Only a save that wrote something leaves exit-code bits (for local messages), the echo-toss entry and export-list
// lines; a copied message that is not unsent leaves none.
[[nodiscard]] int AreaSaveMsg(Area& area, int mode, KMsg& msg);

// Area::renumber of the current area (AA): a driver that refuses leaves the
// area as it was and says "This area cannot be renumbered"; otherwise the
// marks, the export list and the fifth list are emptied, a netmail area
// touches the NETSCAN semaphore, and the new count is shown. Each message
// stays up to five seconds or until a key. Returns the driver's result.
int AreaRenumber();
