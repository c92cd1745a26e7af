// The keyword handlers of the main configuration and the wrappers through
// which other code runs one of them on a text of its own. Each handler reads
// KeywordArg (config/cfg_reader.h), may cut and change that text in place,
// and stores its value in CFG, in the current group, in EDIT, in QWK or in
// the area list. Handlers report nothing and never stop the compile: a
// malformed argument gives what the argument's reader makes of it.
#pragma once

#include <cstdint>

void CfgAddress();
void CfgAddressMacro();
void CfgAddressMatch();
void CfgAdeptPath();
void CfgAdeptUser();
void CfgAreaBoardNumbers();
void CfgAreaCmdMode();
void CfgAreaCount();
void CfgAreaEmail();
void CfgAreaExclude();
void CfgAreaFlag1();
void CfgAreaFlag2();
void CfgAreaFlag3();
void CfgAreaFlag5();
void CfgAreaFlag7();
void CfgAreaInclude();
void CfgAreaKeepMarks();
void CfgAreaKindOrder();
void CfgAreaLayout();
void CfgAreaLine();
void CfgAreaNetText1();
void CfgAreaNetText2();
void CfgAreaNews();
void CfgAreaOption1();
void CfgAreaOption2();
void CfgAreaOption3();
void CfgAreaPath();
void CfgAreaPmScan();
void CfgAreaPmScanExcl();
void CfgAreaPmScanIncl();
void CfgAreaRename();
void CfgAreaResolve();
void CfgAreaScan();
void CfgAreaScanExcl();
void CfgAreaScanIncl();
void CfgAreaScanLetters();
void CfgAreaScanRule();
void CfgAreaScrollBar();
void CfgAreaSort();
void CfgAreaStart();
void CfgAreaText4();
void CfgAreaWidth();
void CfgAreadefLine();
void CfgAreadescLine();
void CfgAreasepLine();
void CfgAtPosting();
void CfgAtStartup1();
void CfgAtStartup2();
void CfgAttrAdded1();
void CfgAttrAdded2();
void CfgAttrAttach();
void CfgAttrCarbonCopy();
void CfgAttrEcho();
void CfgAttrEmail();
void CfgAttrLocal();
void CfgAttrNet();
void CfgAttrNews();
void CfgAttributes();
void CfgAutoEchoIds();
void CfgEndGroup();
void CfgEvent();
void CfgEzycomPath();
void CfgEzycomUserPath();
void CfgFidoLastread();
void CfgFidoMsgType();
void CfgFileExt();
void CfgGlobalHome();
void CfgGroup();
void CfgHudsonPath();
void CfgJamPath();
void CfgKestbasePath();
void CfgMapDrive();
void CfgMember();
void CfgNothing();
void CfgLegacyHelpFile();
void CfgLegacyKeyFile();
void CfgLegacyLanguageFile();
void CfgLegacyRandomFile();
void CfgLegacyXlatFile();
void CfgOrigin();
void CfgPcboardPath();
void CfgRaUserFile();
void CfgRecordArgument();
void CfgRobotName();
void CfgShareMode();
void CfgSoupEmailArea();
void CfgSoupNewsrc();
void CfgSquishPath();
void CfgSquishUser();
void CfgUsername();

// The wrappers: each sets KeywordArg to `text` and runs one handler. The text
// must be writable and stay alive for the call, since handlers cut it.
void CfgAddressStr(char* text);
void CfgAddressMacroStr(char* text);
void CfgEventStr(char* text);
void CfgFileExtStr(char* text);
void CfgOriginStr(char* text);
void CfgRobotNameStr(char* text);
void CfgUsernameStr(char* text);

// Adds the default robot names, attach extensions and event sounds. Called
// once per full compile before the first configuration line is read.
void CfgDefaultLists();

// Group items: the type numbers under which group-aware keywords store their
// values inside a GROUP block.
enum GrpItemType : int {
  GRP_ADDRESS = 0,
  GRP_AREAFLAG1 = 1,
  GRP_AREAFLAG2 = 2,
  GRP_AREAFLAG3 = 3,
  GRP_AREATEXT4 = 4,
  GRP_AREAFLAG5 = 5,
  GRP_AREANETTEXT1 = 6,
  GRP_AREAFLAG7 = 7,
  GRP_AREANETTEXT2 = 8,
  GRP_ATTRIBUTES = 9,
  GRP_ORIGIN = 28,
  GRP_USERNAME = 46,
  GRP_ITEM_TYPES = 53,
};

// True while a GROUP block is open.
bool CfgInGroup();
// The number of GROUP blocks handled in this compile; -1 once the random
// system file has been read because no group was defined.
int CfgGroupCount();
void CfgSetGroupCount(int count);
// Clears the group state at the start of a compile.
void CfgResetGroupState();
// Ends the group definitions after the top-level file: the group table
// prepares its items and the file that took the item bytes is closed.
void CfgFinishGroups();

class Grp;
class kfile;
// The group table of the configuration (53 item types, 81-character names);
// null until start-up creates it.
extern Grp* GRP;
// The file that receives the group items while the configuration is
// compiled: the random-system image. Open only between the first GROUP
// keyword and the end of the top-level file.
extern kfile GroupFile;
