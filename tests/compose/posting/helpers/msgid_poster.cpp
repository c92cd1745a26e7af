// Saves echomail as posting does (control lines, tearline and origin, the
// raw text, the area's save) as fast as it can, for the tests that run two
// of it at once and one more at once after them. Usage:
//   msgid_poster <home directory> <area directory> <count> <tag> <start-signal-file>
// Waits until the signal file exists, then saves <count> messages whose
// subject is "<tag> <i>"; prints the MSGID of each, one per line. Exits 0
// when every save wrote its message.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "compose/control_writer.h"
#include "compose/text_services.h"
#include "config/area_list.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"
#include "platform/file.h"
#include "services/build_info.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: msgid_poster <home> <area directory> <count> <tag> <signal>\n");
    return 2;
  }
  const int count = std::atoi(argv[3]);
  const std::string tag = argv[4];
  KestroCfg cfg;
  ResetCfgDefaults(cfg, std::string(argv[1]) + "/");
  AkaEntry main;
  main.addr = ftn_addr{2, 200, 1, 0};
  cfg.aka = {main};
  cfg.origins = {"Poster origin"};
  CFG = &cfg;
  KestroCfgEdit edit;
  EDIT = &edit;
  BuildTexts();
  kmb_settings.user_names = {"Test User"};
  FidoInit("lastread", 1, 0, 0, "");
  auto driver = std::make_unique<FidoArea>();
  driver->strings = {"ECHO", "echo", argv[2]};
  driver->area_kind = AREA_ECHO;
  driver->msgbase_type = MT_FTS1;
  driver->aka = main.addr;
  Area area(driver.get());
  AreaOpen(area);
  AA = &area;
  while (!platform::path_exists(argv[5])) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    ReaderMsg m;
    std::snprintf(m.subject, sizeof m.subject, "%s %d", tag.c_str(), i);
    std::strcpy(m.from_name, "Test User");
    std::strcpy(m.to_name, "All");
    m.orig = m.orig_stored = main.addr;
    m.written = static_cast<uint32_t>(unix_now());
    m.attr.word[0] = ATTR_LOC;
    const std::string body = "Message " + std::to_string(i) + " of " + tag + "\r";
    m.text = kmsg_alloc_text(body.size() + 1);
    std::memcpy(m.text, body.data(), body.size());
    FormatLines(m, 79);
    std::strcpy(m.tearline, "@longpid @version");
    AppendTearOrigin(256, m);
    WriteControlLines(256, m);
    BuildRawMsgText(m);
    if (AreaSaveMsg(area, KMSG_NEW, m) != 1) ++failures;
    std::printf("%s\n", m.msgid);
  }
  AA = nullptr;
  AreaClose(area);
  FidoExit();
  return failures ? 1 : 0;
}
