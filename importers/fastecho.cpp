// FastEcho: FASTECHO.CFG of system-file revisions 4, 5 and 6: the
// configuration block, the extension blocks (the address table, and in
// revision 6 the origin lines), the node records and the area records.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kConfigBlock = 4644;
constexpr size_t kBuiltinAddresses = 11;
constexpr size_t kAddressEntry = 42;
constexpr size_t kOriginEntry = 62;
constexpr size_t kOriginLine = 56;  // the eight lines of revisions 4 and 5

// What differs between the revisions.
struct Revision {
  unsigned number;
  // Revision 6 stores the node record size in the file, so its entry in the table is 0.
  size_t node_record;  // 0: the size stored at 4638
  size_t area_record;
  size_t tag_width, path, desc, desc_width;
};

// The last fields adjoin in all three revisions: the 56-byte path ends where the description
// starts, and that ends with the record. In revision 5, 66 + 56 = 122 and 122 + 42 = 164.
constexpr Revision kRev4{4, 282, 160, 41, 58, 114, 46};
constexpr Revision kRev5{5, 306, 164, 41, 66, 122, 42};
constexpr Revision kRev6{6, 0, 190, 52, 82, 138, 52};

// One area record's fields.
struct FeArea {
  unsigned kind, storage, origin, group, address;
  uint16_t board;
};

// Brings both packings into one form, so that the code after it needs the revision only for the
// text offsets.
FeArea decode_area(const Revision& rev, const ForeignRecord& rec) {
  FeArea a;
  if (rev.number == 6) {
    const uint32_t word = rec.u32(60);
    a.address = ForeignRecord::bits(word, 0, 8);
    a.group = ForeignRecord::bits(word, 8, 8);
    a.storage = ForeignRecord::bits(rec.u8(62), 0, 4);
    a.kind = ForeignRecord::bits(rec.u8(62), 4, 4);
    a.origin = ForeignRecord::bits(rec.u8(63), 0, 5);
    a.board = rec.u16(52);
  } else {
    const uint32_t word = rec.u32(46);
    // Three bits give 0 to 7, one number for each of the eight origin lines of these revisions.
    a.origin = ForeignRecord::bits(word, 0, 3);
    a.group = ForeignRecord::bits(word, 3, 5);
    a.storage = ForeignRecord::bits(word, 8, 3);
    a.address = ForeignRecord::bits(word, 12, 4);
    a.kind = rec.u8(41);
    a.board = rec.u16(42);
  }
  return a;
}

// Reads everything behind the configuration block. `read` is the entry point, and its order
// matters: the tables are sized first, the extension blocks then fill them, and only after that
// are areas built, since these look up addresses and origins by index. The file, path and revision
// are held by reference and must outlive the reader.
class FastEchoReader {
 public:
  FastEchoReader(ImportRun& run, kfile& f, const std::string& path, const Revision& rev)
      : run_(run), f_(f), path_(path), rev_(rev) {}

  void read(const ForeignRecord& config) {
    run_.fill_base_path(run_.af.hudsonpath, config.terminated(68, 260));
    make_tables(config);
    // Taken as 64 bits, so that a huge stored size can't wrap around in the sums and pass the
    // comparisons with the file size.
    const uint64_t total = config.u32(4640);
    if (!walk_blocks(total)) return;
    const uint64_t node_size = rev_.node_record ? rev_.node_record : config.u16(4638);
    // The area records follow the node records, which are skipped, not read. With no extension
    // blocks and two nodes in revision 5 they start at 4644 + 0 + 2 * 306 = 5256.
    const uint64_t areas_at = kConfigBlock + total + config.u16(6) * node_size;
    // Must come after walk_blocks, as a block may replace address 0, and in revision 6 the
    // addresses come from nowhere else. It comes before the check below, so the netmail area is
    // added even if the area records can't be reached.
    add_netmail(config);
    if (config.text_cut())
      run_.damaged(path_, "a text of the configuration block is longer than its field; it was cut");
    if (areas_at > static_cast<uint64_t>(file_size_)) {
      run_.damaged(path_, "the %u node records run past the end of the file; no area record is read", config.u16(6));
      return;
    }
    f_.fseek(static_cast<int64_t>(areas_at), SEEK_SET);
    read_areas(config.u16(8));
  }

