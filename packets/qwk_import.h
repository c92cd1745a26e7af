// The QWK import: an unpacked QWK mail packet (CONTROL.DAT and MESSAGES.DAT
// in the configured QWK import folder) read into the areas that the QWK
// settings (config/qwk.h) map its conferences to, with the BBS's
// conference list kept in a map file for the export.
#pragma once

#include <string>

// Imports the packet in QWK->import_path(): returns the number of messages
// saved. CONTROL.DAT names the BBS (line 5, behind the comma; only a plain
// name of up to 8 characters is taken) and its conferences, which are
// written to the conference map file and give the conference numbers of
// the configured conferences. Every message of MESSAGES.DAT goes into the
// area of its conference, else into the bad-echo area (its text then
// begins "AREA:<bbs id>_<conference>"), with its status, its killed flag
// and the Internet header lines of its text (From, Message-ID,
// References, In-Reply-To, To) made FidoNet control lines and names. The
// messages of one area are saved with the area opened and locked once,
// whatever order the packet gives them in.
//
// The packet files go only when every message was saved: what could not
// be (no area for its conference, a failed save, a text longer than the
// import takes, bytes that are no message) is first kept as a packet of
// its own (packets/kept_packet.h) and reported; when that cannot be
// written, the packet stays as it is. The .NDX files are left alone.
// Afterwards the areas that got messages are appended to the toss log
// (Qwk::tosslog) and, when messages were saved, the reply linker runs.
int ImportQwkPacket();

// Sets the conference numbers of the current BBS of QWK from its
// conference map file (all -1 when there is none, or no BBS is current).
void ReadQwkConfMap();

// The conference map file of BBS `id`: "<id>.kst" in the home directory
// (as spelled on disk when it exists); "" without a configuration.
std::string QwkConfMapPath(const std::string& id);
