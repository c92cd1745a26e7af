// Nodelist look-ups: a name or an address the user typed becomes a FidoNet
// node (sysop name, address and the nodelist's details) through the
// Internet gate, the address book, the typed address, or one nodelist
// index of the kind the configuration names, with the nodelist browser
// (nodelist_browser.h) when the index gives no single node.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "msgbase/nodelist/knlst.h"

struct ReaderMsg;

// The one index reader of a look-up, while one runs (null otherwise). The
// look-up owns it; the browser moves its position.
extern std::unique_ptr<KNLst> current_nodelist;
// The node the last look-up found or the user chose in the browser.
extern KNLstEntry node_result;

// Turns `name` (and `address`) into a node, for message `msg` in the
// current area (AA, its settings).
//  - mode >= 0 resolves without the browser whenever it can: one index entry
//    equal to the name or the typed address is taken at once. The header
//    editor passes 0, carbon copies 6.
//  - mode < 0 always ends in the browser (the look-up commands pass -6).
// The mode's magnitude is the screen row at which the browser opens;
// `title` stands on the status line while it is up ("Select Destination
// Node", "Select Carbon Copy Destination", "Nodelist Lookup Information").
// On return `name` holds the node's sysop name and `address` its address,
// or `address` is cleared (all 0) and `name` kept when nothing was found
// or chosen (also when the index cannot be opened: " Unable to access the
// nodelist or index files " is shown first). Names that are never looked
// up (containing "Sysop" or a robot name, or the area's default To name)
// clear the address. An Internet name (with '@') in an area with an
// Internet gate fills the message's Internet To address (and, with a gate
// name, its reply address and To name) and takes the gate's address; an
// address-book entry fills name, address and the Internet fields the same
// way. The index reader is created, opened, searched, closed and destroyed
// within the call; current_nodelist is null again on every way out.
void NodelistLookup(ReaderMsg& msg, ftn_addr& address, std::string& name, int32_t mode, const char* title);

// The reader's and editor's "Nodelist Lookup Information" command: the
// browser on the destination (which 0: the destination address in a
// netmail area, else the To name), the origin address (1), or the first
// word of `text` (2, the editor's word at the cursor). Changes nothing in
// the message but what NodelistLookup itself sets for Internet names.
void LookupNodeInfo(ReaderMsg& msg, const char* text, int which);

// The nodelist check of the program's own index kind: when DEVUVUZU.DEV in
// the nodelist directory has changed since the last check (and
// NODELISTCHECK is on), every nodelist it lists is compared with the time
// stamp it was indexed from; " Nodelist out of date: <path> " or
// " Nodelist missing: <path> " is shown for each one that differs, with the
// Attention event, until a key or ten seconds have passed.
void CheckNodelists();

// Where the configuration says the indexes lie (NODEV7PATH,
// FRONTDOORNODELIST, NODELOOKUPPATH, NODELISTPATH), as the reader factory
// takes them.
struct nodelist_places;
nodelist_places ConfiguredNodelists();
