/*
 * Turns the initial letter and hash of a configuration keyword into the table entry whose handler
 * processes that line. The data sits in constant arrays, one for each initial letter in use and
 * one for superseded names, and all of it is read through KeywordList views that own nothing.
 * FindKeyword picks the letter's array through KeywordsOfLetter, scans it for the hash, and turns
 * to the old names only if the caller permits it. CfgTraceArgument works apart from the lookup: it
 * takes the same hash and decides what text a trace may print. No state changes at run time, so
 * calls may come in any order.
 */
#include "config/keyword_table.h"

#include "config/colours.h"
#include "config/keyword_handlers.h"
#include "foundation/util/crc.h"

namespace {

// Each hash is the keyword hash of the name beside it; a test checks both
// that and that no two hashes of the table collide.
const KeywordEntry kLetterA[] = {
    {0xFDD6, "ADDRESS", CfgAddress},
    {0x13A4, "AKA", CfgAddress},
    {0x010B, "AREA", CfgAreaLine},
    {0xA6CC, "AREADEF", CfgAreadefLine},
    {0x0C6F, "AREADESC", CfgAreadescLine},
    {0x8457, "AREAPATH", CfgAreaPath},
    {0xE440, "AREASCAN", CfgAreaScan},
    {0xC40C, "AREASEP", CfgAreasepLine},
    {0xFD98, "ATTRIBUTES", CfgAttributes},
    {0x7B40, "AREAORDERKEYS", CfgAreaSort},
    {0x12B8, "ADEPTUSER", CfgAdeptUser},
    {0x23B6, "AREASCANBACK", CfgAreaScanIncl},
    {0x4B60, "AREAFREQDIRECTLY", CfgFreqDirect},
    {0x5B0A, "ATTRLOCAL", CfgAttrLocal},
    {0x33BC, "AREAGROUPCOLUMN", CfgGroupColumn},
    {0xCE24, "ADEPTPATH", CfgAdeptPath},
    {0x1E2B, "ASKDELETEORIGINAL", CfgAskDeleteOriginal},
    {0x405D, "AUTOECHOIDS", CfgAutoEchoIds},
    {0x1C63, "ATTRRECEIPT", CfgAttrReceipt},
    {0xB8A5, "AREASCANSKIP", CfgAreaScanExcl},
    {0x811E, "AREAFREQTARGET", CfgFreqArea},
    {0x8C5F, "AKABESTECHO", CfgBestAkaEcho},
    {0xE7B4, "AREANEWS", CfgAreaNews},
    {0x95BF, "AREAKEEPMARKS", CfgAreaKeepMarks},
    {0x8C04, "AREABOARDNUMBERS", CfgAreaBoardNumbers},
    {0xFE31, "ATTRECHO", CfgAttrEcho},
    {0x4913, "AREASCROLLBAR", CfgAreaScrollBar},
    {0xE103, "AREAFWDTARGET", CfgFwdArea},
    {0xDC29, "ATTRFILEREQUEST", CfgAttrFileRequest},
    {0x83D6, "AREAFWDDIRECTLY", CfgFwdDirect},
    {0xD717, "AREAENTERFIRST", CfgAreaStart},
    {0xC1BC, "AKABEST", CfgBestAka},
    {0xFA34, "AREALAYOUT", CfgAreaLayout},
    {0xF954, "AREAECHOIDWIDTH", CfgEchoIdWidth},
    {0x1078, "AREAPERSONALBACK", CfgAreaPmScanIncl},
    {0x8B6B, "AREAPERSONALSKIP", CfgAreaPmScanExcl},
    {0xFE26, "ATTRATTACH", CfgAttrAttach},
    {0xB8FB, "AREAKLUDGEONCOPY", CfgAreaKludge},
    {0x282A, "AREAEMAIL", CfgAreaEmail},
    {0x8BBB, "ATTREMAIL", CfgAttrEmail},
    {0xE747, "ATTRCARBONCOPY", CfgAttrCarbonCopy},
    {0x42FF, "ADDRBOOKENTRY", CfgAddressMacro},
    {0x7D7E, "AREASCANRULE", CfgAreaScanRule},
    {0x627A, "AREACOPYDIRECTLY", CfgCopyDirect},
    {0x4C58, "AREAINCLUDE", CfgAreaInclude},
    {0xA945, "AREACOUNT", CfgAreaCount},
    {0x027D, "AREAPERSONALSCAN", CfgAreaPmScan},
    {0xF1E8, "AREASCANLETTERS", CfgAreaScanLetters},
    {0x027E, "ATTRNET", CfgAttrNet},
    {0x94F0, "AREACMDMODE", CfgAreaCmdMode},
    {0xFB4D, "AREAEXCLUDE", CfgAreaExclude},
    {0x6BDF, "AKABESTLOCAL", CfgBestAkaLocal},
    {0xB64F, "AREAGROUPBYLETTER", CfgGroupByLetter},
    {0xA98E, "ADDRESSMATCH", CfgAddressMatch},
    {0xB8BC, "AREANEXTUNREAD", CfgNextUnread},
    {0x6B31, "AREANEWECHOID", CfgAreaRename},
    {0x4F79, "AREACOPYTARGET", CfgCopyArea},
    {0x5D11, "ATTRNEWS", CfgAttrNews},
    {0xE743, "AREAKINDORDER", CfgAreaKindOrder},
    {0xDA15, "AKABESTNETMAIL", CfgBestAkaNet},
};
// Four of these five keywords can also be reached by an old name: LOCALBEEP, SAYBIBI, COMPATNUMBER
// and EDITTRIGGERS lead to the same handlers through kOldNames. If a handler is replaced here, the
// alias entry has to change with it, or the two spellings will behave differently.
const KeywordEntry kLetterB[] = {
    {0xC86F, "BEEPTOYOU", CfgBeepToYou},
    {0xC9C6, "BEEPS", CfgBeeps},
    {0x56F3, "BACKCOMPATNUMBER", CfgLegacyNumber},
    {0x9FCF, "BEEPLOCAL", CfgBeepLocal},
    {0x1A3F, "BINDEDITTRIGGERS", CfgEditTriggersOn},
};
// COLOURSPEC and COLORSPEC are both current keywords with the same handler, so either spelling is
// found even when old names are not allowed. COLOURSCHEME has a single entry and no such twin.
// COMPATIBLE points to CfgNothing, which keeps the word known to FindKeyword instead of yielding
// null.
const KeywordEntry kLetterC[] = {
    {0x156F, "CONFIRMRECEIPTTEXT", CfgReceiptTextFile},
    {0xD0F9, "CONFIRMRECEIPTS", CfgReceiptMode},
    {0xA175, "CHANCETEXTPATH", CfgRandomTextPath},
    {0x1CB2, "CROSSPOSTMODE", CfgCrosspostMode},
    {0xC148, "COLOURSPEC", CfgColor},
    {0x5170, "COMPATIBLE", CfgNothing},
    {0x55BF, "CTLLOCAL", CfgCtlLocal},
    {0xD3B1, "CTLNET", CfgCtlNet},
    {0x494D, "CTLNEWS", CfgCtlNews},
    {0xF824, "CARBONCOPY", CfgCarbonCopy},
    {0xAD45, "COLOURSCHEME", CfgColourScheme},
    {0x05F1, "CTLGROUP", CfgCtlGroup},
    {0xFEB8, "COLORSPEC", CfgColor},
    {0x850E, "CTLEMAIL", CfgCtlEmail},
    {0xEA6D, "CTLECHO", CfgCtlEcho},
};
// Many of these keywords have an old name that lacks the DISPLAY prefix and so starts with another
// letter. MARGIN, for example, is first looked for among the M keywords, missed there, and then
// found in kOldNames with the handler of DISPLAYMARGIN.
const KeywordEntry kLetterD[] = {
    {0xB497, "DISPLAYTABS", CfgTabWidth},
    {0xE417, "DUMMY", CfgNothing},
    {0x85FB, "DISPLAYLOCALHIGHLIGHT", CfgHighlightLocal},
    {0x4A62, "DISPLAYSTATUSUPDATE", CfgStatusUpdate},
    {0xEB71, "DISPLAYFIRSTUNREAD", CfgStartAfterLastread},
    {0xFBF8, "DISPLAYSCROLLBAR", CfgScrollBarColumn},
    {0xBE6C, "DISPLAYDATEFIELD", CfgHeaderDateField},
    {0x88C0, "DISPLAYBOARDNUMBER", CfgHeaderBoardNumber},
    {0xDEBD, "DISPLAYFILESIZE", CfgHeaderFileSize},
    {0x94CA, "DISPLAYSOFTCR", CfgShowSoftCr},
    {0xE4E7, "DISPLAYLISTBAR", CfgListBar},
    {0x91F2, "DISPLAYMSGSIZE", CfgHeaderMsgSize},
    {0xC095, "DISPLAYWRAP", CfgListWrap},
    {0xD1CF, "DISPLAYMARGIN", CfgDisplayMargin},
    {0x581C, "DISPLAYADDRESSFIELD", CfgHeaderAddressField},
    {0x102F, "DISPLAYSHELLPROMPT", CfgShellPrompt},
    {0xC4E9, "DISPLAYREALMSGNO", CfgRealMsgNumbers},
    {0xE104, "DISPLAYNAMEFIELD", CfgHeaderNameField},
};
// EDITHARDLINEMARK and EDITHARDLINEMARKS differ by one letter but are separate settings with
// separate handlers, and their old names HARDLINEMARK and USEHARDLINEMARK keep them apart too.
// ENDOFGROUP stands here and GROUP under G because the split goes by initial letter alone, so work
// on group handling touches both lists.
const KeywordEntry kLetterE[] = {
    {0x662C, "EDITCOMMENT", CfgEditComment},
    {0xF1C3, "EDITOR", CfgEditor},
    {0xE167, "EDITSPELLCHECK", CfgEditSpellCheck},
    {0x4C34, "EDITUNDELETE", CfgEditUndelete},
    {0x28C6, "EDITSAVELF", CfgEditSaveLf},
    {0xE3BF, "EVENTSOUND", CfgEvent},
    {0x397B, "EXTRA", CfgNothing},
    {0xDDA6, "EDITBLANKCHAR", CfgEditBlankChar},
    {0x87E7, "EZYCOMPATH", CfgEzycomPath},
    {0x41CF, "EZYCOMUSERPATH", CfgEzycomUserPath},
    {0xDD6E, "EDITSAVEINTERVAL", CfgEditSaveInterval},
    {0x259B, "EDITNAMEFIELD", CfgEditNameField},
    {0x1CB4, "ENDOFGROUP", CfgEndGroup},
    {0x5B7B, "EZYCOMUSER", CfgEzycomUser},
    {0x5426, "EDITNAMECASE", CfgEditNameCase},
    {0xE8C9, "EDITREPREFIX", CfgEditRePrefix},
    {0x47FE, "EDITFIRSTFLAG", CfgEditFirstFlag},
    {0xD3D1, "EDITLINEENDCHAR", CfgEditLineEndChar},
    {0x7287, "EDITATTRWINDOW", CfgEditAttrWindow},
    {0xAAFE, "EDITADDRESSFIELD", CfgEditAddressField},
    {0x8141, "EDITRIGHTMARGIN", CfgEditMargin},
    {0x3923, "EDITSAVEPROMPT", CfgEditSavePrompt},
    {0x49F5, "EDITCHOICEMENU", CfgEditChoiceMenu},
    {0xF272, "EDITRENEWDATE", CfgEditRenewDate},
    {0x4A76, "EMPTYTEARLINES", CfgEmptyTearlines},
    {0x3B91, "EDITSOFTCRCHAR", CfgEditSoftCrChar},
    {0x25B7, "EDITMSGFILE", CfgEditMsgFile},
    {0xCFD4, "EDITQUOTEWIDTH", CfgEditQuoteMargin},
    {0x3035, "EDITHARDLINEMARK", CfgEditHardLineMark},
    {0xA23D, "EXTPROGRAM", CfgExtProgram},
    {0x084D, "EDITPREFERINTERNAL", CfgEditPreferInternal},
    {0x8FD7, "EDITINPUTMODE", CfgEditInputMode},
    {0xEEC8, "EDITTEXTLIMIT", CfgEditTextLimit},
    {0x2AE4, "EDITCOMPLETE", CfgEditComplete},
    {0x7975, "EDITKINDS", CfgEditKinds},
    {0x0300, "EDITHARDLINEMARKS", CfgEditHardLineMarks},
    {0x72E9, "EXTOPTIONS", CfgExtOptions},
    {0xBE0E, "EDITSAVEITEM", CfgEditSaveItem},
    {0x61B7, "EDITADDLF", CfgEditAddLf},
};
// Handler names do not always follow the keyword: FETCHTEMPLATE runs CfgAskTemplate, FILESHORTNAME
// runs CfgFileAlias and FSAVEOPTION runs CfgSaveOption. FIDOUSER can be reached by three names,
// since FIDOUSERNUMBER and MSGUSER in kOldNames share its handler.
const KeywordEntry kLetterF[] = {
    {0x069B, "FIDOMSGTYPE", CfgFidoMsgType},
    {0x9BC6, "FILEEXT", CfgFileExt},
    {0x1364, "FREQOPTIONS", CfgFreqOptions},
    {0xFA2F, "FREQREDIRECT", CfgFreqRedirect},
    {0x51D5, "FIDONULTOLF", CfgFidoNulToLf},
    {0xB1EC, "FILELISTSCROLLBAR", CfgFileListScrollBar},
    {0x45C1, "FIDOHIGHWATER", CfgFidoHighwater},
    {0x5F81, "FILEDEPENDENCY", CfgFileDependency},
    {0x159A, "FIDOUSER", CfgFidoUser},
    {0x108A, "FREETEXT", CfgFreeText},
    {0x00F1, "FIDOLASTREADFILE", CfgFidoLastread},
    {0xECB8, "FETCHTEMPLATE", CfgAskTemplate},
    {0x42DD, "FRONTDOORNODELIST", CfgFrontdoorNodelist},
    {0x1CE3, "FSAVEOPTION", CfgSaveOption},
    {0xB67A, "FILESHORTNAME", CfgFileAlias},
};
// GROUPMEMBER is missing here because its current form is MEMBERAREAS, under M. A lookup with 'G'
// and 0x2C11 therefore runs through this list without a match and succeeds only in kOldNames.
const KeywordEntry kLetterG[] = {
    {0x7165, "GIF", CfgGif},
    {0x1C9B, "GROUP", CfgGroup},
    {0x4458, "GLOBALHOME", CfgGlobalHome},
    {0x55BA, "GIFDIRECTORY", CfgGifPath},
    {0x4473, "GLOBALKESTLISTPATH", CfgKestbaseListPath},
    {0xC86C, "GLOBALKESTUSER", CfgKestbaseUser},
};
// HUDSONPATH has two aliases, HUDSONDIR and QUICKBBSPATH. The second starts with Q, which works
// because kOldNames is searched whatever the first letter was.
const KeywordEntry kLetterH[] = {
    {0x52A7, "HUDSONPATH", CfgHudsonPath},
    {0x2563, "HUDSONWARNSIZE", CfgHudsonWarnSize},
    {0x611B, "HUDSONFRIEND", CfgHudsonFriend},
    {0xD628, "HUDSONLISTPATH", CfgHudsonListPath},
    {0x8E3B, "HUDSONUSER", CfgHudsonUser},
};
// The entry INTERNET is tied to CfgTraceArgument, which computes the hash of that very name to
// decide what to hide. If the keyword is renamed here, the name there must change as well, or its
// argument will appear in the trace.
const KeywordEntry kLetterI[] = {
    {0xC386, "INETADDRLOOKUP", CfgInetAddrLookup},
    {0xB700, "INTENSEMODE", CfgIntenseMode},
    {0x767A, "INCLUDEREPLYADDR", CfgIncludeReplyAddr},
    {0x7084, "IMPORTCUTLINE", CfgImportCutLine},
    {0x3CC7, "IMPORTDISGUISE", CfgImportDisguise},
    {0xB4A5, "IMPORTFILE", CfgImportFile},
    {0x3B38, "INETRFCPLAIN", CfgInetRfcPlain},
    {0x3126, "INTERNET", CfgInternet},
    {0xDA6C, "INETADDRESS", CfgInetAddress},
    {0xE411, "INETMSGID", CfgInetMsgid},
    {0xFBDA, "IMPORTENDLINE", CfgImportEndLine},
    {0x0854, "INCOMINGFILES", CfgIncomingFiles},
    {0xA208, "IGNORED", CfgNothing},
    {0x341E, "INETGATE", CfgInetGate},
};
// Two entries are enough for a list of their own, as list_of takes the count from the array.
// JAMPURGEDELETED runs CfgJamHardDelete, so a search for the handler by the keyword's wording
// misses it.
const KeywordEntry kLetterJ[] = {
    {0x1200, "JAMPATH", CfgJamPath},
    {0xD147, "JAMPURGEDELETED", CfgJamHardDelete},
};
// KEYREMAPOFF runs CfgKeyRemap, so the table does not tell which way round the yes or no is
// stored; read the handler before changing either. KESTHELP, KESTKEYS, KESTLANG, KESTRAND and
// KESTXLAT also begin with K but are kept in kOldNames, which makes them unknown when old names
// are not allowed.
const KeywordEntry kLetterK[] = {
    {0xC90A, "KESTBASEPATH", CfgKestbasePath},
    {0x521D, "KLUDGECHRSWORD", CfgChrsWord},
    {0x69C8, "KEYSTROKES", CfgStartKeys},
    {0x3510, "KEYDEFAULTS", CfgDefaultKeys},
    {0xF68C, "KLUDGENAME", CfgKludgeName},
    {0x61E9, "KEYREMAPOFF", CfgKeyRemap},
    {0xB70F, "KEYSTARTFLUSH", CfgStartFlush},
    {0x4503, "KEYBOARDMODE", CfgKeyboardMode},
};
// LOGNAME begins with L too, yet it is listed in kOldNames as the former LOGPATHNAME. Whether a
// name is current decides between the two places, and only then does its initial letter matter.
const KeywordEntry kLetterL[] = {
    {0x9F1B, "LOADLANGUAGE", CfgLanguageFile},
    {0x1847, "LOOKUPINOTHERS", CfgLookupOthers},
    {0xDCD2, "LOOKUPUSERS", CfgLookupUsers},
    {0x94CE, "LOOKUPINNETMAIL", CfgLookupNetmail},
    {0xFA7B, "LOGPATHNAME", CfgLogFile},
    {0x68AF, "LOGSTYLE", CfgLogStyle},
    {0x9409, "LOOKUPINECHO", CfgLookupEcho},
};
// The MSGLIST keywords lead to handlers with two different prefixes: CfgLister for the scroll bar
// and the title, CfgList for the others. MSTOREDFLAG has a Legacy handler but is a regular entry,
// so it is accepted without allow_old.
const KeywordEntry kLetterM[] = {
    {0x7181, "MAILLISTENTRY", CfgMailingList},
    {0xABD9, "MSTOREDFLAG", CfgLegacyMFlag},
    {0xE66A, "MSGLISTONENTRY", CfgListFirst},
    {0xDB8E, "MARKSELECTION", CfgMarkSelection},
    {0x6127, "MSGLISTSCROLLBAR", CfgListerScrollBar},
    {0xDBDF, "MSGLISTHEADERVIEW", CfgListHeader},
    {0xF29D, "MSGDROPDEFAULT", CfgDropDefault},
    {0x24B3, "MSGLISTDATEFIELD", CfgListDate},
    {0x466C, "MAPDRIVELETTER", CfgMapDrive},
    {0x4E72, "MSGLISTHEADERSONLY", CfgListHeadersOnly},
    {0x60BB, "MSGLISTTITLE", CfgListerTitle},
    {0xB1FA, "MSGLISTNOTO", CfgListNoTo},
    {0xD82C, "MEMBERAREAS", CfgMember},
};
// Hashes cover the whole name, so a keyword that is the beginning of another one causes no mix-up:
// NODELIST (0x0E0A) goes to CfgNothing, while NODELISTPATH (0x6789) and NODELISTCHECK (0x3CB1)
// reach handlers of their own.
const KeywordEntry kLetterN[] = {
    {0x0E0A, "NODELIST", CfgNothing},
    {0xBC82, "NICKNAMEFILE", CfgNicknameFile},
    {0x71CF, "NODEV7PATH", CfgNodeV7Path},
    {0x1751, "NODEFLAGNAME", CfgNodeFlagName},
    {0x824E, "NODELOOKUPPATH", CfgNodeLookupPath},
    {0xBB29, "NODEEXTRAPATH", CfgNodeExtraPath},
    {0xF881, "NODEMODEMNAME", CfgNodeModemName},
    {0xC507, "NETADDRESSPREFIX", CfgOriginPrefix},
    {0x6789, "NODELISTPATH", CfgNodelistPath},
    {0x3CB1, "NODELISTCHECK", CfgNodelistCheck},
    {0x869D, "NSTOREDFLAG", CfgLegacyNFlag},
};
// The handler CfgOriginPrefix is not reached from this list but from NETADDRESSPREFIX under N.
// ORIGINOLD is an old name that goes to CfgNothing and is no alias of ORIGIN.
const KeywordEntry kLetterO[] = {
    {0x8ADC, "ORGANIZATION", CfgOrganization},
    {0x4CE5, "ORIGIN", CfgOrigin},
    {0xA127, "OVERLAYSWAP", CfgOverlaySwap},
    {0x0B25, "OUTPUTFILENAME", CfgOutputFile},
    {0xB50F, "OUTBOUNDDIR", CfgOutboundPath},
};
// PRINTER, PRINTERINIT and PRINTERRESET are three independent keywords; each needs its own line in
// the configuration, since one entry has exactly one handler.
const KeywordEntry kLetterP[] = {
    {0xC08B, "PCBOARDPATH", CfgPcboardPath},
    {0xC6AE, "PLAY", CfgPlay},
    {0x0F75, "PRINTPAGEFEED", CfgPrintPageFeed},
    {0xEE76, "PRINTPAGELENGTH", CfgPrintPageLength},
    {0x8406, "PCBOARDKIND", CfgPcboardKind},
    {0x1C17, "PCBOARDUSER", CfgPcboardUser},
    {0x7FBD, "PRINTER", CfgPrinter},
    {0x7596, "PRINTLINEWIDTH", CfgPrintLineWidth},
    {0x7D3F, "PRINTERINIT", CfgPrinterInit},
    {0x3074, "PERSONALMAILOPTIONS", CfgPersonalMail},
    {0x5D7D, "PRINTERRESET", CfgPrinterReset},
};
// QUOTEFILE and QUOTEFILEEXISTS go to different handlers, CfgQuoteFile and CfgQuoteFileMode.
// QSTOREDFLAG, like the MSTOREDFLAG and NSTOREDFLAG entries, counts as a current keyword in spite
// of its Legacy handler, and moving it to kOldNames would make it depend on allow_old.
const KeywordEntry kLetterQ[] = {
    {0x98A9, "QWKBADECHO", CfgQwkBadEcho},
    {0x9A85, "QUOTERIGHTMARGIN", CfgQuoteMargin},
    {0x2332, "QWKBBS", CfgQwkBbs},
    {0x2718, "QWKLINKER", CfgQwkLinker},
    {0x9B85, "QUOTECHARACTERS", CfgQuoteChars},
    {0x3E2C, "QUOTEFILEEXISTS", CfgQuoteFileMode},
    {0x6F81, "QWKTOSSEDLIST", CfgQwkTosslog},
    {0xB510, "QUOTEREWRAP", CfgQuoteRewrap},
    {0x418E, "QWKREPLYPATH", CfgQwkReplyPath},
    {0x053F, "QUOTEBLANKLINES", CfgQuoteBlankLines},
    {0x4D37, "QSTOREDFLAG", CfgLegacyQFlag},
    {0x6EA7, "QUOTEFILE", CfgQuoteFile},
    {0xD830, "QUOTEPATTERN", CfgQuoteString},
    {0xD9DB, "QWKCONF", CfgQwkConf},
    {0x86AA, "QWKINBOUNDPATH", CfgQwkImportPath},
};
// Several old names share this initial, among them ROWS, RENAMEAREA and RECEIPTFILE. They fail on
// these four entries first and are then matched in kOldNames.
const KeywordEntry kLetterR[] = {
    {0x5DBC, "REPLYSEARCH", CfgReplySearch},
    {0x398F, "RAUSERFILE", CfgRaUserFile},
    {0xDDA7, "ROBOTNAMES", CfgRobotName},
    {0x54A9, "REPLYLINKMODE", CfgReplyLinkMode},
};
// The hashes of SSTOREDFLAG1 and SSTOREDFLAG2 are close, 0x70D2 and 0x70D1, and run opposite to
// the digits in the names. Swapping them by mistake would send each keyword to the other's handler
// without any lookup failing.
const KeywordEntry kLetterS[] = {
    {0x02FB, "SEMAPHORE", CfgSemaphore},
    {0xE388, "SQUISHSCAN", CfgSquishScan},
    {0xED9A, "SHAREOPENMODE", CfgShareMode},
    {0x972B, "SQUISHREUSE", CfgSquishReuse},
    {0x89E7, "SOUPDEFAULTAREA", CfgSoupDefaultArea},
    {0x421F, "SOUPLINKER", CfgSoupLinker},
    {0x323B, "SOUPEMAILAREA", CfgSoupEmailArea},
    {0x70D2, "SSTOREDFLAG1", CfgLegacySFlag1},
    {0x6C85, "SCREENPALETTEVALUE", CfgPalette},
    {0xF05A, "STYLECODESHOW", CfgStyleCodes},
    {0x0F86, "SOUPTOSSEDLIST", CfgSoupTosslog},
    {0x0458, "SCREENSAVER", CfgScreenSaver},
    {0x70D1, "SSTOREDFLAG2", CfgLegacySFlag2},
    {0x5F03, "SQUISHUSER", CfgSquishUser},
    {0xE7D5, "SOUPNEWSRC", CfgSoupNewsrc},
    {0x1430, "SQUISHDIRASCRASH", CfgSquishDirAsCrash},
    {0x3505, "SHADOWWINDOWS", CfgShadows},
    {0xC2AE, "SPARETWOPATH", CfgSpareTwoPath},
    {0xED0C, "SOUPINBOUNDPATH", CfgSoupImportPath},
    {0xD86C, "STATUSCLOCK", CfgStatusClock},
    {0x4561, "STYLESEPARATORS", CfgStyleSeparators},
    {0xD63F, "SEARCHDEFAULT", CfgSearchDefault},
    {0xE3E1, "STATUSLOGO", CfgStatusLogo},
    {0xC9BD, "SOUNDFILEPATH", CfgSoundPath},
    {0x9D1F, "SCREENMODE", CfgScreenMode},
    {0xBEB9, "SOUPOUTBOUNDPATH", CfgSoupExportPath},
    {0x73FE, "STYLEEXCLUDE", CfgStyleExclude},
    {0x839F, "SQUISHPATH", CfgSquishPath},
    {0x9D44, "SCREENROWS", CfgScreenRows},
    {0xB606, "SCREENCOLS", CfgScreenCols},
};
// TSPAREFILE and TSPAREPATH run CfgSpareFile and CfgSparePath, but the related CfgSpareTwoPath
// belongs to SPARETWOPATH under S. The T is part of the hashed name and cannot be left out.
const KeywordEntry kLetterT[] = {
    {0xC328, "TAGLINE", CfgTagline},
    {0xB385, "TEARLINE", CfgTearline},
    {0x09DF, "TEMPLATE", CfgTemplate},
    {0x4065, "TIMEOUT", CfgTimeout},
    {0xE4C0, "TWITSUBJECT", CfgTwitSubject},
    {0xD530, "TAGLINESON", CfgTaglinesOn},
    {0xF277, "TWITSENDER", CfgTwitName},
    {0x617D, "TSPAREFILE", CfgSpareFile},
    {0x6A3B, "TIMEZONEHHMM", CfgTimezone},
    {0x51AD, "TSPAREPATH", CfgSparePath},
    {0x8111, "TWITACTION", CfgTwitMode},
    {0xAC5B, "TWITTOO", CfgTwitTo},
    {0xDA9A, "TEMPLATEDIR", CfgTemplatePath},
    {0x7621, "TAGLINEMARK", CfgTagChar},
    {0xD36F, "TEMPLATEBYDEST", CfgTemplateByDest},
    {0x4B4B, "TIMEOUTSAVE", CfgTimeoutSave},
};
// USERLIST is accepted and goes to CfgNothing. The handler CfgUserListFile belongs to
// USERNAMELIST, whose old name is NAMELISTFILE, and not to the keyword that resembles it more.
const KeywordEntry kLetterU[] = {
    {0xE81A, "USERLIST", CfgNothing},
    {0x1161, "USERNAME", CfgUsername},
    {0xDBB6, "USEFWDKLUDGES", CfgFwdKludges},
    {0x45C3, "USEFLAGSKLUDGE", CfgUseFlags},
    {0xED7B, "USEINTLKLUDGE", CfgUseIntl},
    {0xFA84, "UUDECODEDIR", CfgUudecodePath},
    {0x0350, "USERNAMELIST", CfgUserListFile},
    {0xE706, "USEMSGIDKLUDGE", CfgUseMsgid},
};
// None of these three handlers appears in kOldNames, so each of them can be reached by one
// spelling only.
const KeywordEntry kLetterV[] = {
    {0x5563, "VIEWHIDDENLINES", CfgViewHidden},
    {0xF93D, "VIEWALLQUOTES", CfgViewQuotes},
    {0xE51F, "VIEWKLUDGELINES", CfgViewKludges},
};
// WRAPAROUND and WINDOWSHADOWS begin with W as well, but they are old names for DISPLAYWRAP and
// SHADOWWINDOWS and are therefore not listed here.
const KeywordEntry kLetterW[] = {
    {0x33B3, "WRITETODEFAULT", CfgDefaultTo},
    {0x7ABB, "WILDCATOPTION", CfgWildcatOption},
};
// Four of these have old names built on other words: CHARSET, CHARSETEXPORT, CHARSETIMPORT and
// ESCAPETABLE. XPOSTMODE starts with X but is the old form of CROSSPOSTMODE, so its current entry
// is under C.
const KeywordEntry kLetterX[] = {
    {0x29CB, "XLATEXPORT", CfgXlatExport},
    {0xCE6A, "XLATIMPORT", CfgXlatImport},
    {0x6CC5, "XLATESCAPE", CfgXlatEscape},
    {0x50EF, "XLATLOCAL", CfgXlatLocal},
    {0x86B5, "XLATDIRECTORY", CfgXlatPath},
    {0x840A, "XLATTABLE", CfgXlatTable},
};
// A single entry still has to be an array, because list_of accepts nothing else.
const KeywordEntry kLetterZ[] = {
    {0xAF4B, "ZONEGATEMODE", CfgZoneGate},
};
// Superseded names in one list without regard to initial letter. The comment after an entry names
// the current keyword, whose handler the entry must share. Entries without a current keyword are
// of two kinds: those with CfgNothing are merely recognised, while those with a CfgLegacy handler
// still have a function of their own. As the first letter plays no part in this search, the hash
// alone must tell these entries apart. A keyword that is renamed moves its former name and hash
// here, so that existing configurations keep working where old names are allowed.
const KeywordEntry kOldNames[] = {
    {0x3DA4, "BESTAKANETMAIL", CfgBestAkaNet},  // AKABESTNETMAIL
    {0x4119, "NEXTUNREADAREA", CfgNextUnread},  // AREANEXTUNREAD
    {0x46C0, "EXCLUDEAREAS", CfgAreaExclude},  // AREAEXCLUDE
    {0x0C6C, "FREQAREA", CfgFreqArea},  // AREAFREQTARGET
    {0xA8C8, "INCLUDEAREAS", CfgAreaInclude},  // AREAINCLUDE
    {0x9292, "SHOWBOARDNUMBERS", CfgAreaBoardNumbers},  // AREABOARDNUMBERS
    {0xBB00, "SORTAREALIST", CfgAreaSort},  // AREAORDERKEYS
    {0x114F, "RENAMEAREA", CfgAreaRename},  // AREANEWECHOID
    {0x5E41, "SCANAREA", CfgAreaScan},  // AREASCAN
    {0x6268, "FIRSTAREA", CfgAreaStart},  // AREAENTERFIRST
    {0x641A, "DELETEORIGINAL", CfgAskDeleteOriginal},  // ASKDELETEORIGINAL
    {0x4CD0, "CCATTRIBUTES", CfgAttrCarbonCopy},  // ATTRCARBONCOPY
    {0x777B, "RECEIPTATTRIBUTES", CfgAttrReceipt},  // ATTRRECEIPT
    {0xED8A, "ECHOATTRIBUTES", CfgAttrEcho},  // ATTRECHO
    {0xACA5, "LOCALATTRIBUTES", CfgAttrLocal},  // ATTRLOCAL
    {0xCA95, "NETATTRIBUTES", CfgAttrNet},  // ATTRNET
    {0x0BEF, "EDITTRIGGERS", CfgEditTriggersOn},  // BINDEDITTRIGGERS
    {0xD243, "COMPATNUMBER", CfgLegacyNumber},  // BACKCOMPATNUMBER
    {0x9955, "LOCALBEEP", CfgBeepLocal},  // BEEPLOCAL
    {0xD39D, "SAYBIBI", CfgBeeps},  // BEEPS
    {0x3743, "CCMODE", CfgCarbonCopy},  // CARBONCOPY
    {0x24B2, "RECEIPTFILE", CfgReceiptTextFile},  // CONFIRMRECEIPTTEXT
    {0x9728, "XPOSTMODE", CfgCrosspostMode},  // CROSSPOSTMODE
    {0x4306, "ECHOCONTROL", CfgCtlEcho},  // CTLECHO
    {0xDCD6, "LOCALCONTROL", CfgCtlLocal},  // CTLLOCAL
    {0x0E5B, "NETCONTROL", CfgCtlNet},  // CTLNET
    {0xFC96, "FIRSTUNREAD", CfgStartAfterLastread},  // DISPLAYFIRSTUNREAD
    {0xCDEA, "WRAPAROUND", CfgListWrap},  // DISPLAYWRAP
    {0xB370, "HIGHLIGHTLOCAL", CfgHighlightLocal},  // DISPLAYLOCALHIGHLIGHT
    {0x6437, "MARGIN", CfgDisplayMargin},  // DISPLAYMARGIN
    {0xCB2D, "SCROLLBARCOLUMN", CfgScrollBarColumn},  // DISPLAYSCROLLBAR
    {0x8F99, "REALMSGNUMBERS", CfgRealMsgNumbers},  // DISPLAYREALMSGNO
    {0x7EFA, "TABWIDTH", CfgTabWidth},  // DISPLAYTABS
    {0x07C8, "SHELLPROMPT", CfgShellPrompt},  // DISPLAYSHELLPROMPT
    {0x752A, "OLDDUMMY", CfgNothing},  // DUMMY
    {0x3068, "EDITORFIRSTFLAG", CfgEditFirstFlag},  // EDITFIRSTFLAG
    {0x02D9, "AUTOSAVETIME", CfgEditSaveInterval},  // EDITSAVEINTERVAL
    {0xB98A, "RENEWDATE", CfgEditRenewDate},  // EDITRENEWDATE
    {0x490D, "SAVEWITHLF", CfgEditSaveLf},  // EDITSAVELF
    {0xB6FA, "INPUTMODE2", CfgEditInputMode},  // EDITINPUTMODE
    {0x4701, "HARDLINEMARK", CfgEditHardLineMark},  // EDITHARDLINEMARK
    {0x69FF, "USEHARDLINEMARK", CfgEditHardLineMarks},  // EDITHARDLINEMARKS
    {0xEF54, "PREFERINTERNAL", CfgEditPreferInternal},  // EDITPREFERINTERNAL
    {0x09A9, "MIXCASE", CfgEditNameCase},  // EDITNAMECASE
    {0xA530, "TEXTLIMIT", CfgEditTextLimit},  // EDITTEXTLIMIT
    {0xDC37, "RECOVERYFILE", CfgEditMsgFile},  // EDITMSGFILE
    {0x620A, "EDITOROLD", CfgNothing},  // no current keyword
    {0x1F1D, "REPREFIX", CfgEditRePrefix},  // EDITREPREFIX
    {0x388C, "SAVEPROMPT", CfgEditSavePrompt},  // EDITSAVEPROMPT
    {0x0DA4, "SPELLCHECKER", CfgEditSpellCheck},  // EDITSPELLCHECK
    {0x97BB, "UNDELETESIZE", CfgEditUndelete},  // EDITUNDELETE
    {0x4BD0, "HIGHWATER", CfgFidoHighwater},  // FIDOHIGHWATER
    {0x87DB, "LASTREAD", CfgFidoLastread},  // FIDOLASTREADFILE
    {0x161D, "FIDOUSERNUMBER", CfgFidoUser},  // FIDOUSER
    {0x9846, "MSGUSER", CfgFidoUser},  // FIDOUSER
    {0x2E9C, "FILEOLD", CfgNothing},  // no current keyword
    {0xE16D, "HUDSONOLD", CfgNothing},  // no current keyword
    {0x2730, "KESTHELP", CfgLegacyHelpFile},  // no current keyword
    {0x6760, "KESTKEYS", CfgLegacyKeyFile},  // no current keyword
    {0xA967, "KESTLANG", CfgLegacyLanguageFile},  // no current keyword
    {0x8918, "KESTRAND", CfgLegacyRandomFile},  // no current keyword
    {0xB86E, "KESTXLAT", CfgLegacyXlatFile},  // no current keyword
    {0x5510, "HUDSONDIR", CfgHudsonPath},  // HUDSONPATH
    {0x22B4, "QUICKBBSPATH", CfgHudsonPath},  // HUDSONPATH
    {0x573F, "STARTFLUSH", CfgStartFlush},  // KEYSTARTFLUSH
    {0xB984, "CURSORREMAPOFF", CfgKeyRemap},  // KEYREMAPOFF
    {0x7540, "STARTKEYS", CfgStartKeys},  // KEYSTROKES
    {0x836F, "LOGNAME", CfgLogFile},  // LOGPATHNAME
    {0x2C11, "GROUPMEMBER", CfgMember},  // MEMBERAREAS
    {0x2736, "LISTHEADERSONLY", CfgListHeadersOnly},  // MSGLISTHEADERSONLY
    {0x29D1, "LISTONENTRY", CfgListFirst},  // MSGLISTONENTRY
    {0xA6C4, "NICKNAMES", CfgNicknameFile},  // NICKNAMEFILE
    {0x0A14, "NETTEARLINE", CfgLegacyNetTearline},  // no current keyword
    {0x0D23, "OUTFILE", CfgOutputFile},  // OUTPUTFILENAME
    {0xAEE6, "SWAPEMS", CfgLegacySwapEms},  // no current keyword
    {0xBBE1, "SWAPEXT", CfgLegacySwapExt},  // no current keyword
    {0x01A5, "NODELISTOLD", CfgNothing},  // no current keyword
    {0x72E4, "ORIGINOLD", CfgNothing},  // no current keyword
    {0x8D76, "PRINTOLD", CfgNothing},  // no current keyword
    {0x9446, "REBUILD", CfgNothing},  // no current keyword
    {0x2FB8, "MEMOLD", CfgNothing},  // no current keyword
    {0x5A82, "BLANKQUOTELINES", CfgQuoteBlankLines},  // QUOTEBLANKLINES
    {0xCCE6, "BLANKER", CfgScreenSaver},  // SCREENSAVER
    {0x2792, "STOREDFLAG2", CfgLegacySFlag2},  // SSTOREDFLAG2
    {0x0B74, "COLUMNS", CfgScreenCols},  // SCREENCOLS
    {0x86A5, "ROWS", CfgScreenRows},  // SCREENROWS
    {0x40D0, "WINDOWSHADOWS", CfgShadows},  // SHADOWWINDOWS
    {0x387C, "SCREENOLD", CfgNothing},  // no current keyword
    {0x2791, "STOREDFLAG1", CfgLegacySFlag1},  // SSTOREDFLAG1
    {0xCC09, "SEMAPHOREFILE", CfgSemaphore},  // SEMAPHORE
    {0x895B, "SHARE", CfgShareMode},  // SHAREOPENMODE
    {0x0F7C, "SOUPOLD", CfgNothing},  // no current keyword
    {0x9F84, "SOUPECHO", CfgSoupDefaultArea},  // SOUPDEFAULTAREA
    {0xDC43, "SHOWSTYLECODES", CfgStyleCodes},  // STYLECODESHOW
    {0x0C0A, "TWITOLD", CfgNothing},  // no current keyword
    {0x7C76, "TWITHANDLING", CfgTwitMode},  // TWITACTION
    {0x7D27, "NAMELISTFILE", CfgUserListFile},  // USERNAMELIST
    {0x967F, "SYSOP", CfgUsername},  // USERNAME
    {0x7967, "CHARSET", CfgXlatTable},  // XLATTABLE
    {0x5E01, "ESCAPETABLE", CfgXlatEscape},  // XLATESCAPE
    {0xB300, "CHARSETEXPORT", CfgXlatExport},  // XLATEXPORT
    {0x54A1, "CHARSETIMPORT", CfgXlatImport},  // XLATIMPORT
};

// Takes the array by reference so that the compiler deduces N: kLetterJ gives a count of 2 and
// kLetterZ a count of 1. Entries can be added or removed without a separate count to maintain, and
// passing a plain pointer does not compile.
template <size_t N>
constexpr KeywordList list_of(const KeywordEntry (&a)[N]) {
  // KeywordList has default member initialisers, so this braced form needs C++14 or later. The
  // view points into the array itself, which has static storage and outlives every view.
  return KeywordList{a, N};
}

}  // namespace

