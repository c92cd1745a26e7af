// The area record of RA-ECHO's AREAS.RAE and of XMail's AREAS.XM: RA-ECHO
// wrote it in 260 or in 400 bytes, XMail in 400, all with the same fields at
// the same offsets (counted texts, one length byte and the characters):
// tag, description, kind byte, a byte each program reads its own way, the
// path, the origin line and the area's address.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/util/ftn_addr.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"

struct AreaDef;

struct EchoAreaRecord {
  std::string tag, desc, path, origin;
  uint8_t kind = 0;     // byte 102
  uint8_t base = 0;     // byte 103: RA-ECHO's *.MSG byte, XMail's format
  ftn_addr addr{};
  bool whole = false;   // every text within its field

  // Decodes the record; `whole` false when a length byte runs past its
  // field (the texts are then empty).
  static EchoAreaRecord decode(const ForeignRecord& rec);
  // True when every length byte of the record stays inside its field: of
  // two record sizes that both divide a file, the one whose records pass is
  // the file's.
  static bool lengths_fit(const ForeignRecord& rec);

  // The area's kind by the kind byte: 1 net, 2 local, any other echo.
  uint32_t area_kind() const;
  // Gives the definition the record's description, echo id (the tag),
  // origin line and address.
  void fill(AreaDef& def) const;

  // Reads the file's records of `size` bytes and hands each that has a tag
  // to take(record, n), n its number from 1 among all records. A record
  // with a text past its field is reported once and passed over; one the
  // file cuts short ends the reading (reported).
  template <class Take>
  static void read_all(const ImportRun& run, kfile& f, const std::string& path, size_t size, Take take) {
    ForeignRecord rec(size);
    run.read_records(f, path, rec, "area", [&](const ForeignRecord& r, size_t n) {
      const EchoAreaRecord a = decode(r);
      if (!a.whole)
        run.pass_over_cut(path, "area record", n);
      else if (!a.tag.empty())
        take(a, n);
      return true;
    });
  }
};
