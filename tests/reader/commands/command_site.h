// The reader commands' test site: the scanning site's configuration, JAM
// and *.MSG areas with messages saved through the drivers, one area
// entered as the reader enters it (opened, its settings resolved, the
// reader's views open, the current message loaded), and pictures of the
// screen taken by a hot key while a command waits for keys.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/command_codes.h"
#include "config/key_names.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "reader/msg_body_view.h"
#include "reader/msg_header_view.h"
#include "reader/reader_loop.h"
#include "reader/reader_state.h"
#include "tests/reader/scanning/scan_site.h"

namespace ktr_test {

inline constexpr kkey kSnapKey = 0x6800;
inline std::vector<std::vector<std::string>>& snaps() {
  static std::vector<std::vector<std::string>> s;
  return s;
}
inline void take_snap() {
  std::vector<std::string> rows;
  for (int r = 0; r < kvid.screen_rows; ++r) {
    std::string s;
    for (int c = 0; c < kvid.screen_cols; ++c) s += static_cast<char>(vid_get_cell(r, c) & 0xFF);
    rows.push_back(s);
  }
  snaps().push_back(rows);
}
inline bool snap_shows(size_t i, const std::string& text) {
  if (i >= snaps().size()) return false;
  for (const std::string& row : snaps()[i])
    if (row.find(text) != std::string::npos) return true;
  return false;
}

// A message to save.
struct SiteMessage {
  std::string from = "Some Sender", to = "All", subject = "Subject", text = "Text\r";
  ftn_addr orig{2, 250, 2, 0};
  ftn_addr dest{};
  uint32_t attr = 0;
  uint32_t reply_to = 0;
  std::vector<uint32_t> replies;
  uint32_t reply_next = 0;
};

class CommandSite : public ScanSite {
 protected:
  void SetUp() override {
    ScanSite::SetUp();
    snaps().clear();
    kbd_set_hotkey(kSnapKey, take_snap, 0);
    reader_flags.redisplay = 0;
    reader_flags.body_top = 0;
    reader_flags.last_cmd = 0;
  }
  void TearDown() override {
    leave();
    kbd_set_hotkey(kSnapKey, nullptr, 0);
    ScanSite::TearDown();
  }

  // Saves `messages` into the area through its driver; their numbers.
  std::vector<uint32_t> save(const char* echoid, const std::vector<SiteMessage>& messages) {
    Area& a = area(echoid);
    a.driver->msgno_list = &a.msgnos;
    a.driver->pm_list = &a.pm;
    a.driver->open();
    std::vector<uint32_t> numbers;
    for (const SiteMessage& s : messages) {
      KMsg m{};
      std::snprintf(m.from_name, sizeof m.from_name, "%s", s.from.c_str());
      std::snprintf(m.to_name, sizeof m.to_name, "%s", s.to.c_str());
      std::snprintf(m.subject, sizeof m.subject, "%s", s.subject.c_str());
      m.orig = m.orig_stored = s.orig;
      m.dest = m.dest_stored = s.dest;
      m.attr.word[0] = s.attr;
      m.reply_to = s.reply_to;
      for (size_t i = 0; i < s.replies.size() && i < 30; ++i) m.replies[i] = s.replies[i];
      m.reply_next = s.reply_next;
      m.written = m.arrived = 1700000000;
      m.text = kmsg_alloc_text(s.text.size() + 1);
      std::memcpy(m.text, s.text.data(), s.text.size());
      const int ok = a.driver->save_msg(KMSG_NEW, &m);
      numbers.push_back(ok ? m.msgno : 0);
      kmsg_reset(m);
    }
    a.driver->close();
    return numbers;
  }

  // Enters the area as the reader does and shows message `position`.
  void enter(const char* echoid, uint32_t position = 1) {
    const int i = AREAS.find_echoid(echoid);
    ASSERT_GE(i, 0) << echoid;
    AREAS.set_current(static_cast<uint32_t>(i));
    reader_area_id = current_area_id;
    AreaOpen(*AA);
    AreaResolveSettings(*AA, RESOLVE_PLAIN);
    entered_ = true;
    if (!views_open_) {
      OpenReaderViews();
      views_open_ = true;
    }
    reader_msg = &msg;
    show(position);
  }
  // Loads and paints the message at `position` as the reader loop does.
  void show(uint32_t position) {
    AA->driver->lastread_index = position;
    LoadMessage(msg, DisplayWidth());
    header_view.set_msg(AA, &msg);
    header_view.paint();
    body_view.set_msg(AA, &msg, reader_flags.body_top);
    body_view.paint();
  }
  void leave() {
    if (views_open_) CloseReaderViews();
    views_open_ = false;
    if (entered_ && AA && AA->driver->refcount > 0) AreaClose(*AA);
    entered_ = false;
    ResetMsg(msg);
    reader_msg = nullptr;
  }
  static void keys(const std::vector<kkey>& k) {
    for (kkey key : k) kbd_stuff(key);
  }
  static std::vector<kkey> typed(const std::string& s) {
    std::vector<kkey> k;
    for (char c : s) k.push_back(static_cast<kkey>(static_cast<unsigned char>(c)));
    return k;
  }

  ReaderMsg msg;

 private:
  bool entered_ = false;
  bool views_open_ = false;
};

}  // namespace ktr_test