 private:
  void make_tables(const ForeignRecord& config) {
    const size_t count = config.u16(3250);
    if (rev_.number == 6) {
      // In revision 6 both tables start out empty but at full size; entries that no block supplies
      // stay empty.
      addresses_.assign(count, ftn_addr{});
      origins_.assign(config.u8(3817), std::string());
    } else {
      // The eleven entries of the block are copied in whatever the count
      // says, so the table holds at least those.
      addresses_.assign(std::max(count, kBuiltinAddresses), ftn_addr{});
      for (size_t i = 0; i < kBuiltinAddresses; ++i) addresses_[i] = config.addr(2134 + kAddressEntry * i);
      for (size_t i = 0; i < 8; ++i) origins_.push_back(config.terminated(348 + kOriginLine * i, kOriginLine));
    }
  }

  // Walks the extension blocks that follow the configuration block; false
  // when the file ends inside them (reported).
  bool walk_blocks(uint64_t total) {
    file_size_ = f_.filelength();
    if (kConfigBlock + total > static_cast<uint64_t>(file_size_)) {
      run_.damaged(path_, "its extension blocks (%llu bytes) run past the end of the file; no area is read",
                   static_cast<unsigned long long>(total));
      return false;
    }
    uint64_t consumed = 0;
    ForeignRecord head(6);
    while (consumed < total) {
      const int64_t at = static_cast<int64_t>(kConfigBlock + consumed);
      f_.fseek(at, SEEK_SET);
      head.read(f_);
      const uint16_t type = head.u16(0);
      const uint64_t size = head.u32(2);
      // Besides a block that is too long, this catches fewer than six bytes left for a header.
      // What earlier blocks put into the tables is kept, and the caller goes on, because the place
      // of the area records depends on `total` and not on this walk.
      if (!head.whole() || consumed + 6 + size > total) {
        run_.damaged(path_, "the extension block at byte %lld runs past the blocks' total of %llu bytes; the blocks "
                            "from there on are passed over",
                     static_cast<long long>(at), static_cast<unsigned long long>(total));
        break;
      }
      // The block's first entry is address 0 again, so in revisions 4 and 5 it overwrites the
      // eleven built-in addresses from the start.
      if (type == 7) read_table(size, kAddressEntry, [this](const ForeignRecord& e, size_t i) {
        if (i < addresses_.size()) addresses_[i] = e.addr(0);
      }, addresses_.size());
      if (type == 8 && rev_.number == 6) read_table(size, kOriginEntry, [this](const ForeignRecord& e, size_t i) {
        if (i < origins_.size()) origins_[i] = e.terminated(0, kOriginEntry);
      }, origins_.size());
      // The next header is found from this sum and not from where read_table stopped, so unread
      // bytes do no harm. A block of 100 bytes holds two 42-byte addresses; the other 16 bytes are
      // skipped.
      consumed += 6 + size;
    }
    f_.fseek(static_cast<int64_t>(kConfigBlock + total), SEEK_SET);
    return true;
  }

  // Reads the entries of a block of `size` bytes into a table of `room`
  // entries: what fits.
  template <class Store>
  void read_table(uint64_t size, size_t width, Store store, size_t room) {
    const uint64_t n = std::min<uint64_t>(size / width, room);
    ForeignRecord entry(width);
    for (size_t i = 0; i < n; ++i) {
      // The entries follow the block header directly, and the file already stands there after the
      // header was read.
      entry.read(f_);
      store(entry, i);
    }
  }

  void add_netmail(const ForeignRecord& config) {
    AreaDef def = run_.new_area(AREA_NET);
    def.msgbase_type = static_cast<uint32_t>(run_.af.fidomsgtype);
    def.aka = address(0);
    def.set_path(ImportRun::area_path(config.terminated(12, 56)).c_str());
    def.set_desc("FastEcho Netmail Area");
    def.set_echoid("NETMAIL");
    run_.add(def);
  }