// Chooses the list by exact match on an upper-case letter; a lower-case one gets the empty list,
// which is why FindKeyword folds its argument first. A new letter array needs a case here too,
// since an array without one is never searched.
KeywordList KeywordsOfLetter(char letter) {
  switch (letter) {
    case 'A': return list_of(kLetterA);
    case 'B': return list_of(kLetterB);
    case 'C': return list_of(kLetterC);
    case 'D': return list_of(kLetterD);
    case 'E': return list_of(kLetterE);
    case 'F': return list_of(kLetterF);
    case 'G': return list_of(kLetterG);
    case 'H': return list_of(kLetterH);
    case 'I': return list_of(kLetterI);
    case 'J': return list_of(kLetterJ);
    case 'K': return list_of(kLetterK);
    case 'L': return list_of(kLetterL);
    case 'M': return list_of(kLetterM);
    case 'N': return list_of(kLetterN);
    case 'O': return list_of(kLetterO);
    case 'P': return list_of(kLetterP);
    case 'Q': return list_of(kLetterQ);
    case 'R': return list_of(kLetterR);
    case 'S': return list_of(kLetterS);
    case 'T': return list_of(kLetterT);
    case 'U': return list_of(kLetterU);
    case 'V': return list_of(kLetterV);
    case 'W': return list_of(kLetterW);
    case 'X': return list_of(kLetterX);
    // Y is absent because no current keyword starts with it. The first such keyword would need
    // both an array and a case before this one.
    case 'Z': return list_of(kLetterZ);
    // The empty view holds a null pointer and a count of 0, so begin and end are equal and a
    // range-for over it does nothing. Callers need no check for unknown letters, digits or
    // punctuation.
    default: return {};
  }
}

