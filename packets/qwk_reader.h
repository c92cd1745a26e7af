// Readers of the files of a QWK mail packet as a BBS sends it: CONTROL.DAT
// (the BBS id and its conferences), MESSAGES.DAT (128-byte blocks: block 0
// the packet header, then per message a header block and its text blocks),
// and the conference map file that the import leaves in the home directory
// for the export. They hand back what they read and never touch a message
// base; every count and length they read is held to what the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packets/packet_input.h"

struct KMsg;

inline constexpr int64_t kQwkBlock = 128;

// A conference of CONTROL.DAT or of a conference map: its number and name.
struct QwkConference {
  uint32_t number = 0;
  std::string name;
  bool operator==(const QwkConference&) const = default;
};

// What CONTROL.DAT tells (lines numbered from 1, trailing blanks removed):
// line 5 holds the BBS id behind its first comma; line 11 the highest
// conference index; from line 12 on come pairs of a conference number and
// its name, as many as line 11 promises. The pairs end early at the end of
// the file or at a number line that holds no number (the count lied).
struct QwkControl {
  bool id_found = false;  // line 5 holds a comma
  std::string bbs_id;     // the text behind it, blanks around it removed (not cut)
  std::vector<QwkConference> conferences;
};
QwkControl ParseQwkControl(std::string_view text);

// True when `id` may name the conference map file "<id>.KST" in the home
// directory: 1 to 8 characters, a plain file name (no directory, no "." or
// "..", no control characters, no blank).
bool IsPlainBbsId(const std::string& id);

// The lines of a conference map file, "%u \"%s\"" each: the first word is
// the number, the rest (its quotes and trailing blanks removed) the name.
// Lines without a number are passed over.
std::vector<QwkConference> ParseQwkConfMap(std::string_view text);
// The text of a map file of these conferences.
std::string FormatQwkConfMap(const std::vector<QwkConference>& conferences);

// A message header block as read (texts without their trailing blanks).
struct QwkHeader {
  char status = ' ';
  int month = 0, day = 0, year = 0;  // year: two digits as stored
  int hour = 0, minute = 0;
  std::string to, from, subject;
  int64_t blocks = -1;  // the block count, header included; -1 when the field holds no number
  bool killed = false;  // 0xE2 at 122
  uint16_t conf = 0;
};
// Reads the header fields of one 128-byte block.
QwkHeader ParseQwkHeader(const uint8_t* block);

// The header in a message record that was just reset: the private bit
// ('*', '+') and the received bit ('+', '-', '`', '^', '#'), the deleted bit
// of a killed message, the three names, and the written time (a year below
// 80 is 20xx; a date or time out of range gives no written time).
void QwkHeaderToMsg(const QwkHeader& h, KMsg& msg);

// One message found by the walk.
struct QwkEntry {
  int64_t offset = 0;  // of its header block
  int64_t length = 0;  // its bytes, header included, as far as the file holds them
  uint16_t conf = 0;
  bool cut = false;  // its block count runs past the end of the file
};

// Walks the headers of a MESSAGES.DAT from block 1 on, reading one header
// block per message.
class QwkWalker {
 public:
  explicit QwkWalker(PacketInput& in) : in_(in) {}
  // The next message and its header: true. False at the end of the file
  // and at a header whose block count is no number of at least 1; then
  // damage() says why, and damage_at() where the bytes begin that no
  // message took (-1 when nothing is left but blank or NUL padding).
  bool next(QwkEntry& entry, QwkHeader& header);
  int64_t damage_at() const { return damage_at_; }
  const std::string& damage() const { return damage_; }
  // A message whose block count ran past the end took what was left; the
  // reason is kept here for the report (empty when none was cut).
  const std::string& cut_note() const { return cut_note_; }

 private:
  PacketInput& in_;
  int64_t at_ = kQwkBlock;
  bool done_ = false;
  int64_t damage_at_ = -1;
  std::string damage_;
  std::string cut_note_;
};

// The text of a message as a base stores it: its text blocks with every
// 0xE3 made a CR, the trailing blanks and NULs removed and any other NUL
// made a blank. False when it cannot be read, or when it is longer than
// kPacketTextMax (`text` is then empty).
bool ReadQwkText(PacketInput& in, const QwkEntry& entry, std::string& text);

// Every message of a MESSAGES.DAT in packet order, each with its header and
// text, handed to `sink` (the fuzz target's and the tests' view of a walk).
// Returns the walk's damage text ("" when it reached the end cleanly).
template <typename Sink>
std::string ReadQwkMessages(PacketInput& in, Sink&& sink) {
  QwkWalker walk(in);
  QwkEntry e;
  QwkHeader h;
  std::string text;
  while (walk.next(e, h)) {
    const bool whole = ReadQwkText(in, e, text);
    sink(e, h, whole ? text : std::string());
  }
  return walk.damage();
}
