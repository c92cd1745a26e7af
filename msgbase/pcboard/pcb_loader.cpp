// Loading a PCBoard message into a KMsg: the index record of its number,
// the header it points at, and the blocks behind it with their extended
// headers taken out of the text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/util/byte_order.h"
#include "foundation/util/convert.h"
#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "foundation/util/strings.h"
#include "msgbase/pcboard/pcb_area.h"

namespace {

// The leading number of `t` from `i` as "%d" reads it (blanks, digits), at
// most `width` digits when width > 0; -1 when no digit is there.
int read_number(const std::string& t, size_t& i, int width) {
  while (i < t.size() && t[i] == ' ') ++i;
  size_t start = i;
  int v = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9' && (width == 0 || int(i - start) < width))
    v = v * 10 + (t[i++] - '0');
  return i > start ? v : -1;
}

// "mm-dd-yy" and "hh:mm" (any separators) as seconds; 0 when unreadable.
uint32_t header_time(const std::string& date, const std::string& time) {
  size_t i = 0;
  int month = read_number(date, i, 0);
  ++i;
  int day = read_number(date, i, 0);
  ++i;
  int year = read_number(date, i, 2);
  size_t j = 0;
  int hour = read_number(time, j, 0);
  ++j;
  int minute = read_number(time, j, 2);
  if (month < 0 || day < 0 || year < 0) return 0;
  std::tm t{};
  t.tm_year = (year < 80 ? year + 100 : year);
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour < 0 ? 0 : hour;
  t.tm_min = minute < 0 ? 0 : minute;
  int64_t s = tm_to_unix(t);
  return s < 0 || s > int64_t(UINT32_MAX) ? 0 : uint32_t(s);
}

std::string trimmed(std::string s) {
  strtrim(s);
  return s;
}

// The netmail addresses a name carries behind '@': cut off the name and
// applied to the record.
void take_addresses(KMsg* msg) {
  if (char* at = std::strchr(msg->from_name, '@')) {
    *at = '\0';
    msg->orig_stored.reset_parse(at + 1);
    msg->orig = msg->orig_stored;
  }
  char* at = std::strchr(msg->to_name, '@');
  if (!at) return;
  *at = '\0';
  std::string rest = at + 1;
  size_t end = 0;
  while (end < rest.size() && static_cast<unsigned char>(rest[end]) > 32) ++end;
  std::string dest = rest.substr(0, end);
  for (size_t i = end; i < rest.size(); ++i) {
    if (rest[i] == '+' && i + 1 < rest.size()) {
      char o = char(std::toupper(static_cast<unsigned char>(rest[i + 1])));
      if (o == 'C') msg->attr.word[0] |= ATTR_CRA;
      if (o == 'D') msg->attr.word[0] |= ATTR_DIR;
    } else if (rest[i] == '[') {
      size_t close = rest.find(']', i);
      std::string inner = rest.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      msg->orig_stored.reset_parse(inner.c_str());
      msg->orig = msg->orig_stored;
      if (close == std::string::npos) break;
      i = close;
    }
  }
  msg->dest_stored.reset_parse(dest.c_str());
  msg->dest = msg->dest_stored;
}

}  // namespace

bool PcbArea::read_index(uint32_t msgno, PcbIndexRec& rec) {
  PcbSlot& s = *data;
  const uint32_t low = uint32_t(std::max(s.base.low, 1));
  if (msgno < low) return false;
  uint64_t at = uint64_t(msgno - low) * PCB_IDX_SIZE;
  uint8_t raw[PCB_IDX_SIZE];
  if (!s.idx.covers(at + PCB_IDX_SIZE) || s.idx.read_at(at, raw, PCB_IDX_SIZE) != PCB_IDX_SIZE)
    return false;
  rec = PcbIndexRec::decode(raw);
  // The record at a number's place must be that number's: anything else
  // is an index that does not match its base header.
  return rec.offset != 0 && uint32_t(rec.number) == msgno;
}