  // Expects the file to stand at the first area record. Each record is read in full before it is
  // judged, so one passed over doesn't shift those after it.
  void read_areas(unsigned count) {
    ForeignRecord rec(rev_.area_record);
    for (unsigned n = 1; n <= count; ++n) {
      const size_t got = rec.read(f_);
      if (!rec.whole()) {
        run_.damaged(path_, "the file ends in area record %u of %u (%zu of %zu bytes); the records before it are read",
                     n, count, got, rev_.area_record);
        return;
      }
      const FeArea a = decode_area(rev_, rec);
      // The limit on `storage` also keeps the index into kFormat in add_area within its four
      // entries, as the packed field can hold up to 7, or 15 in revision 6.
      if (a.board == 0x8000 || a.storage > 3 || a.kind > 4) continue;
      add_area(rec, a);
      if (rec.text_cut()) run_.damaged(path_, "area record %u holds a text longer than its field; it was cut", n);
    }
  }

  void add_area(const ForeignRecord& rec, const FeArea& a) {
    const uint32_t kind = a.kind == 1 ? AREA_NET : a.kind == 2 ? AREA_LOCAL : AREA_ECHO;
    AreaDef def = run_.new_area(kind);
    def.aka = address(a.address);
    // Indexed by `storage`. The 0 at index 1 is a placeholder that is not used: that storage takes
    // the configured *.MSG type instead.
    static const uint32_t kFormat[] = {MT_HUDSON, 0, MT_SQUISH, MT_JAM};
    def.msgbase_type = a.storage == 1 ? static_cast<uint32_t>(run_.af.fidomsgtype) : kFormat[a.storage];
    // Hudson areas are known by their board number; the other formats need the path.
    if (a.storage == 0)
      def.board = a.board;
    else
      def.set_path(ImportRun::area_path(rec.terminated(rev_.path, 56)).c_str());
    def.set_desc(rec.terminated(rev_.desc, rev_.desc_width).c_str());
    def.set_echoid_always(rec.terminated(0, rev_.tag_width).c_str());
    // An origin number past the table gives an empty origin line, in the way address() gives an
    // empty address.
    def.set_origin(a.origin < origins_.size() ? origins_[a.origin].c_str() : "");
    // Groups become letters counted from 'A': group 0 is 'A', group 2 is 'C'.
    def.group = 'A' + a.group;
    run_.add(def);
  }

  ftn_addr address(size_t n) const { return n < addresses_.size() ? addresses_[n] : ftn_addr{}; }

  ImportRun& run_;
  kfile& f_;
  const std::string& path_;
  const Revision& rev_;
  std::vector<ftn_addr> addresses_;
  std::vector<std::string> origins_;
  int64_t file_size_ = 0;
};

}  // namespace

void kareafile::read_fastecho(char* text) {
  ImportRun run(*this, "FastEcho", text);
  const std::string path = ImportRun::join(run.directory({"FASTECHO"}), "FASTECHO.CFG");
  kfile f;
  // A buffered stream: the records are small and many.
  if (!run.open(f, path, "rb")) return;
  ForeignRecord config(kConfigBlock);
  config.read(f);
  if (config.filled() < 2) {
    run.damaged(path, "the file holds no revision number");
    return;
  }
  // The revision is judged before the block's length, so a short file of an unsupported revision
  // is reported as unsupported and not as damaged.
  const unsigned number = config.u16(0);
  const Revision* rev = number == 4 ? &kRev4 : number == 5 ? &kRev5 : number == 6 ? &kRev6 : nullptr;
  if (!rev) {
    run.say("* Error: FastEcho system file revision level %u is not supported - skipping.\n", number);
    return;
  }
  if (!config.whole()) {
    run.damaged(path, "the file ends at byte %zu, inside its configuration block (%zu bytes); nothing of it is used",
                config.filled(), kConfigBlock);
    return;
  }
  FastEchoReader reader(run, f, path, *rev);
  reader.read(config);
}