// Returns the complete list, with the entries that go to CfgNothing included; a caller that wants
// only real aliases has to filter by handler.
KeywordList OldKeywordNames() { return list_of(kOldNames); }

// Compares by hash and not by handler, so a second keyword or an alias for CfgInternet would need
// its own test here. At present no old name leads to that handler. The placeholder is a string
// literal and stays valid for the whole run.
const char* CfgTraceArgument(uint16_t hash, const char* argument) {
  // The internet settings hold a password: a trace never shows them.
  if (hash == keyword_hash("INTERNET")) return "(not shown)";
  // The caller's own pointer is handed back without a copy, so the text is valid only as long as
  // the caller's buffer and shows later changes to it.
  return argument;
}

// Looks through at most two lists, one entry at a time, so entry order has no effect while the
// hashes are unique. For example, 's' with 0x967F (SYSOP) finds nothing under S, then matches in
// the old names and returns the entry that holds CfgUsername. With allow_old false the same call
// gives null. A match on an alias returns the alias entry, so its name field is the old spelling
// and only the handler is the current one.
const KeywordEntry* FindKeyword(char first, uint16_t hash, bool allow_old) {
  // Subtracting 32 is the ASCII step from lower to upper case: 'k' is 107 and becomes 75, 'K'.
  // Only the letter is folded here; the hash is compared as it was passed, so it must already be
  // that of the upper-cased name.
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 32);
  // The view is a temporary, but the loop keeps it alive and its entries lie in static arrays. The
  // address returned therefore stays valid after the function ends, and the caller must not free
  // it.
  for (const KeywordEntry& e : KeywordsOfLetter(first))
    if (e.hash == hash) return &e;
  // Current names come first, so an old name is considered only once the letter's list has failed.
  if (allow_old)
    for (const KeywordEntry& e : OldKeywordNames())
      if (e.hash == hash) return &e;
  // The caller has to test for null before it uses the handler.
  return nullptr;
}
