// The lists a full compile starts from: robot names, attach extensions and
// event sounds. Configuration lines add to them afterwards.
#include "config/keyword_handlers.h"
#include "foundation/util/strings.h"

void CfgDefaultLists() {
  static const char* const kRobots[] = {"AreaFix", "AreaMgr", "FileFix", "AreaLink", "AllFix", "Raid", "GEcho"};
  static const char* const kExts[] = {".ARC", ".ARJ", ".EXE", ".LHA", ".LZH", ".PAK", ".RUN", ".SDA", ".SDN",
                                      ".ZIP", ".ZOO", ".DOC", ".TXT", ".GIF", ".RAR", ".PNG", ".JPG"};
  static const char* const kEvents[] = {
      "Attention PLAY ToYou", "EditComment PLAY ToYou", "EndOfMsgs PLAY TheEnd", "JobDone PLAY GotIt",
      "JobFailed PLAY TooBad", "MsgIsLocal PLAY ToYou", "MsgToYou PLAY ToYou", "SayBiBi PLAY SayBiBi",
      "SearchFailed PLAY TooBad", "SearchSuccess PLAY GotIt"};
  char buf[64];
  for (const char* r : kRobots) CfgRobotNameStr(strxcpy(buf, r, sizeof buf));
  for (const char* e : kExts) CfgFileExtStr(strxcpy(buf, e, sizeof buf));
  for (const char* e : kEvents) CfgEventStr(strxcpy(buf, e, sizeof buf));
}
