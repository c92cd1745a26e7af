// Shared by the fuzz targets of the SOUP message file formats: a message
// file of hostile bytes is walked message by message in one format, and
// every message is turned into a message record (header lines, dates, ids,
// mailing lists) for an area without storage. Nothing may crash, read past
// the file or loop; the messages lie one behind the other, no control line
// of the record comes from a body line, and nothing stays allocated.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "foundation/util/mem_alloc.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "msgbase/kmb_area.h"
#include "packets/packet_input.h"
#include "packets/soup_import.h"
#include "packets/soup_reader.h"

namespace ktr_fuzz {

inline Area* soup_target() {
  static KestroCfg cfg;
  static SepArea driver;
  static Area* area = nullptr;
  if (area) return area;
  char tmpl[] = "/tmp/ktr_soup_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  static std::string dir = tmpl;
  std::atexit([] { std::filesystem::remove_all(dir); });
  ResetCfgDefaults(cfg, dir + "/");
  cfg.inet_gate.addr = ftn_addr{1, 2, 3, 0};
  cfg.mailing_lists.push_back(MailingListEntry{"KTR.LIST", "owner@example.net", ""});
  CFG = &cfg;
  driver.area_kind = AREA_NEWS;
  driver.strings = {"ALT.TEST", "", ""};
  driver.aka = ftn_addr{2, 250, 1, 0};
  area = new Area(&driver);
  AreaDefaultSettings(*area);
  AA = area;
  return area;
}

inline int run_soup_reader(const uint8_t* data, size_t size, char format) {
  Area* target = soup_target();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  MemoryInput in(bytes);
  SoupReader reader(in, format);
  SoupMessage m;
  int64_t next = 0;
  const int32_t live = mem_live_count();
  while (reader.next(m)) {
    if (m.offset != next || m.length < 0 || m.offset + m.length > in.size()) std::abort();
    if (m.text.size() > static_cast<size_t>(m.length) || m.text.size() > kPacketTextMax) std::abort();
    next = m.offset + m.length;
    ReaderMsg msg;
    ConvertSoupMessage(m.text, msg, *target, "ALT.TEST", (size & 1) != 0);
    // A control line of ours begins with ^A; the body's lines never do.
    for (const Line* l = msg.line_list; l; l = l->next)
      if (!(l->type & line_type::LINE_KLUD) && l->txt && l->txt[0] == '\x01') std::abort();
    ResetMsg(msg);
  }
  if (reader.damage_at() > in.size()) std::abort();
  if (mem_live_count() != live) std::abort();
  return 0;
}

}  // namespace ktr_fuzz
