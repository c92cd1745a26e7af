// Saving a KMsg into an AdeptXBBS area. Nothing holds the area locked, so
// each save locks exactly the regions it writes: the header record, the
// text and the index record. All three are locked before the first write,
// so a region another program holds stops the save with nothing written;
// the number of a new message and the place of an appended text are read
// again under their locks.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/xbbs/xbbs_area.h"
#include "platform/file.h"

// The regions a save holds, given back in any way out.
struct XbbsArea::Held {
  struct Region {
    BaseFile* file;
    uint64_t offset, length;
  };
  std::vector<Region> regions;

  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { release(); }
  void drop_last() {
    FuncTrackScope track("XbbsUnlockFile");
    const Region r = regions.back();
    r.file->unlock(r.offset, r.length);
    regions.pop_back();
  }
  void release() {
    while (!regions.empty()) drop_last();
  }
};

namespace {

const char kLockText[] = "! An AdeptXBBS msgbase file could not be locked.";

// Offsets of these files are 32-bit fields.
constexpr uint64_t kMaxFile = 0xFFFFFFFFull;

std::string cut(const char* text, size_t n) { return std::string(text, strnlen(text, n)); }

// Cuts `f` back to `length` when it grew past it.
void cut_back(BaseFile& f, uint64_t length) {
  f.refresh();
  // The write error is reported; giving back is best effort.
  if (f.size() > length) (void)platform::truncate_file(f.fd(), int64_t(length));
  f.refresh();
}

}  // namespace

void XbbsArea::refuse(const std::string& why) {
  kmb_log("! A message was not saved in the AdeptXBBS msgbase " + base_path() + ": " + why);
}

void XbbsArea::report_write_error(const std::string& file) {
  kmb_report_file_error("! An AdeptXBBS msgbase file could not be written.", file, errno);
}

bool XbbsArea::lock_region(BaseFile& f, const char* ext, uint64_t offset, uint64_t length,
                           Held& held) {
  FuncTrackScope track("XbbsLockFile");
  KmbFileReport report{KMB_HERE(), kLockText, [this] { raw_close(); }};
  if (!kmb_lock_retry(f.fd(), offset, length, base_path(), file_name(ext), report)) return false;
  held.regions.push_back({&f, offset, length});
  return true;
}

bool XbbsArea::claim_record(uint32_t* number, Held& held) {
  XbbsSlot& s = *data;
  for (;;) {
    s.data.refresh();
    s.index.refresh();
    const uint64_t r =
        std::max(s.data.size() / XBBS_HEADER_SIZE, s.index.size() / XBBS_INDEX_SIZE) + 1;
    if (r * XBBS_HEADER_SIZE > kMaxFile) {
      refuse("no message number is left.");
      return false;
    }
    if (!lock_region(s.data, ".Data", (r - 1) * XBBS_HEADER_SIZE, XBBS_HEADER_SIZE, held))
      return false;
    // Under the lock of the record: what the files hold now decides.
    s.data.refresh();
    s.index.refresh();
    const uint64_t dl = s.data.size(), il = s.index.size();
    if (dl % XBBS_HEADER_SIZE || il % XBBS_INDEX_SIZE) {
      held.drop_last();
      refuse(file_name(".Data") + " (" + std::to_string(dl) + " bytes) or " + file_name(".Index") +
             " (" + std::to_string(il) + " bytes) ends in a partial record.");
      return false;
    }
    if (dl / XBBS_HEADER_SIZE < il / XBBS_INDEX_SIZE) {
      held.drop_last();
      refuse(file_name(".Data") + " holds " + std::to_string(dl / XBBS_HEADER_SIZE) +
             " headers, fewer than the " + std::to_string(il / XBBS_INDEX_SIZE) + " records of " +
             file_name(".Index") + ".");
      return false;
    }
    if (dl / XBBS_HEADER_SIZE < r && il / XBBS_INDEX_SIZE < r) {
      *number = uint32_t(r);
      return true;
    }
    held.drop_last();  // another program took it meanwhile: the next one
  }
}

bool XbbsArea::claim_text_end(uint64_t length, uint64_t* offset, Held& held) {
  XbbsSlot& s = *data;
  for (;;) {
    s.text.refresh();
    const uint64_t end = s.text.size();
    if (end + length > kMaxFile) {
      refuse(file_name(".Text") + " would grow past 4 GiB.");
      return false;
    }
    if (!lock_region(s.text, ".Text", end, length, held)) return false;
    s.text.refresh();
    if (s.text.size() == end) {
      *offset = end;
      return true;
    }
    held.drop_last();  // something was appended meanwhile
  }
}

XbbsHeader XbbsArea::header_of(int mode, const KMsg* msg, uint32_t number) const {
  XbbsHeader h;  // version, structure length and the extra values stay 0
  h.from = cut(msg->from_name, 59);
  h.to = cut(msg->to_name, 59);
  h.subject = cut(msg->subject, 69);
  h.date = unix_to_fido_date(msg->written);
  h.arrival = xbbs_arrival_of(msg->arrived ? msg->arrived : msg->written);
  h.msgnum = number;
  h.times_read = msg->times_read;
  h.time_received = msg->received;
  h.orig = msg->orig;
  h.dest = msg->dest;
  h.cost = uint16_t(msg->cost);
  h.iflags = kmsg_scratch_u32(*msg, KMSG_SCRATCH_XBBS_IFLAGS);
  h.oflags = kmsg_scratch_u32(*msg, KMSG_SCRATCH_XBBS_OFLAGS);
  const uint32_t a0 = msg->attr.word[0];
  h.fflags = uint16_t(a0 & 0xFFFF & ~ATTR_HLD);
  h.xflags = xbbs_attr_to_xflags(msg->attr);
  if (!(mode & KMSG_KEEP)) {
    const bool net = area_kind & AREA_NET, echo = area_kind & AREA_ECHO;
    if (a0 & ATTR_UNS) {
      h.xflags &= uint16_t(~(XBBS_X_SENT | 0x400 | 0x800));
      if (net)
        h.xflags |= XBBS_X_NET_OUT;
      else if (echo)
        h.xflags |= XBBS_X_ECHO_OUT;
    } else if (net || echo) {
      h.fflags |= uint16_t(ATTR_SNT);
      h.xflags |= XBBS_X_SENT | (net ? XBBS_X_NET_OUT : XBBS_X_ECHO_OUT);
    }
  }
  return h;
}

