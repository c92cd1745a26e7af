/*
 * Splits the lists of a SOUP packet into fields and walks its message files one message at a time.
 * SoupReader::next() hands over to the routine for the file's format, and each of them notes where
 * the message begins, framing included, before it takes the text. The walk ends through stop() or
 * after a cut message, and done_ then makes each further call return false. Offsets and lengths
 * cover the framing so that a caller can copy a message's bytes out of the file unchanged.
 */
#include "packets/soup_reader.h"

#include <algorithm>

#include "config/keyword_args.h"
#include "packets/packet_files.h"

namespace {

// Lines longer than this are read in pieces; only a piece that begins a
// line can begin a message.
constexpr size_t kLineMax = 16383;

bool begins(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::vector<SoupArea> ParseSoupAreas(std::string_view text) {
  std::vector<SoupArea> out;
  for (const std::string& line : packet_lines(text)) {
    if (line.empty()) continue;
    SoupArea a;
    a.line = line;
    std::vector<std::string> f;
    size_t at = 0;
    // Each tab ends a field, even an empty one: "a\tb\t" counts three fields with an empty kind.
    // Short lines are returned too; the caller has to check `fields`.
    for (;;) {
      const size_t tab = line.find('\t', at);
      f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    a.fields = f.size();
    if (f.size() > 0) a.prefix = f[0];
    if (f.size() > 1) a.name = f[1];
    if (f.size() > 2) a.kind = f[2];
    out.push_back(std::move(a));
  }
  return out;
}

// Separators of both styles and the colon are refused on every platform, so "..\x" and "c:x" fail
// while "a.b" passes.
bool IsPlainSoupPrefix(const std::string& prefix) {
  if (prefix.empty() || prefix == "." || prefix == "..") return false;
  for (unsigned char c : prefix)
    if (c < ' ' || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

SoupKind ParseSoupKind(const std::string& kind) {
  SoupKind k;
  if (kind.empty()) return k;
  k.format = kind[0];
  k.imported = k.format == 'b' || k.format == 'B' || k.format == 'u' || k.format == 'm';
  // "bn" is mail with an index, "un" is news, and "unm" is mail because of its third character.
  k.mail = k.format == 'b' || k.format == 'm' || (k.format == 'u' && kind.size() > 2 && kind[2] == 'm');
  k.has_index = kind.size() > 1;
  return k;
}

bool SoupReader::stop(int64_t at, const std::string& why) {
  done_ = true;
  // Bytes that are mere padding end the walk without damage. The result is false in either case,
  // so callers can return it directly.
  if (!IsPaddingFrom(in_, at)) {
    damage_at_ = at;
    damage_ = why;
  }
  return false;
}

// m.offset must be set before the call, since the length is measured from it: a binary message at
// 100 with 50 bytes of text ends at 154 and has length 54.
bool SoupReader::take(SoupMessage& m, int64_t n) {
  const int64_t avail = cursor_.left();
  const int64_t k = std::min(n, avail);
  m.cut = n > avail;
  // The limit is held against the bytes really there, not the announced count, so a huge count
  // near the end of the file is a cut message, not one too long.
  if (k > static_cast<int64_t>(kPacketTextMax)) {
    m.too_long = true;
    cursor_.skip(k);
  } else if (cursor_.read(k, m.text) != k) {
    return stop(m.offset, "cannot be read");
  }
  m.length = cursor_.position() - m.offset;
  if (m.cut) done_ = true;
  return true;
}

bool SoupReader::next_binary(SoupMessage& m) {
  const int64_t at = cursor_.position();
  if (cursor_.left() == 0) return stop(at, "");
  if (cursor_.left() < 4)
    return stop(at, std::to_string(cursor_.left()) + " bytes are left after the last message");
  std::string len;
  if (cursor_.read(4, len) != 4) return stop(at, "cannot be read");
  // The bytes 00 00 01 02 give 258. The cast to uint8_t keeps a byte from 0x80 up from being
  // extended with its sign.
  const uint32_t n = (static_cast<uint32_t>(static_cast<uint8_t>(len[0])) << 24) |
                     (static_cast<uint32_t>(static_cast<uint8_t>(len[1])) << 16) |
                     (static_cast<uint32_t>(static_cast<uint8_t>(len[2])) << 8) |
                     static_cast<uint32_t>(static_cast<uint8_t>(len[3]));
  m.offset = at;
  return take(m, static_cast<int64_t>(n));
}

bool SoupReader::next_rnews(SoupMessage& m) {
  const int64_t at = cursor_.position();
  if (cursor_.left() == 0) return stop(at, "");
  std::string line;
  bool ended = false;
  if (!cursor_.line(line, kLineMax, &ended) || !ended || !begins(line, "#! rnews "))
    return stop(at, "no \"#! rnews\" line where a message should begin");
  const std::string count = line.substr(9);
  int64_t n = 0;
  bool digits = !count.empty();
  for (char c : count) {
    // The bound is tested before each digit is added, so n stays far below the 64-bit limit
    // however many digits follow.
    if (c < '0' || c > '9' || n > (int64_t{1} << 40)) {
      digits = false;
      break;
    }
    n = n * 10 + (c - '0');
  }
  if (!digits) return stop(at, "the count of \"" + line + "\" is no number");
  m.offset = at;
  return take(m, n);
}

bool SoupReader::next_mailbox(SoupMessage& m) {
  // A pending "From " line can be the last thing in the file and is then a message by itself.
  if (cursor_.left() == 0 && !pending_valid_) return stop(cursor_.position(), "");
  m.offset = pending_valid_ ? pending_at_ : cursor_.position();
  bool at_start = true;
  if (pending_valid_) {
    m.text = pending_;
    if (pending_lf_) m.text += '\n';
    pending_valid_ = false;
  }
  bool any = !m.text.empty();
  std::string piece;
  for (;;) {
    const int64_t piece_at = cursor_.position();
    bool ended = false;
    if (!cursor_.line(piece, kLineMax, &ended)) break;
    // The line belongs to the next message and is already read, so it is set aside with its place.
    // `any` keeps the first line of the file from ending a message that has not begun.
    if (at_start && any && begins(piece, "From ") && ended) {
      pending_ = piece;
      pending_valid_ = true;
      pending_at_ = piece_at;
      pending_lf_ = cursor_.position() > piece_at + static_cast<int64_t>(piece.size());
      break;
    }
    any = true;
    // An overlong message is still walked to its end, without collecting text, so that its length
    // is right and the next one is found.
    if (!m.too_long) {
      m.text += piece;
      // An LF was passed over behind the piece (the last line may lack one).
      if (cursor_.position() > piece_at + static_cast<int64_t>(piece.size())) m.text += '\n';
      if (m.text.size() > kPacketTextMax) {
        m.too_long = true;
        m.text.clear();
      }
    }
    at_start = ended;
  }
  // The cursor stands behind the pending line, so the message ends where that line begins.
  m.length = (pending_valid_ ? pending_at_ : cursor_.position()) - m.offset;
  if (!any) return stop(cursor_.position(), "");
  return true;
}

bool SoupReader::next(SoupMessage& m) {
  // Clears what the message before left, such as `cut`, `too_long` and its text.
  m = SoupMessage{};
  if (done_) return false;
  switch (format_) {
    case 'b':
    case 'B':
      return next_binary(m);
    case 'u':
      return next_rnews(m);
    case 'm':
      return next_mailbox(m);
    default:
      return stop(0, "the kind is none the import reads");
  }
}

SoupReplies ParseSoupReplies(std::string_view text) {
  SoupReplies r;
  for (const std::string& line : packet_lines(text)) {
    // Without a tab find() gives npos, and the whole line is compared.
    const std::string first = line.substr(0, line.find('\t'));
    if (CfgEqualNoCase(first.c_str(), "KESTMAIL")) r.mail = true;
    if (CfgEqualNoCase(first.c_str(), "KESTNEWS")) r.news = true;
  }
  return r;
}
