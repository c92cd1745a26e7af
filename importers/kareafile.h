// kareafile: the area-file import object (global AFILE). Before each
// AREAFILE line the configuration compiler fills its settings slots; then
// dispatch runs the importer named by the line, which reads the other
// program's files and hands one AreaDef per area to AddArea.
//
// The configuration compiler sits below this subsystem: it fills the slots
// and calls dispatch without linking to it. dispatch therefore goes through
// the importer entry that install_importers() (importers/kareafile.cpp) sets
// and that start-up calls once.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/util/attr.h"
#include "foundation/util/ftn_addr.h"
#include "importers/echo_list.h"

class kareafile {
 public:
  // Runs the importer of hash on the rest of an AREAFILE line. Returns 1
  // when an importer took the line, 0 when none of that name exists.
  using Entry = int (*)(kareafile& self, uint16_t hash, char* rest);

  kareafile() = default;
  kareafile(const kareafile&) = delete;
  kareafile& operator=(const kareafile&) = delete;

  int dispatch(uint16_t hash, char* rest) { return entry_ ? entry_(*this, hash, rest) : 0; }

  // Makes dispatch reach the importers of this subsystem.
  void install_importers();
  // Makes dispatch reach `entry` instead (tests stand in for an importer).
  void set_entry(Entry entry) { entry_ = entry; }

  // Settings slots, filled by the configuration before each dispatch.
  int quiet = 1;
  int share_mode = 64;
  int fidomsgtype = 16;
  int hudson_userkind = 0;  // importers may change it; copied back
  int squish_user = 0;      // importers may change it; copied back
  ftn_addr primary_aka{};
  Attr net_attr{};
  Attr echo_attr{};
  Attr news_attr{};
  Attr email_attr{};
  Attr local_attr{};
  // The configuration's directory settings; importers fill those that are
  // empty.
  std::string* areapath = nullptr;
  std::string* adept_path = nullptr;
  std::string* jampath = nullptr;
  std::string* squish_path = nullptr;
  std::string* hudsonpath = nullptr;
  std::string* kestbasepath = nullptr;
  std::string* pcboardpath = nullptr;
  std::string* ezycom_msgpath = nullptr;
  std::string* ezycom_userpath = nullptr;
  std::string* lastread_name = nullptr;

  EchoListClass echo_list;

 private:
  Entry entry_ = nullptr;
};

// The import object of this run; null until start-up creates it.
inline kareafile* AFILE = nullptr;
