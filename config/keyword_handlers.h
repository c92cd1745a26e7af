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
void CfgAreaInclude();
void CfgAreaKeepMarks();
void CfgAreaKindOrder();
void CfgAreaKludge();
void CfgAreaLayout();
void CfgAreaLine();
void CfgAreaNews();
void CfgAreaPath();
void CfgAreaPmScan();
void CfgAreaPmScanExcl();
void CfgAreaPmScanIncl();
void CfgAreaRename();
void CfgAreaScan();
void CfgAreaScanExcl();
void CfgAreaScanIncl();
void CfgAreaScanLetters();
void CfgAreaScanRule();
void CfgAreaScrollBar();
void CfgAreaSort();
void CfgAreaStart();
void CfgAreadefLine();
void CfgAreadescLine();
void CfgAreasepLine();
void CfgAskDeleteOriginal();
void CfgAskTemplate();
void CfgAttrAttach();
void CfgAttrCarbonCopy();
void CfgAttrEcho();
void CfgAttrEmail();
void CfgAttrFileRequest();
void CfgAttrLocal();
void CfgAttrNet();
void CfgAttrNews();
void CfgAttrReceipt();
void CfgAttributes();
void CfgAutoEchoIds();
void CfgBeepLocal();
void CfgBeepToYou();
void CfgBeeps();
void CfgBestAka();
void CfgBestAkaEcho();
void CfgBestAkaLocal();
void CfgBestAkaNet();
void CfgCarbonCopy();
void CfgChrsWord();
void CfgCopyArea();
void CfgCopyDirect();
void CfgCrosspostMode();
void CfgCtlEcho();
void CfgCtlEmail();
void CfgCtlGroup();
void CfgCtlLocal();
void CfgCtlNet();
void CfgCtlNews();
void CfgDefaultKeys();
void CfgDefaultTo();
void CfgDisplayMargin();
void CfgDropDefault();
void CfgEchoIdWidth();
void CfgEditAddLf();
void CfgEditAddressField();
void CfgEditAttrWindow();
void CfgEditBlankChar();
void CfgEditChoiceMenu();
void CfgEditComment();
void CfgEditComplete();
void CfgEditFirstFlag();
void CfgEditHardLineMark();
void CfgEditHardLineMarks();
void CfgEditInputMode();
void CfgEditKinds();
void CfgEditLineEndChar();
void CfgEditMargin();
void CfgEditMsgFile();
void CfgEditNameCase();
void CfgEditNameField();
void CfgEditPreferInternal();
void CfgEditQuoteMargin();
void CfgEditRePrefix();
void CfgEditRenewDate();
void CfgEditSaveInterval();
void CfgEditSaveItem();
void CfgEditSaveLf();
void CfgEditSavePrompt();
void CfgEditSoftCrChar();
void CfgEditSpellCheck();
void CfgEditTextLimit();
void CfgEditTriggersOn();
void CfgEditUndelete();
void CfgEditor();
void CfgEmptyTearlines();
void CfgEndGroup();
void CfgEvent();
void CfgExtOptions();
void CfgExtProgram();
void CfgEzycomPath();
void CfgEzycomUser();
void CfgEzycomUserPath();
void CfgFidoHighwater();
void CfgFidoLastread();
void CfgFidoMsgType();
void CfgFidoNulToLf();
void CfgFidoUser();
void CfgFileAlias();
void CfgFileDependency();
void CfgFileExt();
void CfgFileListScrollBar();
void CfgFreeText();
void CfgFreqArea();
void CfgFreqDirect();
void CfgFreqOptions();
void CfgFreqRedirect();
void CfgFrontdoorNodelist();
void CfgFwdArea();
void CfgFwdDirect();
void CfgFwdKludges();
void CfgGif();
void CfgGifPath();
void CfgGlobalHome();
void CfgGroup();
void CfgGroupByLetter();
void CfgGroupColumn();
void CfgHeaderAddressField();
void CfgHeaderBoardNumber();
void CfgHeaderDateField();
void CfgHeaderFileSize();
void CfgHeaderMsgSize();
void CfgHeaderNameField();
void CfgHighlightLocal();
void CfgHudsonFriend();
void CfgHudsonListPath();
void CfgHudsonPath();
void CfgHudsonUser();
void CfgHudsonWarnSize();
void CfgImportCutLine();
void CfgImportDisguise();
void CfgImportEndLine();
void CfgImportFile();
void CfgIncludeReplyAddr();
void CfgIncomingFiles();
void CfgInetAddrLookup();
void CfgInetAddress();
void CfgInetGate();
void CfgInetMsgid();
void CfgInetRfcPlain();
void CfgInternet();
void CfgJamHardDelete();
void CfgJamPath();
void CfgKestbaseListPath();
void CfgKestbasePath();
void CfgKestbaseUser();
void CfgKeyRemap();
void CfgKeyboardMode();
void CfgKludgeName();
void CfgLanguageFile();
void CfgLegacyHelpFile();
void CfgLegacyKeyFile();
void CfgLegacyLanguageFile();
void CfgLegacyMFlag();
void CfgLegacyNFlag();
void CfgLegacyNetTearline();
void CfgLegacyNumber();
void CfgLegacyQFlag();
void CfgLegacyRandomFile();
void CfgLegacySFlag1();
void CfgLegacySFlag2();
void CfgLegacySwapEms();
void CfgLegacySwapExt();
void CfgLegacyXlatFile();
void CfgListBar();
void CfgListDate();
void CfgListFirst();
void CfgListHeader();
void CfgListHeadersOnly();
void CfgListNoTo();
void CfgListWrap();
void CfgListerScrollBar();
void CfgListerTitle();
void CfgLogFile();
void CfgLogStyle();
void CfgLookupEcho();
void CfgLookupNetmail();
void CfgLookupOthers();
void CfgLookupUsers();
void CfgMailingList();
void CfgMapDrive();
void CfgMarkSelection();
void CfgMember();
void CfgNextUnread();
void CfgNicknameFile();
void CfgNodeExtraPath();
void CfgNodeFlagName();
void CfgNodeLookupPath();
void CfgNodeModemName();
void CfgNodeV7Path();
void CfgNodelistCheck();
void CfgNodelistPath();
void CfgNothing();
void CfgOrganization();
void CfgOrigin();
void CfgOriginPrefix();
void CfgOutboundPath();
void CfgOutputFile();
void CfgOverlaySwap();
void CfgPalette();
void CfgPcboardKind();
void CfgPcboardPath();
void CfgPcboardUser();
void CfgPersonalMail();
void CfgPlay();
void CfgPrintLineWidth();
void CfgPrintPageFeed();
void CfgPrintPageLength();
void CfgPrinter();
void CfgPrinterInit();
void CfgPrinterReset();
void CfgQuoteBlankLines();
void CfgQuoteChars();
void CfgQuoteFile();
void CfgQuoteFileMode();
void CfgQuoteMargin();
void CfgQuoteRewrap();
void CfgQuoteString();
void CfgQwkBadEcho();
void CfgQwkBbs();
void CfgQwkConf();
void CfgQwkImportPath();
void CfgQwkLinker();
void CfgQwkReplyPath();
void CfgQwkTosslog();
void CfgRaUserFile();
void CfgRandomTextPath();
void CfgRealMsgNumbers();
void CfgReceiptMode();
void CfgReceiptTextFile();
void CfgReplyLinkMode();
void CfgReplySearch();
void CfgRobotName();
void CfgSaveOption();
void CfgScreenCols();
void CfgScreenMode();
void CfgScreenRows();
void CfgScreenSaver();
void CfgScrollBarColumn();
void CfgSearchDefault();
void CfgSemaphore();
void CfgShadows();
void CfgShareMode();
void CfgShellPrompt();
void CfgShowSoftCr();
void CfgSoundPath();
void CfgSoupDefaultArea();
void CfgSoupEmailArea();
void CfgSoupExportPath();
void CfgSoupImportPath();
void CfgSoupLinker();
void CfgSoupNewsrc();
void CfgSoupTosslog();
void CfgSpareFile();
void CfgSparePath();
void CfgSpareTwoPath();
void CfgSquishDirAsCrash();
void CfgSquishPath();
void CfgSquishReuse();
void CfgSquishScan();
void CfgSquishUser();
void CfgStartAfterLastread();
void CfgStartFlush();
void CfgStartKeys();
void CfgStatusClock();
void CfgStatusLogo();
void CfgStatusUpdate();
void CfgStyleCodes();
void CfgStyleExclude();
void CfgStyleSeparators();
void CfgTabWidth();
void CfgTagChar();
void CfgTagline();
void CfgTaglinesOn();
void CfgTearline();
void CfgTemplate();
void CfgTemplateByDest();
void CfgTemplatePath();
void CfgTimeout();
void CfgTimeoutSave();
void CfgTimezone();
void CfgTwitMode();
void CfgTwitName();
void CfgTwitSubject();
void CfgTwitTo();
void CfgUseFlags();
void CfgUseIntl();
void CfgUseMsgid();
void CfgUserListFile();
void CfgUsername();
void CfgUudecodePath();
void CfgViewHidden();
void CfgViewKludges();
void CfgViewQuotes();
void CfgWildcatOption();
void CfgXlatEscape();
void CfgXlatExport();
void CfgXlatImport();
void CfgXlatLocal();
void CfgXlatPath();
void CfgXlatTable();
void CfgZoneGate();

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
  GRP_ADDRESS = 0,             // ADDRESS, AKA: the 51-byte address entry
  GRP_BEST_AKA = 1,            // AKABEST
  GRP_AREA_KLUDGE = 2,         // AREAKLUDGEONCOPY
  GRP_COPY_DIRECT = 3,         // AREACOPYDIRECTLY
  GRP_COPY_AREA = 4,           // AREACOPYTARGET
  GRP_FREQ_DIRECT = 5,         // AREAFREQDIRECTLY
  GRP_FREQ_AREA = 6,           // AREAFREQTARGET
  GRP_FWD_DIRECT = 7,          // AREAFWDDIRECTLY
  GRP_FWD_AREA = 8,            // AREAFWDTARGET
  GRP_ATTRIBUTES = 9,          // ATTRIBUTES
  GRP_TEAR_ORIGIN = 10,        // CTLGROUP
  GRP_ADD_LF = 11,             // EDITADDLF
  GRP_NAME_CASE = 12,          // EDITNAMECASE
  GRP_ASK_TEMPLATE = 13,       // FETCHTEMPLATE
  GRP_GIF = 14,                // GIF
  GRP_IMPORT_FILE = 15,        // IMPORTFILE
  GRP_INET_ADDRESS = 16,       // INETADDRESS
  GRP_INET_GATE = 17,          // INETGATE: the 44-byte name and address
  GRP_INET_MSGID = 18,         // INETMSGID
  GRP_RFC_PLAIN = 19,          // INETRFCPLAIN
  GRP_LANGUAGE = 20,           // LOADLANGUAGE
  GRP_LIST_DATE = 21,          // MSGLISTDATEFIELD
  GRP_LIST_HEADERS_ONLY = 22,  // MSGLISTHEADERSONLY
  GRP_LIST_FIRST = 23,         // MSGLISTONENTRY
  GRP_LIST_HEADER = 24,        // MSGLISTHEADERVIEW
  GRP_LIST_NO_TO = 25,         // MSGLISTNOTO
  GRP_ORIGIN_PREFIX = 26,      // NETADDRESSPREFIX
  GRP_ORGANIZATION = 27,       // ORGANIZATION
  GRP_ORIGIN = 28,             // ORIGIN
  GRP_OUTPUT_FILE = 29,        // OUTPUTFILENAME
  GRP_PLAY = 30,               // PLAY: the text as written
  GRP_QUOTE_FILE = 31,         // QUOTEFILE
  GRP_QUOTE_CHARS = 32,        // QUOTECHARACTERS
  GRP_QUOTE_STRING = 33,       // QUOTEPATTERN
  GRP_QUOTE_REWRAP = 34,       // QUOTEREWRAP
  GRP_SEARCH = 35,             // SEARCHDEFAULT
  // 36 is not used.
  GRP_TAGLINE = 37,            // TAGLINE
  GRP_TAG_CHAR = 38,           // TAGLINEMARK: one byte
  GRP_SPARE_FILE = 39,         // TSPAREFILE
  GRP_TAGLINES_ON = 40,        // TAGLINESON
  GRP_TEARLINE = 41,           // TEARLINE
  GRP_TEMPLATE = 42,           // TEMPLATE: the whole argument
  GRP_TEMPLATE_BY_DEST = 43,   // TEMPLATEBYDEST
  GRP_TWIT_MODE = 44,          // TWITACTION
  GRP_FWD_KLUDGES = 45,        // USEFWDKLUDGES
  GRP_USERNAME = 46,           // USERNAME: the text as written
  GRP_VIEW_HIDDEN = 47,        // VIEWHIDDENLINES
  GRP_VIEW_KLUDGES = 48,       // VIEWKLUDGELINES
  GRP_VIEW_QUOTES = 49,        // VIEWALLQUOTES
  GRP_DEFAULT_TO = 50,         // WRITETODEFAULT
  GRP_XLAT_EXPORT = 51,        // XLATEXPORT
  GRP_XLAT_IMPORT = 52,        // XLATIMPORT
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
// prepares its items, and the file that took the item bytes is synced and
// closed; GRP then reads its items from it.
void CfgFinishGroups();

