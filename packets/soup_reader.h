// Readers of the files of a SOUP packet: the AREAS list of an unpacked
// packet, its message files in the three formats the import takes, and
// the REPLIES list of a reply packet. They hand back what they read and
// never touch a message base; every length and count they read is held to
// the bytes the file holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packets/packet_input.h"

// One line of AREAS: the file prefix, the area name and the kind, split at
// tabs (further fields are ignored).
struct SoupArea {
  std::string prefix;
  std::string name;
  std::string kind;
  size_t fields = 0;  // fields the line holds; fewer than 3: the line is no area
  std::string line;   // as it stands, without its line end
};
// The lines of AREAS (LF or CR LF ended); empty lines are passed over.
std::vector<SoupArea> ParseSoupAreas(std::string_view text);

// True when `prefix` may name the message and index files in the import
// folder: a bare file name (no directory, no "." or "..", no control
// characters).
bool IsPlainSoupPrefix(const std::string& prefix);

// What a kind says: its format ('b', 'B', 'u', 'm'), whether the import
// takes it, and mail or news ('b' and 'm' mail, 'B' news, 'u' mail when the
// third character is 'm').
struct SoupKind {
  char format = 0;
  bool imported = false;
  bool mail = false;
  bool has_index = false;  // a second character: an index file lies beside
};
SoupKind ParseSoupKind(const std::string& kind);

// One message of a message file.
struct SoupMessage {
  int64_t offset = 0;     // where its bytes begin in the file, framing included
  int64_t length = 0;     // its bytes in the file, framing included
  std::string text;       // the message (header, empty line, body), LF ended
  bool cut = false;       // its length ran past the end of the file: the rest was taken
  bool too_long = false;  // longer than kPacketTextMax: `text` is empty
};

// Walks a message file of format 'b', 'B' (a 4-byte big-endian length before
// each message), 'u' (a line "#! rnews <count>" before each) or 'm' (a
// mailbox: a message begins with a line that begins with "From ").
class SoupReader {
 public:
  SoupReader(PacketInput& in, char format) : in_(in), cursor_(in), format_(format) {}
  // The next message: true. False at the end of the file, and where the
  // file holds no further message it can read: damage() then says why and
  // damage_at() where the bytes begin that no message took (-1 when the
  // walk reached the end cleanly).
  bool next(SoupMessage& m);
  int64_t damage_at() const { return damage_at_; }
  const std::string& damage() const { return damage_; }

 private:
  bool next_binary(SoupMessage& m);
  bool next_rnews(SoupMessage& m);
  bool next_mailbox(SoupMessage& m);
  bool stop(int64_t at, const std::string& why);
  // Takes `n` bytes at the cursor as the text of `m` (fewer when the file
  // ends first: then `m.cut`), or passes them over when too long.
  bool take(SoupMessage& m, int64_t n);

  PacketInput& in_;
  InputCursor cursor_;
  char format_;
  bool done_ = false;
  int64_t damage_at_ = -1;
  std::string damage_;
  std::string pending_;  // mailbox: the "From " line that begins the next message
  bool pending_valid_ = false;
  bool pending_lf_ = false;  // an LF ended that line
  int64_t pending_at_ = 0;
};

// What REPLIES lists already: a line whose first field (up to a tab or the
// line end) is "KESTMAIL" or "KESTNEWS", ignoring case.
struct SoupReplies {
  bool mail = false;
  bool news = false;
};
SoupReplies ParseSoupReplies(std::string_view text);
