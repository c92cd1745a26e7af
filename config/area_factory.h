// The area factory: one driver object per configured area, by the area's
// message-base type.
#pragma once

#include <cstdint>
#include <memory>

#include "msgbase/kmb_area.h"

// The driver object for a message-base type bit (MT_*). Formats whose driver
// is not part of the program yet get a driver that refuses to open with the
// plain report "this message-base format is not available yet". Never null.
std::unique_ptr<kmb_area> MakeAreaDriver(uint32_t msgbase_type);

// The same driver object made in memory that `room(size, alignment)` gives
// (a block the caller owns, which must outlive it); destroy it with its
// destructor alone (kmb_area's is virtual), never with delete.
kmb_area* MakeAreaDriverAt(uint32_t msgbase_type, void* (*room)(void* owner, size_t size, size_t alignment),
                           void* owner);

// The text with which an area of a missing format refuses to open.
inline constexpr const char* kFormatNotAvailable = "this message-base format is not available yet";

// A driver of a format that is not available: every open reports that on
// the status line and leaves the area empty; nothing is ever read or
// written.
class UnavailableArea : public kmb_area {
 public:
  void open() override;
  void close() override;
  void suspend() override {}
  void resume() override {}
  void lock() override {}
  void unlock() override {}
  void scan() override;
  void scan_area() override;
  void scan_area_pm() override { scan_area(); }
  int load_hdr(KMsg*) override { return 0; }
  int load_msg(KMsg*) override { return 0; }
  int save_hdr(int, KMsg*) override { return 0; }
  int save_msg(int, KMsg*) override { return 0; }
  int del_msg(KMsg*) override { return 0; }
  void new_msgno(KMsg*) override {}
  char* user_lookup(char*) override { return nullptr; }
  int renumber() override { return 0; }
  Line* make_dump_msg(Line**, KMsg*) override { return nullptr; }
  // How often an open was refused.
  int refused_opens = 0;
};