class Grp;
class kfile;
// The group table of the configuration (53 item types, 81-character names);
// null until start-up creates it.
extern Grp* GRP;
// The file GRP reads its items from: the random-system image ("KESTRAND.KSO")
// once a compiled configuration was loaded, or the new one a compile wrote.
extern kfile GroupFile;

// While compiling, the group items go into a new random-system image
// beside the old one; the compiled configuration puts it into place when it
// writes itself (CfgInstallGroupImage). Until then the old image is
// untouched.
//
// True when no group item of this compile was lost: no group was defined,
// or every item reached the new file.
bool CfgGroupImageOk();
// True when this compile wrote a new random-system image that is not yet
// in place.
bool CfgGroupImagePending();
// The CRC-32 and size of the new image (both 0 when none is pending).
void CfgGroupImageSum(uint32_t& crc, int64_t& size);
// Renames the new image over "KESTRAND.KSO"; true when it is in place (or
// when none is pending).
bool CfgInstallGroupImage();
// Drops a new image that is not in place (a compile whose compiled
// configuration was not written).
void CfgDiscardGroupImage();
// The CRC-32 and size of the file at `path` (0 and -1 when it cannot be
// read), as the compiled configuration records its group image.
void CfgFileSum(const char* path, uint32_t& crc, int64_t& size);
