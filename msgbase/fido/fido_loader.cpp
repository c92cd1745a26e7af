// Reading one *.MSG message file into a message record.
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/util/dates.h"
#include "foundation/util/klog.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"
#include "platform/file.h"

void FidoArea::report(const std::string& what, const std::string& path,
                      const std::string& detail) {
  kmb_log(what);
  kmb_log(": " + path + ".");
  if (!detail.empty()) kmb_log(": " + detail + ".");
}

namespace {

// Whether the application gets less of a stored text than there is: the
// cap left bytes unread (a notice line is added after the text then), or a
// NUL inside the text ends it early (as a C string it ends there). `text`
// holds the `done` bytes read of the `stored` bytes behind the header; the
// terminating NUL and NUL padding behind a text are no part of it.
bool text_was_cut(int fd, char* text, size_t done, uint64_t stored) {
  const char* nul = static_cast<const char*>(std::memchr(text, '\0', done));
  bool cut = false;
  if (nul)
    for (const char* p = nul; p < text + done && !cut; ++p) cut = *p != '\0';
  if (done >= stored) return cut;
  // Bytes left unread: only the text's terminating NUL, or more of it?
  uint8_t last = 1;
  // Unread, it counts as more text: the message is taken as cut.
  (void)platform::read_file_at(fd, &last, 1, static_cast<int64_t>(FIDO_TEXT_OFFSET + stored - 1));
  const uint64_t whole = stored - (last == 0 ? 1 : 0);
  if (whole <= done) return cut;
  if (!nul) {
    // The cut line is ended and a line says what is missing; the buffer
    // has 256 bytes of room behind the bytes read.
    size_t at = done;
    if (at && text[at - 1] != '\r') text[at++] = '\r';
    std::snprintf(text + at, 200, "[Message cut on loading: %lu of its %lu bytes of text are shown.]\r",
                  static_cast<unsigned long>(done), static_cast<unsigned long>(whole));
  }
  return true;
}

}  // namespace

int FidoArea::load_hdr(KMsg* msg) { return load(msg, KMSG_HDR); }

int FidoArea::load_msg(KMsg* msg) { return load(msg, KMSG_HDR | KMSG_TXT); }

int FidoArea::load(KMsg* msg, int mode) {
  if (!msg || msg->msgno == 0) return 0;
  bool attached_here = !data;
  if (attached_here) attach();
  struct Detach {
    FidoArea* area;
    bool active;
    ~Detach() {
      if (active) area->detach();
    }
  } detach_guard{this, attached_here};

  std::string path = msg_path(msg->msgno);
  // Only a plain file is a message: a link under its name does not open,
  // a FIFO opens without waiting for a writer, and what opened is looked
  // at once, through the handle.
  platform::path_info info;
  int fd = FidoTestOpen(path, platform::open_rdonly | platform::open_nowait, kmb_settings.share_mode,
                        false, &info);
  if (fd < 0) return 0;  // deleted or renumbered meanwhile
  if (!info.is_regular) {
    platform::close_file(fd);
    return 0;
  }
  bool read_only = info.read_only;
  int64_t length = info.size;
  uint8_t raw[FIDO_HDR_SIZE] = {};
  int64_t got = platform::read_file(fd, raw, sizeof raw);
  size_t have = got > 0 ? static_cast<size_t>(got) : 0;
  FidoMsgHeader h;
  unsigned problems = decode_fido_header(raw, have, &h);
  if (problems)
    report("! A Fido message file is damaged.", path, fido_header_problem_text(problems, have));

  msg->reply_to = h.reply_to;
  msg->replies[0] = h.next_reply;
  msg->cost = h.cost;
  msg->times_read = h.times_read;
  kmsg_copy_field(msg->from_name, sizeof msg->from_name, h.from_name.data(), h.from_name.size());
  kmsg_copy_field(msg->to_name, sizeof msg->to_name, h.to_name.data(), h.to_name.size());
  kmsg_copy_field(msg->subject, sizeof msg->subject, h.subject.data(), h.subject.size());

  bool opus = is_opus();
  msg->orig.set(opus ? 0 : static_cast<int16_t>(h.orig_zone), static_cast<int16_t>(h.orig_net),
                static_cast<int16_t>(h.orig_node), opus ? 0 : static_cast<int16_t>(h.orig_point));
  msg->dest.set(opus ? 0 : static_cast<int16_t>(h.dest_zone), static_cast<int16_t>(h.dest_net),
                static_cast<int16_t>(h.dest_node), opus ? 0 : static_cast<int16_t>(h.dest_point));
  msg->orig_stored = msg->orig;
  msg->dest_stored = msg->dest;

  if (opus) {
    int64_t arrived = ftn_stamp_to_unix(ftn_stamp{h.opus_arrived()});
    msg->arrived = arrived > 0 ? static_cast<uint32_t>(arrived) : 0;
  }
  int64_t written = fido_date_to_unix(h.date_text.c_str());
  msg->written = written > 0 ? static_cast<uint32_t>(written) : 0;

  msg->attr.word[0] = h.attr;
  if (read_only) msg->attr.word[0] |= ATTR_LOK;
  bool uns = false;
  if (is_net()) {
    uns = (h.attr & ATTR_LOC) && !(h.attr & ATTR_SNT);
  } else if (is_echo() && wide && wide->highwater && data) {
    // Unsigned, so an area without a mark (-1) never has unsent mail.
    uns = static_cast<uint32_t>(data->highwater_mark) < msg->msgno;
  }
  if (uns) msg->attr.word[0] |= ATTR_UNS;

  if (mode & KMSG_TXT) {
    uint64_t n = length > static_cast<int64_t>(FIDO_TEXT_OFFSET)
                     ? static_cast<uint64_t>(length) - FIDO_TEXT_OFFSET
                     : 0;
    const uint64_t stored = have == FIDO_HDR_SIZE ? n : 0;  // bytes behind the header
    uint64_t cap = kmb_settings.max_msg_size > 0 ? static_cast<uint64_t>(kmb_settings.max_msg_size)
                                                 : 0;
    if (n + 256 > cap) n = cap;  // a cut is flagged once the text is read
    char* text = kmsg_alloc_text(static_cast<size_t>(n) + 256);
    if (!text) {
      platform::close_file(fd);
      report("! A Fido message is too large to be loaded.", path,
             std::to_string(n) + " bytes of text");
      return 0;
    }
    size_t done = 0;
    if (have == FIDO_HDR_SIZE) {
      while (done < n) {
        int64_t r = platform::read_file(fd, text + done, static_cast<size_t>(n) - done);
        if (r <= 0) break;
        done += static_cast<size_t>(r);
      }
    }
    if (done && text[0] == '\0') text[0] = '\n';
    if (wide && wide->nul_to_lf)
      for (size_t i = 0; i < done; ++i)
        if (text[i] == '\0') text[i] = '\n';
    msg->text = text;
    if (text_was_cut(fd, text, done, stored)) kmsg_mark_cut(*msg, FIDO_SCRATCH_TEXT_LEN, FIDO_SCRATCH_TEXT_CRC);
  }
  platform::close_file(fd);
  return 1;
}