int XbbsArea::save(int mode, KMsg* msg) {
  FuncTrackScope track("XbbsSave");
  if (!data || !data->data.is_open() || !wide || !msg) return 0;
  XbbsSlot& s = *data;
  if (s.read_only) {
    kmb_report_read_only("! An AdeptXBBS msgbase file could not be written.", file_name(".Data"), s.read_only);
    return 0;
  }
  const bool is_new = mode & KMSG_NEW;
  const bool with_text = mode & KMSG_TXT;
  Held held;
  uint32_t number = 0;
  XbbsHeader stored;
  if (is_new) {
    if (!claim_record(&number, held)) return 0;
  } else {
    number = msg->msgno;
    if (number == 0 || uint64_t(number) * XBBS_HEADER_SIZE > kMaxFile) return 0;
    if (!lock_region(s.data, ".Data", uint64_t(number - 1) * XBBS_HEADER_SIZE, XBBS_HEADER_SIZE, held))
      return 0;
    uint8_t raw[XBBS_HEADER_SIZE];
    s.data.refresh();
    s.text.refresh();
    if (!read_header(number, raw, stored)) {
      refuse("message " + std::to_string(number) + " has no sound header.");
      return 0;
    }
    if (uint64_t(stored.text_offset) + stored.text_length > s.text.size()) {
      refuse("the text of message " + std::to_string(number) + " lies past the end of " +
             file_name(".Text") + ".");
      return 0;
    }
  }

  XbbsHeader h = header_of(mode, msg, number);
  std::string text;
  bool appended = false;
  if (with_text) {
    if (msg->text) text = msg->text;
    text.push_back('\0');  // the stored text keeps its NUL
    uint64_t at = 0;
    if (!is_new && text.size() <= stored.text_length) {
      at = stored.text_offset;
      if (!lock_region(s.text, ".Text", at, text.size(), held)) return 0;
    } else if (claim_text_end(text.size(), &at, held)) {
      appended = true;
    } else {
      return 0;
    }
    h.text_offset = uint32_t(at);
    h.text_length = uint32_t(text.size());
  } else if (!is_new) {
    // A header alone keeps the text where it lies now.
    h.text_offset = stored.text_offset;
    h.text_length = stored.text_length;
  }
  // A new header without its index record would be half a message.
  const bool with_index = with_text || is_new;
  const uint64_t index_at = uint64_t(number - 1) * XBBS_INDEX_SIZE;
  if (with_index && !lock_region(s.index, ".Index", index_at, XBBS_INDEX_SIZE, held)) return 0;

  // Every region is held: now the writes. When one fails, what was
  // appended goes again, so no file keeps half a message.
  const uint64_t header_at = uint64_t(number - 1) * XBBS_HEADER_SIZE;
  const uint64_t index_before = s.index.size();
  auto give_back = [&](const char* ext) {
    report_write_error(file_name(ext));
    if (appended) cut_back(s.text, h.text_offset);
    if (is_new) {
      cut_back(s.data, header_at);
      cut_back(s.index, index_before);
    }
    return 0;
  };
  if (with_text && !s.text.write_at(h.text_offset, text.data(), text.size())) return give_back(".Text");
  uint8_t hb[XBBS_HEADER_SIZE];
  h.encode(hb);
  if (!s.data.write_at(header_at, hb, sizeof hb)) return give_back(".Data");
  if (with_index) {
    uint8_t ib[XBBS_INDEX_SIZE];
    xbbs_index_of(h, msg->msgid, msg->replyid).encode(ib);
    if (!s.index.write_at(index_at, ib, sizeof ib)) return give_back(".Index");
  }
  held.release();
  if (is_new) {
    msg->msgno = number;
    if (msgno_list) msgno_list->append(number);
    s.count = std::max(s.count, number);
  }
  if (!(mode & KMSG_DELETE)) {
    const bool received = msg->attr.word[0] & ATTR_RCV;
    if (mode & KMSG_KEEP)
      personal_mail(*msg, h, !received);
    else if (!received)
      personal_mail(*msg, h, true);
  }
  return 1;
}

int XbbsArea::save_hdr(int mode, KMsg* msg) {
  FuncTrackScope track("XbbsSaveHdr");
  return save(mode | KMSG_HDR, msg);
}

int XbbsArea::save_msg(int mode, KMsg* msg) {
  FuncTrackScope track("XbbsSaveMsg");
  return save(mode | KMSG_HDR | KMSG_TXT, msg);
}

int XbbsArea::del_msg(KMsg* msg) {
  FuncTrackScope track("XbbsDelMsg");
  return save(KMSG_HDR | KMSG_DELETE, msg);
}
