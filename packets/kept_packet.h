// The packet of what an import could not save. An import deletes a packet
// file only when every message of it was saved; the messages it could not
// save (no area for them, a failed save, a message too long to take) and
// the bytes it could not read as messages are first written, as they stand
// in the packet, into a packet of their own: a folder "unsaved.NNN" (the
// first number not in use) in the import folder, holding files of the
// packet's kind (CONTROL.DAT and MESSAGES.DAT of QWK, AREAS and message
// files of SOUP) that can be imported again once the set-up takes them.
// The next import of the folder itself never looks into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "packets/packet_input.h"

// A piece of a kept file: `bytes` as given, then `length` bytes of the
// source packet file from `offset`.
struct KeptPiece {
  std::string bytes;
  int64_t offset = 0;
  int64_t length = 0;
};

class KeptPacket {
 public:
  // `import_dir`: the import folder (a Linux path ending in '/').
  explicit KeptPacket(std::string import_dir) : import_dir_(std::move(import_dir)) {}
  KeptPacket(const KeptPacket&) = delete;
  KeptPacket& operator=(const KeptPacket&) = delete;

  // Writes the file `name` into the folder (made on the first call): the
  // pieces in order, copied from `source` where they name a range of it,
  // then synced. True when the whole file is on the disk; false (nothing
  // half-written is left under the name) when it is not.
  bool write(const std::string& name, PacketInput* source, const std::vector<KeptPiece>& pieces);

  // The folder's path; "" until a file was written.
  const std::string& folder() const { return folder_; }

 private:
  bool make_folder();

  std::string import_dir_;
  std::string folder_;
};
