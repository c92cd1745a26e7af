#include "config/keyword_table.h"

#include "config/keyword_handlers.h"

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
    {0x4C32, "AREAFLAG5", CfgAreaFlag5},
    {0x5B0A, "ATTRLOCAL", CfgAttrLocal},
    {0x088E, "ATSTARTUP1", CfgAtStartup1},
    {0xCE24, "ADEPTPATH", CfgAdeptPath},
    {0xEEB7, "ATPOSTING", CfgAtPosting},
    {0x405D, "AUTOECHOIDS", CfgAutoEchoIds},
    {0xF9CB, "ATTRADDED1", CfgAttrAdded1},
    {0xB8A5, "AREASCANSKIP", CfgAreaScanExcl},
    {0x9441, "AREANETTEXT1", CfgAreaNetText1},
    {0xB829, "AREAOPTION1", CfgAreaOption1},
    {0xE7B4, "AREANEWS", CfgAreaNews},
    {0x95BF, "AREAKEEPMARKS", CfgAreaKeepMarks},
    {0x8C04, "AREABOARDNUMBERS", CfgAreaBoardNumbers},
    {0xFE31, "ATTRECHO", CfgAttrEcho},
    {0x4913, "AREASCROLLBAR", CfgAreaScrollBar},
    {0x9442, "AREANETTEXT2", CfgAreaNetText2},
    {0xF9C8, "ATTRADDED2", CfgAttrAdded2},
    {0x4C30, "AREAFLAG7", CfgAreaFlag7},
    {0xD717, "AREAENTERFIRST", CfgAreaStart},
    {0x4C36, "AREAFLAG1", CfgAreaFlag1},
    {0xFA34, "AREALAYOUT", CfgAreaLayout},
    {0x844C, "AREAWIDTH", CfgAreaWidth},
    {0x1078, "AREAPERSONALBACK", CfgAreaPmScanIncl},
    {0x8B6B, "AREAPERSONALSKIP", CfgAreaPmScanExcl},
    {0xFE26, "ATTRATTACH", CfgAttrAttach},
    {0x4C35, "AREAFLAG2", CfgAreaFlag2},
    {0x282A, "AREAEMAIL", CfgAreaEmail},
    {0x8BBB, "ATTREMAIL", CfgAttrEmail},
    {0xE747, "ATTRCARBONCOPY", CfgAttrCarbonCopy},
    {0x42FF, "ADDRBOOKENTRY", CfgAddressMacro},
    {0x7D7E, "AREASCANRULE", CfgAreaScanRule},
    {0xBE7B, "AREAFLAG03", CfgAreaFlag3},
    {0x4C58, "AREAINCLUDE", CfgAreaInclude},
    {0xA945, "AREACOUNT", CfgAreaCount},
    {0x027D, "AREAPERSONALSCAN", CfgAreaPmScan},
    {0xF1E8, "AREASCANLETTERS", CfgAreaScanLetters},
    {0x027E, "ATTRNET", CfgAttrNet},
    {0x94F0, "AREACMDMODE", CfgAreaCmdMode},
    {0xFB4D, "AREAEXCLUDE", CfgAreaExclude},
    {0xB82A, "AREAOPTION2", CfgAreaOption2},
    {0x3DCA, "AREARESOLVE", CfgAreaResolve},
    {0xA98E, "ADDRESSMATCH", CfgAddressMatch},
    {0x088D, "ATSTARTUP2", CfgAtStartup2},
    {0x6B31, "AREANEWECHOID", CfgAreaRename},
    {0x4BB0, "AREATEXT4", CfgAreaText4},
    {0x5D11, "ATTRNEWS", CfgAttrNews},
    {0xE743, "AREAKINDORDER", CfgAreaKindOrder},
    {0xB82B, "AREAOPTION3", CfgAreaOption3},
};
const KeywordEntry kLetterB[] = {
    {0xC86F, "BEEPTOYOU", CfgRecordArgument},
    {0xC9C6, "BEEPS", CfgRecordArgument},
    {0x1848, "BSTOREDNUMBER", CfgRecordArgument},
    {0x9FCF, "BEEPLOCAL", CfgRecordArgument},
    {0x9D61, "BTRIGGERCHECK", CfgRecordArgument},
};
const KeywordEntry kLetterC[] = {
    {0x4614, "CRECEIPTTEXTFILE", CfgRecordArgument},
    {0x5B8E, "CMDASKMODE", CfgRecordArgument},
    {0xC693, "CRANDOMPATH", CfgRecordArgument},
    {0xEDFB, "CHANGEBODYMODE", CfgRecordArgument},
    {0xDDB3, "COLOURVALUE", CfgRecordArgument},
    {0x5170, "COMPATIBLE", CfgRecordArgument},
    {0x55BF, "CTLLOCAL", CfgRecordArgument},
    {0xD3B1, "CTLNET", CfgRecordArgument},
    {0x494D, "CTLNEWS", CfgRecordArgument},
    {0xF824, "CARBONCOPY", CfgRecordArgument},
    {0xAD45, "COLOURSCHEME", CfgRecordArgument},
    {0x05F1, "CTLGROUP", CfgRecordArgument},
    {0x89A0, "COLOURCELL", CfgRecordArgument},
    {0x850E, "CTLEMAIL", CfgRecordArgument},
    {0xEA6D, "CTLECHO", CfgRecordArgument},
};
const KeywordEntry kLetterD[] = {
    {0xB497, "DISPLAYTABS", CfgRecordArgument},
    {0xE417, "DUMMY", CfgRecordArgument},
    {0xDB15, "DISPLAYHEADER", CfgRecordArgument},
    {0xA8CE, "DISPLAYSTATUS", CfgRecordArgument},
    {0xEB71, "DISPLAYFIRSTUNREAD", CfgRecordArgument},
    {0xC02D, "DISPLAYMSGOPTION", CfgRecordArgument},
    {0x88FF, "DISPLAYPOS1", CfgRecordArgument},
    {0x93B4, "DISPLAYBOARD", CfgRecordArgument},
    {0xF96E, "DISPLAYSIZE1", CfgRecordArgument},
    {0x36A3, "DISPLAYTEXTOPTION", CfgRecordArgument},
    {0xD895, "DISPLAYLISTPOS", CfgRecordArgument},
    {0xF96D, "DISPLAYSIZE2", CfgRecordArgument},
    {0xC095, "DISPLAYWRAP", CfgRecordArgument},
    {0xD1CF, "DISPLAYMARGIN", CfgRecordArgument},
    {0x88FC, "DISPLAYPOS2", CfgRecordArgument},
    {0x102F, "DISPLAYSHELLPROMPT", CfgRecordArgument},
    {0xF028, "DISPLAYREADEROPTION", CfgRecordArgument},
    {0x88FD, "DISPLAYPOS3", CfgRecordArgument},
};
const KeywordEntry kLetterE[] = {
    {0x662C, "EDITCOMMENT", CfgRecordArgument},
    {0xF1C3, "EDITOR", CfgRecordArgument},
    {0xE167, "EDITSPELLCHECK", CfgRecordArgument},
    {0x4C34, "EDITUNDELETE", CfgRecordArgument},
    {0x48EB, "EDITBIT2", CfgRecordArgument},
    {0xE3BF, "EVENTSOUND", CfgEvent},
    {0x397B, "EXTRA", CfgRecordArgument},
    {0x046B, "EDITCHAR2", CfgRecordArgument},
    {0x87E7, "EZYCOMPATH", CfgEzycomPath},
    {0x41CF, "EZYCOMUSERPATH", CfgEzycomUserPath},
    {0x3801, "EDITNUMBER1", CfgRecordArgument},
    {0x25CB, "EDITPAIR1", CfgRecordArgument},
    {0x1CB4, "ENDOFGROUP", CfgEndGroup},
    {0x5B7B, "EZYCOMUSER", CfgRecordArgument},
    {0x48E0, "EDITBIT9", CfgRecordArgument},
    {0x21FC, "EDITBIT10", CfgRecordArgument},
    {0x48E9, "EDITBIT0", CfgRecordArgument},
    {0x0468, "EDITCHAR1", CfgRecordArgument},
    {0x48EF, "EDITBIT6", CfgRecordArgument},
    {0x25C8, "EDITPAIR2", CfgRecordArgument},
    {0x4AAE, "EDITMARGIN1", CfgRecordArgument},
    {0x21FD, "EDITBIT11", CfgRecordArgument},
    {0x48E1, "EDITBIT8", CfgRecordArgument},
    {0x48E8, "EDITBIT1", CfgRecordArgument},
    {0xE712, "ECTLOPTION", CfgRecordArgument},
    {0x57C9, "EDITIMPORTCHAR", CfgRecordArgument},
    {0x14C2, "EDITRECOVERY", CfgRecordArgument},
    {0x4AAD, "EDITMARGIN2", CfgRecordArgument},
    {0x0FFC, "EDITFILEMARK", CfgRecordArgument},
    {0xA23D, "EXTPROGRAM", CfgRecordArgument},
    {0x48EE, "EDITBIT7", CfgRecordArgument},
    {0x48EA, "EDITBIT3", CfgRecordArgument},
    {0x3802, "EDITNUMBER2", CfgRecordArgument},
    {0x3FCC, "EDITTRIGGER", CfgRecordArgument},
    {0x7975, "EDITKINDS", CfgRecordArgument},
    {0x48ED, "EDITBIT4", CfgRecordArgument},
    {0x72E9, "EXTOPTIONS", CfgRecordArgument},
    {0xBE0E, "EDITSAVEITEM", CfgRecordArgument},
    {0x48EC, "EDITBIT5", CfgRecordArgument},
};
const KeywordEntry kLetterF[] = {
    {0x069B, "FIDOMSGTYPE", CfgFidoMsgType},
    {0x9BC6, "FILEEXT", CfgFileExt},
    {0x1364, "FREQOPTIONS", CfgRecordArgument},
    {0x1B68, "FREQADDRPAIR", CfgRecordArgument},
    {0x51D5, "FIDONULTOLF", CfgRecordArgument},
    {0xD67E, "FILELISTOPTION", CfgRecordArgument},
    {0x45C1, "FIDOHIGHWATER", CfgRecordArgument},
    {0x5F81, "FILEDEPENDENCY", CfgRecordArgument},
    {0x159A, "FIDOUSER", CfgRecordArgument},
    {0x4249, "FSTOREDTEXT", CfgRecordArgument},
    {0x00F1, "FIDOLASTREADFILE", CfgFidoLastread},
    {0xBA2A, "FAREAFLAG13", CfgRecordArgument},
    {0xE278, "FNODELISTFILE", CfgRecordArgument},
    {0x1CE3, "FSAVEOPTION", CfgRecordArgument},
    {0xB67A, "FILESHORTNAME", CfgRecordArgument},
};
const KeywordEntry kLetterG[] = {
    {0x7165, "GIF", CfgRecordArgument},
    {0x1C9B, "GROUP", CfgGroup},
    {0x4458, "GLOBALHOME", CfgGlobalHome},
    {0x2B23, "GCONTROLPATH", CfgRecordArgument},
    {0x52BF, "GKESTLISTPATH", CfgRecordArgument},
    {0xED42, "GKESTUSER", CfgRecordArgument},
};
const KeywordEntry kLetterH[] = {
    {0x52A7, "HUDSONPATH", CfgHudsonPath},
    {0x2563, "HUDSONWARNSIZE", CfgRecordArgument},
    {0x8B9F, "HFRIEND", CfgRecordArgument},
    {0xD628, "HUDSONLISTPATH", CfgRecordArgument},
    {0x8E3B, "HUDSONUSER", CfgRecordArgument},
};
const KeywordEntry kLetterI[] = {
    {0x6280, "INODELISTOPTION", CfgRecordArgument},
    {0xB700, "INTENSEMODE", CfgRecordArgument},
    {0x9340, "IPOSTOPTION", CfgRecordArgument},
    {0xC6C9, "IMPORTMARK1", CfgRecordArgument},
    {0x95E0, "IMPORTREPLACE", CfgRecordArgument},
    {0xB4A5, "IMPORTFILE", CfgRecordArgument},
    {0x2274, "IAREAFLAG19", CfgRecordArgument},
    {0x3126, "INTERNET", CfgRecordArgument},
    {0x5CD2, "ITEXT16", CfgRecordArgument},
    {0x2275, "IAREAFLAG18", CfgRecordArgument},
    {0xC6CA, "IMPORTMARK2", CfgRecordArgument},
    {0x7D24, "IFILEPATH", CfgRecordArgument},
    {0xA208, "IGNORED", CfgRecordArgument},
    {0x2126, "IDENTITY", CfgRecordArgument},
};
const KeywordEntry kLetterJ[] = {
    {0x1200, "JAMPATH", CfgJamPath},
    {0xD147, "JAMPURGEDELETED", CfgRecordArgument},
};
const KeywordEntry kLetterK[] = {
    {0xC90A, "KESTBASEPATH", CfgKestbasePath},
    {0x7903, "KCTLOPTION", CfgRecordArgument},
    {0x69C8, "KEYSTROKES", CfgRecordArgument},
    {0x3510, "KEYDEFAULTS", CfgRecordArgument},
    {0xF68C, "KLUDGENAME", CfgRecordArgument},
    {0x61E9, "KEYREMAPOFF", CfgRecordArgument},
    {0xB70F, "KEYSTARTFLUSH", CfgRecordArgument},
    {0x4503, "KEYBOARDMODE", CfgRecordArgument},
};
const KeywordEntry kLetterL[] = {
    {0x9F1B, "LOADLANGUAGE", CfgRecordArgument},
    {0x540B, "LOOKUPOPTION1", CfgRecordArgument},
    {0xDCD2, "LOOKUPUSERS", CfgRecordArgument},
    {0x5408, "LOOKUPOPTION2", CfgRecordArgument},
    {0xFA7B, "LOGPATHNAME", CfgRecordArgument},
    {0x68AF, "LOGSTYLE", CfgRecordArgument},
    {0x5409, "LOOKUPOPTION3", CfgRecordArgument},
};
const KeywordEntry kLetterM[] = {
    {0xD95D, "MLISTENTRY", CfgRecordArgument},
    {0xABD9, "MSTOREDFLAG", CfgRecordArgument},
    {0xBD91, "MAREAFLAG23", CfgRecordArgument},
    {0xD324, "MSGCMDTARGET", CfgRecordArgument},
    {0xED49, "MLISTERSCROLLBAR", CfgRecordArgument},
    {0xBD96, "MAREAFLAG24", CfgRecordArgument},
    {0xF29D, "MSGDROPDEFAULT", CfgRecordArgument},
    {0x8B60, "MSGDATE", CfgRecordArgument},
    {0x466C, "MAPDRIVELETTER", CfgMapDrive},
    {0xBD90, "MAREAFLAG22", CfgRecordArgument},
    {0x3213, "MLISTERTITLE", CfgRecordArgument},
    {0xBD97, "MAREAFLAG25", CfgRecordArgument},
    {0xD82C, "MEMBERAREAS", CfgMember},
};
const KeywordEntry kLetterN[] = {
    {0x0E0A, "NODELIST", CfgNothing},
    {0xBC82, "NICKNAMEFILE", CfgRecordArgument},
    {0x01AF, "NLOOKUPPATH1", CfgRecordArgument},
    {0x1751, "NODEFLAGNAME", CfgRecordArgument},
    {0x01AC, "NLOOKUPPATH2", CfgRecordArgument},
    {0x01AD, "NLOOKUPPATH3", CfgRecordArgument},
    {0xF881, "NODEMODEMNAME", CfgRecordArgument},
    {0x6337, "NAREATEXT26", CfgRecordArgument},
    {0x6789, "NODELISTPATH", CfgRecordArgument},
    {0x6265, "NODECHECKOPTION", CfgRecordArgument},
    {0x869D, "NSTOREDFLAG", CfgRecordArgument},
};
const KeywordEntry kLetterO[] = {
    {0x8ADC, "ORGANIZATION", CfgRecordArgument},
    {0x4CE5, "ORIGIN", CfgOrigin},
    {0x3C68, "OSWAPMEMORY", CfgRecordArgument},
    {0x0B25, "OUTPUTFILENAME", CfgRecordArgument},
    {0xC4CA, "OTOSSLISTPATH", CfgRecordArgument},
};
const KeywordEntry kLetterP[] = {
    {0xC08B, "PCBOARDPATH", CfgPcboardPath},
    {0xC6AE, "PLAY", CfgRecordArgument},
    {0x7826, "PRINTOPTION", CfgRecordArgument},
    {0x1F9B, "PRINTSETTING1", CfgRecordArgument},
    {0x4D64, "PSTOREDPCB", CfgRecordArgument},
    {0x1C17, "PCBOARDUSER", CfgRecordArgument},
    {0x7FBD, "PRINTER", CfgRecordArgument},
    {0x1F98, "PRINTSETTING2", CfgRecordArgument},
    {0x7D3F, "PRINTERINIT", CfgRecordArgument},
    {0x3074, "PERSONALMAILOPTIONS", CfgRecordArgument},
    {0x5D7D, "PRINTERRESET", CfgRecordArgument},
};
const KeywordEntry kLetterQ[] = {
    {0x98A9, "QWKBADECHO", CfgRecordArgument},
    {0x9A85, "QUOTERIGHTMARGIN", CfgRecordArgument},
    {0x2332, "QWKBBS", CfgRecordArgument},
    {0x2718, "QWKLINKER", CfgRecordArgument},
    {0x58A1, "QTEXT32", CfgRecordArgument},
    {0x3E2C, "QUOTEFILEEXISTS", CfgRecordArgument},
    {0x6F81, "QWKTOSSEDLIST", CfgRecordArgument},
    {0x5A78, "QAREAFLAG34", CfgRecordArgument},
    {0x418E, "QWKREPLYPATH", CfgRecordArgument},
    {0xDE6C, "QDISPLAYINDEX", CfgRecordArgument},
    {0x4D37, "QSTOREDFLAG", CfgRecordArgument},
    {0x6EA7, "QUOTEFILE", CfgRecordArgument},
    {0xA127, "QUOTEPREFIX", CfgRecordArgument},
    {0xD9DB, "QWKCONF", CfgRecordArgument},
    {0x86AA, "QWKINBOUNDPATH", CfgRecordArgument},
};
const KeywordEntry kLetterR[] = {
    {0x5DBC, "REPLYSEARCH", CfgRecordArgument},
    {0x398F, "RAUSERFILE", CfgRaUserFile},
    {0xDDA7, "ROBOTNAMES", CfgRobotName},
    {0x54A9, "REPLYLINKMODE", CfgRecordArgument},
};
const KeywordEntry kLetterS[] = {
    {0x02FB, "SEMAPHORE", CfgRecordArgument},
    {0xE388, "SQUISHSCAN", CfgRecordArgument},
    {0xED9A, "SHAREOPENMODE", CfgShareMode},
    {0x972B, "SQUISHREUSE", CfgRecordArgument},
    {0x5C5E, "SOUPAREA", CfgRecordArgument},
    {0x1163, "SOUPSETTING1", CfgRecordArgument},
    {0x323B, "SOUPEMAILAREA", CfgSoupEmailArea},
    {0x70D2, "SSTOREDFLAG1", CfgRecordArgument},
    {0x6C85, "SCREENPALETTEVALUE", CfgRecordArgument},
    {0xF05A, "STYLECODESHOW", CfgRecordArgument},
    {0x1160, "SOUPSETTING2", CfgRecordArgument},
    {0x6B4D, "SCREENSAVERTIME", CfgRecordArgument},
    {0x70D1, "SSTOREDFLAG2", CfgRecordArgument},
    {0x5F03, "SQUISHUSER", CfgSquishUser},
    {0xE7D5, "SOUPNEWSRC", CfgSoupNewsrc},
    {0x1430, "SQUISHDIRASCRASH", CfgRecordArgument},
    {0x57D5, "SINPUTOPTION", CfgRecordArgument},
    {0xDC97, "SPATH2", CfgRecordArgument},
    {0xED0C, "SOUPINBOUNDPATH", CfgRecordArgument},
    {0xD86C, "STATUSCLOCK", CfgRecordArgument},
    {0x4561, "STYLESEPARATORS", CfgRecordArgument},
    {0x1C25, "STEXT35", CfgRecordArgument},
    {0xE3E1, "STATUSLOGO", CfgRecordArgument},
    {0xC9BD, "SOUNDFILEPATH", CfgRecordArgument},
    {0x9D1F, "SCREENMODE", CfgRecordArgument},
    {0xBEB9, "SOUPOUTBOUNDPATH", CfgRecordArgument},
    {0x9282, "STYLECHARS", CfgRecordArgument},
    {0x839F, "SQUISHPATH", CfgSquishPath},
    {0x9D44, "SCREENROWS", CfgRecordArgument},
    {0xB606, "SCREENCOLS", CfgRecordArgument},
};
const KeywordEntry kLetterT[] = {
    {0xC328, "TAGLINE", CfgRecordArgument},
    {0xB385, "TEARLINE", CfgRecordArgument},
    {0x09DF, "TEMPLATE", CfgRecordArgument},
    {0x4065, "TIMEOUT", CfgRecordArgument},
    {0xE4C0, "TWITSUBJECT", CfgRecordArgument},
    {0x2AB0, "TAREAFLAG40", CfgRecordArgument},
    {0xF277, "TWITSENDER", CfgRecordArgument},
    {0x9057, "TAREAFILE39", CfgRecordArgument},
    {0x3CA5, "TCTLVALUE", CfgRecordArgument},
    {0x801C, "TPATH", CfgRecordArgument},
    {0x8111, "TWITACTION", CfgRecordArgument},
    {0x3978, "TWITOPTION", CfgRecordArgument},
    {0xDA9A, "TEMPLATEDIR", CfgRecordArgument},
    {0x7621, "TAGLINEMARK", CfgRecordArgument},
    {0x2AB3, "TAREAFLAG43", CfgRecordArgument},
    {0xA732, "TQUITNOW", CfgRecordArgument},
};
const KeywordEntry kLetterU[] = {
    {0xE81A, "USERLIST", CfgNothing},
    {0x1161, "USERNAME", CfgUsername},
    {0xC196, "UAREAFLAG45", CfgRecordArgument},
    {0xCC06, "UCTLOPTION1", CfgRecordArgument},
    {0xCC05, "UCTLOPTION2", CfgRecordArgument},
    {0xB72C, "UPATH", CfgRecordArgument},
    {0x0350, "USERNAMELIST", CfgRecordArgument},
    {0xCC04, "UCTLOPTION3", CfgRecordArgument},
};
const KeywordEntry kLetterV[] = {
    {0xECD0, "VAREAFLAG47", CfgRecordArgument},
    {0xECDE, "VAREAFLAG49", CfgRecordArgument},
    {0xECDF, "VAREAFLAG48", CfgRecordArgument},
};
const KeywordEntry kLetterW[] = {
    {0xC7D3, "WTONAME", CfgRecordArgument},
    {0x7ABB, "WILDCATOPTION", CfgRecordArgument},
};
const KeywordEntry kLetterX[] = {
    {0x29CB, "XLATEXPORT", CfgRecordArgument},
    {0xCE6A, "XLATIMPORT", CfgRecordArgument},
    {0x6CC5, "XLATESCAPE", CfgRecordArgument},
    {0x50EF, "XLATLOCAL", CfgRecordArgument},
    {0x86B5, "XLATDIRECTORY", CfgRecordArgument},
    {0x840A, "XLATTABLE", CfgRecordArgument},
};
const KeywordEntry kLetterZ[] = {
    {0x802C, "ZFILEOPTION", CfgRecordArgument},
};
const KeywordEntry kOldNames[] = {
    {0x64D2, "AREADEFAULTON", CfgAreaOption3},  // AREAOPTION3
    {0x9C7B, "STARTUPOPTION2", CfgAtStartup2},  // ATSTARTUP2
    {0x46C0, "EXCLUDEAREAS", CfgAreaExclude},  // AREAEXCLUDE
    {0xEC47, "NETAREATEXT1", CfgAreaNetText1},  // AREANETTEXT1
    {0xA8C8, "INCLUDEAREAS", CfgAreaInclude},  // AREAINCLUDE
    {0x9292, "SHOWBOARDNUMBERS", CfgAreaBoardNumbers},  // AREABOARDNUMBERS
    {0xBB00, "SORTAREALIST", CfgAreaSort},  // AREAORDERKEYS
    {0x114F, "RENAMEAREA", CfgAreaRename},  // AREANEWECHOID
    {0x5E41, "SCANAREA", CfgAreaScan},  // AREASCAN
    {0x6268, "FIRSTAREA", CfgAreaStart},  // AREAENTERFIRST
    {0x0A62, "POSTINGOPTION", CfgAtPosting},  // ATPOSTING
    {0x4CD0, "CCATTRIBUTES", CfgAttrCarbonCopy},  // ATTRCARBONCOPY
    {0x5471, "ADDEDATTRIBUTES", CfgAttrAdded1},  // ATTRADDED1
    {0xED8A, "ECHOATTRIBUTES", CfgAttrEcho},  // ATTRECHO
    {0xACA5, "LOCALATTRIBUTES", CfgAttrLocal},  // ATTRLOCAL
    {0xCA95, "NETATTRIBUTES", CfgAttrNet},  // ATTRNET
    {0x7907, "TRIGGERCHECK", CfgRecordArgument},  // BTRIGGERCHECK
    {0xFC2E, "STOREDNUMBER", CfgRecordArgument},  // BSTOREDNUMBER
    {0x9955, "LOCALBEEP", CfgRecordArgument},  // BEEPLOCAL
    {0xD39D, "SAYBIBI", CfgRecordArgument},  // BEEPS
    {0x3743, "CCMODE", CfgRecordArgument},  // CARBONCOPY
    {0x24B2, "RECEIPTFILE", CfgRecordArgument},  // CRECEIPTTEXTFILE
    {0x7B9F, "BODYEDITMODE", CfgRecordArgument},  // CHANGEBODYMODE
    {0x4306, "ECHOCONTROL", CfgRecordArgument},  // CTLECHO
    {0xDCD6, "LOCALCONTROL", CfgRecordArgument},  // CTLLOCAL
    {0x0E5B, "NETCONTROL", CfgRecordArgument},  // CTLNET
    {0xFC96, "FIRSTUNREAD", CfgRecordArgument},  // DISPLAYFIRSTUNREAD
    {0xCDEA, "WRAPAROUND", CfgRecordArgument},  // DISPLAYWRAP
    {0x75A9, "HEADEROPTION", CfgRecordArgument},  // DISPLAYHEADER
    {0x6437, "MARGIN", CfgRecordArgument},  // DISPLAYMARGIN
    {0xE3BD, "MSGCMDOPTION", CfgRecordArgument},  // DISPLAYMSGOPTION
    {0x75FE, "READEROPTION", CfgRecordArgument},  // DISPLAYREADEROPTION
    {0x7EFA, "TABWIDTH", CfgRecordArgument},  // DISPLAYTABS
    {0x07C8, "SHELLPROMPT", CfgRecordArgument},  // DISPLAYSHELLPROMPT
    {0x752A, "OLDDUMMY", CfgRecordArgument},  // DUMMY
    {0x24C2, "EDITOROPTION0", CfgRecordArgument},  // EDITBIT0
    {0x26CA, "EDITORNUMBER", CfgRecordArgument},  // EDITNUMBER1
    {0x24C3, "EDITOROPTION1", CfgRecordArgument},  // EDITBIT1
    {0x24C0, "EDITOROPTION2", CfgRecordArgument},  // EDITBIT2
    {0x24C1, "EDITOROPTION3", CfgRecordArgument},  // EDITBIT3
    {0xF828, "FILEMARK", CfgRecordArgument},  // EDITFILEMARK
    {0x24C6, "EDITOROPTION4", CfgRecordArgument},  // EDITBIT4
    {0x24C5, "EDITOROPTION7", CfgRecordArgument},  // EDITBIT7
    {0x09A9, "MIXCASE", CfgRecordArgument},  // EDITBIT9
    {0x8E96, "EDITORNUMBER2", CfgRecordArgument},  // EDITNUMBER2
    {0xDC37, "RECOVERYFILE", CfgRecordArgument},  // EDITRECOVERY
    {0x620A, "EDITOROLD", CfgNothing},  // no current keyword
    {0xA7D6, "EDITOROPTION10", CfgRecordArgument},  // EDITBIT10
    {0xA7D7, "EDITOROPTION11", CfgRecordArgument},  // EDITBIT11
    {0x0DA4, "SPELLCHECKER", CfgRecordArgument},  // EDITSPELLCHECK
    {0x97BB, "UNDELETESIZE", CfgRecordArgument},  // EDITUNDELETE
    {0x4BD0, "HIGHWATER", CfgRecordArgument},  // FIDOHIGHWATER
    {0x87DB, "LASTREAD", CfgFidoLastread},  // FIDOLASTREADFILE
    {0x161D, "FIDOUSERNUMBER", CfgRecordArgument},  // FIDOUSER
    {0x9846, "MSGUSER", CfgRecordArgument},  // FIDOUSER
    {0x2E9C, "FILEOLD", CfgNothing},  // no current keyword
    {0xE16D, "HUDSONOLD", CfgNothing},  // no current keyword
    {0x2730, "KESTHELP", CfgLegacyHelpFile},  // no current keyword
    {0x6760, "KESTKEYS", CfgLegacyKeyFile},  // no current keyword
    {0xA967, "KESTLANG", CfgLegacyLanguageFile},  // no current keyword
    {0x8918, "KESTRAND", CfgLegacyRandomFile},  // no current keyword
    {0xB86E, "KESTXLAT", CfgLegacyXlatFile},  // no current keyword
    {0x5510, "HUDSONDIR", CfgHudsonPath},  // HUDSONPATH
    {0x22B4, "QUICKBBSPATH", CfgHudsonPath},  // HUDSONPATH
    {0x573F, "STARTFLUSH", CfgRecordArgument},  // KEYSTARTFLUSH
    {0xB984, "CURSORREMAPOFF", CfgRecordArgument},  // KEYREMAPOFF
    {0x7540, "STARTKEYS", CfgRecordArgument},  // KEYSTROKES
    {0x836F, "LOGNAME", CfgRecordArgument},  // LOGPATHNAME
    {0x2C11, "GROUPMEMBER", CfgMember},  // MEMBERAREAS
    {0x6A1E, "MSGAREAFLAG22", CfgRecordArgument},  // MAREAFLAG22
    {0x6A1F, "MSGAREAFLAG23", CfgRecordArgument},  // MAREAFLAG23
    {0xA6C4, "NICKNAMES", CfgRecordArgument},  // NICKNAMEFILE
    {0x0A14, "NETTEARLINE", CfgRecordArgument},  // no current keyword
    {0x0D23, "OUTFILE", CfgRecordArgument},  // OUTPUTFILENAME
    {0xAEE6, "SWAPEMS", CfgRecordArgument},  // no current keyword
    {0xBBE1, "SWAPEXT", CfgRecordArgument},  // no current keyword
    {0x01A5, "NODELISTOLD", CfgNothing},  // no current keyword
    {0x72E4, "ORIGINOLD", CfgNothing},  // no current keyword
    {0x8D76, "PRINTOLD", CfgNothing},  // no current keyword
    {0x9446, "REBUILD", CfgNothing},  // no current keyword
    {0x2FB8, "MEMOLD", CfgNothing},  // no current keyword
    {0x9F2F, "INDEXDISPLAY", CfgRecordArgument},  // QDISPLAYINDEX
    {0xCCE6, "BLANKER", CfgRecordArgument},  // SCREENSAVERTIME
    {0x2792, "STOREDFLAG2", CfgRecordArgument},  // SSTOREDFLAG2
    {0x0B74, "COLUMNS", CfgRecordArgument},  // SCREENCOLS
    {0x86A5, "ROWS", CfgRecordArgument},  // SCREENROWS
    {0x0096, "INPUTOPTION", CfgRecordArgument},  // SINPUTOPTION
    {0x387C, "SCREENOLD", CfgNothing},  // no current keyword
    {0x2791, "STOREDFLAG1", CfgRecordArgument},  // SSTOREDFLAG1
    {0xCC09, "SEMAPHOREFILE", CfgRecordArgument},  // SEMAPHORE
    {0x895B, "SHARE", CfgShareMode},  // SHAREOPENMODE
    {0x0F7C, "SOUPOLD", CfgNothing},  // no current keyword
    {0x9F84, "SOUPECHO", CfgRecordArgument},  // SOUPAREA
    {0xDC43, "SHOWSTYLECODES", CfgRecordArgument},  // STYLECODESHOW
    {0x0C0A, "TWITOLD", CfgNothing},  // no current keyword
    {0x7C76, "TWITHANDLING", CfgRecordArgument},  // TWITACTION
    {0x7D27, "NAMELISTFILE", CfgRecordArgument},  // USERNAMELIST
    {0x967F, "SYSOP", CfgUsername},  // USERNAME
    {0x7967, "CHARSET", CfgRecordArgument},  // XLATTABLE
    {0x5E01, "ESCAPETABLE", CfgRecordArgument},  // XLATESCAPE
    {0xB300, "CHARSETEXPORT", CfgRecordArgument},  // XLATEXPORT
    {0x54A1, "CHARSETIMPORT", CfgRecordArgument},  // XLATIMPORT
};

template <size_t N>
constexpr KeywordList list_of(const KeywordEntry (&a)[N]) {
  return KeywordList{a, N};
}

}  // namespace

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
    case 'Z': return list_of(kLetterZ);
    default: return {};
  }
}

KeywordList OldKeywordNames() { return list_of(kOldNames); }

const KeywordEntry* FindKeyword(char first, uint16_t hash, bool allow_old) {
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 32);
  for (const KeywordEntry& e : KeywordsOfLetter(first))
    if (e.hash == hash) return &e;
  if (allow_old)
    for (const KeywordEntry& e : OldKeywordNames())
      if (e.hash == hash) return &e;
  return nullptr;
}
