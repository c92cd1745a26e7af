// Services on message texts that posting and several reader commands
// share: the @-tokens of templates, origins and tearlines, ROT13 of a body,
// a text file read back into a message (the external editor's, a tool's),
// and the line list joined back into the raw text that a driver stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ReaderMsg;
struct XlatTable;

// The posting modes (MakeMsgMode); the token expander and the templates act
// on them.
enum MakeMsgMode : int {
  MAKEMSG_RECEIPT = 101,
  MAKEMSG_RESAVE = 102,
  MAKEMSG_FORWARD = 103,
  MAKEMSG_QUOTE = 109,
  MAKEMSG_QUOTEBUF = 110,
  MAKEMSG_REPLY = 111,
  MAKEMSG_COMMENT = 112,
  MAKEMSG_NEW = 256,
  MAKEMSG_CHANGE = 512,
};

// `text` with its @-tokens replaced, once: every value is inserted as it
// stands and the walk goes on behind it, so a value is never expanded
// again, and "@@" gives a single '@'. Line feeds become CR. Values taken
// from messages (names, subjects, addresses, ids) have every CR, LF, soft CR
// and ^A blanked, so a value never ends or starts a line of its own. The
// tokens ("@oname", "@_oname", "@cecho", "@version"... ; case does not
// matter; a longer word that starts with a token is that token and the rest
// of the word) are read from `current` (the message being written),
// `source` (the message replied to, quoted, forwarded; for a new one the
// reader's current message), the current area AA and its settings, the area
// of `area_id` ("@oecho", "@odesc") and the program.
std::string ExpandTokens(int mode, std::string_view text, const ReaderMsg& current, const ReaderMsg& source,
                         uint32_t area_id);

// ExpandTokens into the fixed field `field` of `size` bytes (cut to size - 1
// characters and terminated).
void ExpandTokensInto(int mode, char* field, size_t size, const ReaderMsg& current, const ReaderMsg& source,
                      uint32_t area_id);

// `value` with every CR, LF, soft CR (0x8D) and ^A made a blank: what a
// received value may carry into a control line or a token.
std::string BlankLineBreaks(std::string_view value);

// Builds the lines of a message being written from its raw text at
// `width` (FormatLines) with the attribute bits `bits` of word 1 set for the
// call (TOU: no control-line value reaches the header; POS: "@position"
// lines are marked). The message's tagline, tearline and origin stay what
// posting set, whatever lines the text holds.
void FormatPostingText(ReaderMsg& msg, int width, uint32_t bits);

// ROT13 of the text of every line of the message's list that is no tearline,
// origin, hidden or kludge line (quotes and taglines included); bytes from
// 0x80 up never change. Applying it twice gives the text back.
void Rot13Body(ReaderMsg& msg);

// Replaces the raw text of `msg` by the contents of the text file `file`:
// the lines of a paragraph are joined into one soft-joined line, while
// empty lines, quotes, kludges, separator and indented lines (first three
// characters equal), the origin, "CC:" / "XC:" lines and SEEN-BY lines keep
// their own line ends; a line that begins with the editor's hard-line mark
// (when that setting is on; else an empty line) switches hard mode, in which
// every line keeps its line end. The first tab of each line becomes a run of
// blanks of the tab size. A last line without a line end is kept whole. The
// text ends with a CR. Returns false, leaving the message unchanged, when
// the file does not open.
bool LoadMsgTextFile(ReaderMsg& msg, const char* file);

// Rebuilds the raw text of `msg` from its line list for saving: kludge lines
// as they stand (a kludge the display wrapped becomes one line again), every
// other line through the export translation set by SetExportTranslation;
// hard line ends become CR (followed by LF when the editor's or the area's
// line-feed setting asks and the area is no PCBoard area), soft ones join
// the next line (PCBoard and WildCat! areas keep every line end). The names
// and, unless it holds file names, the subject are translated as well.
void BuildRawMsgText(ReaderMsg& msg);

// The export translation BuildRawMsgText applies: a copy of `table` with its
// level (a table without a level counts as level 2); null or level 0
// switches translation off.
void SetExportTranslation(const XlatTable* table, uint32_t level);
