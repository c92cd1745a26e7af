#include "foundation/util/msg_lines.h"

#include <cstring>

using namespace msg_lines;

int32_t line_table_split(line_table& table, char* text, size_t length) {
  if (text == nullptr) return table.count();
  size_t i = 0;
  for (;;) {
    while (i < length && (text[i] == '\0' || text[i] == '\n' ||
                          (table.mode == '\n' && static_cast<unsigned char>(text[i]) == 0x8D)))
      ++i;
    if (i >= length) break;
    const size_t start = i;
    while (i < length && text[i] != '\r') ++i;
    text[i] = '\0';
    table.entries.push_back({text + start, static_cast<int32_t>(i - start), LINE_TEXT});
    ++i;
  }
  return table.count();
}

namespace {

bool begins(const line_entry& e, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return static_cast<size_t>(e.length) >= n && std::memcmp(e.text, prefix, n) == 0;
}

bool is_tear_line(const line_entry& e) {
  return (e.length == 3 && std::memcmp(e.text, "---", 3) == 0) || begins(e, "--- ");
}

struct Kludge {
  const char* name;  // after the ^A
  int32_t line_class;
};

constexpr Kludge kKludges[] = {
    {"INTL ", LINE_INTL},       {"FMPT ", LINE_FMPT},         {"TOPT ", LINE_TOPT},
    {"MSGID: ", LINE_MSGID},    {"REPLY: ", LINE_REPLY},      {"PID: ", LINE_PID},
    {"SEEN-BY: ", LINE_KLUDGE_SEENBY}, {"PATH: ", LINE_PATH}, {"CHARSET: ", LINE_CHARSET},
    {"CHRS: ", LINE_CHRS},      {"VIA: ", LINE_VIA},          {"FLAGS ", LINE_FLAGS},
};

int32_t kludge_class(const line_entry& e) {
  line_entry rest{e.text + 1, e.length - 1, 0};
  for (const Kludge& k : kKludges)
    if (begins(rest, k.name)) return k.line_class;
  return LINE_KLUDGE;
}

}  // namespace

int32_t line_table_classify(line_table& table) {
  int64_t visible = 0;
  bool tear_seen = false;
  bool origin_seen = false;
  // From the bottom up: the structure lines of echomail are recognised only
  // in their place below the body (the last tear line, the origin below it,
  // SEEN-BY below that), so a quoted tear or origin line stays text.
  for (auto it = table.entries.rbegin(); it != table.entries.rend(); ++it) {
    line_entry& e = *it;
    int32_t c = LINE_TEXT;
    if (!tear_seen && is_tear_line(e)) {
      c = LINE_TEAR;
      tear_seen = true;
    } else if (begins(e, "AREA:")) {
      c = LINE_AREA;
    } else if (!tear_seen && !origin_seen && begins(e, " * Origin: ")) {
      c = LINE_ORIGIN;
      origin_seen = true;
    } else if (!tear_seen && !origin_seen && begins(e, "SEEN-BY: ")) {
      c = LINE_SEENBY;
    } else if (e.length > 0 && e.text[0] == '\x01') {
      c = kludge_class(e);
    }
    e.line_class = c;
    if (c < LINE_KLUDGE_START) visible += e.length + 1;
  }
  // From the top down: only the first line that is not a control line can be
  // the AREA: line of an echomail text.
  bool body_started = false;
  for (line_entry& e : table.entries) {
    if (e.line_class == LINE_AREA) {
      if (body_started) e.line_class = LINE_TEXT;
      body_started = true;
    } else if (e.line_class == LINE_TEXT) {
      body_started = true;
    }
  }
  return static_cast<int32_t>(visible);
}