int PcbArea::load(KMsg* msg, int mode) {
  if (!msg || !data || !data->msg.is_open()) return 0;
  PcbSlot& s = *data;
  PcbIndexRec idx;
  if (!read_index(msg->msgno, idx)) return 0;
  const uint64_t at = idx.offset < 0 ? uint64_t(-int64_t(idx.offset)) : uint64_t(idx.offset);
  uint8_t raw[PCB_BLOCK];
  if (at < PCB_BLOCK || !s.msg.covers(at + PCB_BLOCK) ||
      s.msg.read_at(at, raw, PCB_BLOCK) != PCB_BLOCK) {
    kmb_log("! The PCBoard index " + index_path() + " places message " +
            std::to_string(msg->msgno) + " at " + std::to_string(at) +
            ", outside its message file.");
    return 0;
  }
  PcbMsgHeader h = PcbMsgHeader::decode(raw);
  msg->txt_start = uint32_t(idx.offset);
  msg->txt_length = h.blocks ? (uint32_t(h.blocks) - 1) * PCB_BLOCK : 0;
  msg->pcb_word = h.blocks;
  msg->scratch[KMSG_SCRATCH_PCB_STATUS] = h.status;
  msg->scratch[KMSG_SCRATCH_PCB_EXT_FLAGS] = h.ext_flags;
  if (!(area_kind & AREA_LOCAL)) {
    if (uint8_t(h.date[5]) != PCB_SENT_SEPARATOR)
      msg->attr.word[0] |= ATTR_UNS;
    else
      msg->attr.word[0] &= ~ATTR_UNS;
  }
  pcb_status_to_attr(h.status, msg->attr);
  if (h.active == PCB_DELETED)
    msg->attr.word[1] |= ATTR1_DEL;
  else
    msg->attr.word[1] &= ~ATTR1_DEL;
  msg->reply_to = uint32_t(msbin_to_long(h.refer));
  msg->written = header_time(h.date, h.time);
  msg->arrived = 0;
  std::string from = trimmed(h.from), to = trimmed(h.to), subject = trimmed(h.subject),
              password = trimmed(h.password);
  kmsg_copy_field(msg->from_name, sizeof msg->from_name, from.data(), from.size());
  kmsg_copy_field(msg->to_name, sizeof msg->to_name, to.data(), to.size());
  kmsg_copy_field(msg->subject, sizeof msg->subject, subject.data(), subject.size());
  kmsg_copy_field(reinterpret_cast<char*>(msg->scratch + KMSG_SCRATCH_PCB_PASSWORD), 13,
                  password.data(), password.size());

  // The blocks: as many as the header counts and the file holds, within
  // the cap on message texts.
  uint64_t there = s.msg.size() > at + PCB_BLOCK ? s.msg.size() - at - PCB_BLOCK : 0;
  size_t n = size_t(std::min<uint64_t>(
      {uint64_t(msg->txt_length), uint64_t(std::max(kmb_settings.max_msg_size, 0)), there}));
  if (uint64_t(msg->txt_length) > uint64_t(std::max(kmb_settings.max_msg_size, 0))) msg->attr.word[1] |= ATTR1_CUT;
  std::string blocks(n, '\0');
  if (n) blocks.resize(s.msg.read_at(at + PCB_BLOCK, blocks.data(), n));
  strtrim(blocks);  // the padding; an 0xE3 line end is not padding
  if (!wide->line_end_cr)
    std::replace(blocks.begin(), blocks.end(), char(PCB_LINE_END), '\r');

  std::string body, to_ext(120, ' '), from_ext(120, ' ');
  body.reserve(blocks.size());
  for (size_t i = 0; i < blocks.size();) {
    if (uint8_t(blocks[i]) == 0xFF && i + 1 < blocks.size() && uint8_t(blocks[i + 1]) == 0x40) {
      // An extended header: its value must lie inside what was read (its
      // line end may have gone with the trimmed padding).
      if (i + 70 > blocks.size()) break;
      std::string name = blocks.substr(i + 2, 7), value = blocks.substr(i + 10, 60);
      if (name == "TO     ")
        to_ext.replace(0, 60, value);
      else if (name == "TO2    ")
        to_ext.replace(60, 60, value);
      else if (name == "FROM   ")
        from_ext.replace(0, 60, value);
      else if (name == "FROM2  ")
        from_ext.replace(60, 60, value);
      else if (name == "SUBJECT") {
        std::string v = trimmed(value);
        kmsg_copy_field(msg->subject, sizeof msg->subject, v.data(), v.size());
      }
      i += PCB_EXT_SIZE;
      continue;
    }
    size_t cr = blocks.find('\r', i);
    size_t end = cr == std::string::npos ? blocks.size() : cr + 1;
    body.append(blocks, i, end - i);
    i = end;
  }
  from_ext = trimmed(from_ext);
  to_ext = trimmed(to_ext);
  if (!from_ext.empty()) kmsg_copy_field(msg->from_name, sizeof msg->from_name, from_ext.data(), from_ext.size());
  if (!to_ext.empty()) kmsg_copy_field(msg->to_name, sizeof msg->to_name, to_ext.data(), to_ext.size());
  if ((area_kind & AREA_NET) && !(area_kind & AREA_EMAIL)) take_addresses(msg);

  if (mode & KMSG_TXT) {
    msg->text = kmsg_alloc_text(body.size() + 256);
    if (!msg->text) return 0;
    std::memcpy(msg->text, body.data(), body.size());
  }
  return 1;
}

int PcbArea::load_hdr(KMsg* msg) {
  FuncTrackScope track("PcbLoadHdr");
  return load(msg, KMSG_HDR);
}

int PcbArea::load_msg(KMsg* msg) {
  FuncTrackScope track("PcbLoadMsg");
  return load(msg, KMSG_HDR | KMSG_TXT);
}
