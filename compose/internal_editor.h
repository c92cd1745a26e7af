// The internal editor: the full-screen text editor in which the body of a
// message is written. It works directly on the message's Line list: a line
// whose text ends with '\n' ends hard (a paragraph end, or a line that must
// stay apart); a line without one ends soft, and the wrap engine may move
// words from it to the next line. Posting hands it a message and gets back
// whether the message is to be saved or dropped.
//
// The editor keeps the number of the cursor line (`thisrow`) up to date in
// every motion and edit itself, so a command costs the same in a text of a
// hundred thousand lines as in one of ten.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ui/kkey.h"

struct Line;
struct ReaderMsg;

// How editing ended.
enum EditQuitCode : int32_t {
  EDIT_QUIT_NONE = 0,
  EDIT_QUIT_SAVE = 114,
  EDIT_QUIT_VIEW = 116,
  EDIT_QUIT_EDIT = 512,
  EDIT_QUIT_DROP = 2048,
};

// The text "+$!$+ Kestro Internal Editor: Unfinished Message!" that begins
// a recovery file holding a message that was not finished.
extern const char kUnfinishedMarker[];

// One running editor: its window below the message header, the cursor, the
// margins and the message it edits. Lives for one RunInternalEditor call;
// only one runs at a time (current_editor).
class IEclass {
 public:
  // Opens the editor's window over the screen box given (the text on the
  // screen stays until the editor paints).
  IEclass(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t border_type);
  // Unlinks the window without restoring the screen under it.
  ~IEclass();
  IEclass(const IEclass&) = delete;
  IEclass& operator=(const IEclass&) = delete;

  // ---- display --------------------------------------------------------------
  void winopen();
  void gotorowcol(int32_t c, int32_t r);
  void dispstring(const char* text, int32_t r);
  void displine(Line* line, int32_t r);
  // Fills row r from column c to the right edge with blanks (-1: the
  // cursor's column or row).
  void clreol(int32_t c, int32_t r);
  // Shows the lines from `line` on rows r.. to the bottom, blank rows below.
  void refresh(Line* line, int32_t r);
  // One row down for the cursor (scrolling at the bottom); the new row.
  int32_t downoneline(int32_t r);
  void dispins();
  void cursoroff();
  void cursoron();
  void setcolor(const Line* line);
  // Scrolls rows r1..r2 of the text area up (dir > 0) or down one line.
  void scroll(int32_t r1, int32_t r2, int dir);

  // ---- line primitives and wrap engine --------------------------------------
  void setlinetype(Line* line);
  void strinsert(char** text, char c, int32_t position);
  void strdelete(char* text, int32_t position);
  Line* insertlinebelow(Line* line, const char* text);
  void insertchar(char c);
  // Fits the lines from *line (the cursor line at *row, cursor at *col)
  // into their margins, carrying quote prefixes onto moved text and the
  // cursor with its word; shows what changed when `display`. Returns the
  // last line it created (*line when none).
  Line* wrap(Line** line, int32_t* col, int32_t* row, bool display);
  Line* wrapins(Line** line, int32_t* col, int32_t* row, bool display);
  Line* wrapdel(Line** line, int32_t* col, int32_t* row, bool display);
  Line* findfirstline();
  // thisrow counted from the first line (the text's own walk; the editor
  // keeps thisrow itself and uses this only to check it).
  int32_t countrow(const Line* line);
  Line* findtopline();
  bool isblankline(const Line* line);
  int32_t margin_of(const Line* line) const;

  // ---- checks -----------------------------------------------------------------
  // A failed invariant: saves the text with the unfinished marker, shows the
  // check, and on Esc ends the program (error kind 12); any other key goes on.
  void rangecheck(const char* check, int32_t value, int32_t limit, const char* file, int32_t line,
                  bool values);
  void checktriggers();

  // The requested geometry and the text area in window coordinates.
  int32_t left = 0, top = 0, right = 0, bottom = 0, border_type = 5;
  int32_t win_handle = 0;
  int32_t mincol = 0, minrow = 0, maxcol = 0, maxrow = 0;
  int32_t col = 0, row = 0;
  int32_t scrcol = 0, scrrow = 0;
  int32_t chartyped = 0;
  Line* currline = nullptr;
  int32_t quit_code = 0;
  int32_t insert_mode = 1;
  int32_t quote_margin = 0, text_margin = 0;
  int32_t msgmode = 0;
  ReaderMsg* msg = nullptr;
  int32_t keep_marker = 0;
  int32_t thisrow = 0;
  const char* marker = kUnfinishedMarker;
};

// The running editor, null while none runs.
extern IEclass* current_editor;

// Runs the editor on `msg` in the screen area below the message header
// (rows 6 to the second-last, the display margin wide). *line_number: on
// entry by how many lines the cursor starts below the first line, at exit
// the 1-based number of the cursor line. Returns EDIT_QUIT_SAVE or
// EDIT_QUIT_DROP.
int32_t RunInternalEditor(int32_t msgmode, int32_t* line_number, ReaderMsg& msg);

// The key loop of an editor object; RunInternalEditor's result.
int32_t EditStart(IEclass& e, int32_t msgmode, int32_t* line_number, ReaderMsg& msg);

// Carries out an editor command code; nonzero when the code was one of the
// editor's (or played a macro bound to it).
int32_t Editdispatch(IEclass& e, uint32_t code);

// The editor's file: the message file of the editor settings ("KESTRO.MSG")
// in the home directory, also the recovery file of an unfinished message.
const char* RecoveryFile();

// True when the first line of `path` (its first 255 characters) holds the
// unfinished-message marker, in any case.
bool HoldsUnfinishedMessage(const char* path);

// Moves an unfinished message's file out of the way, so that nothing writes
// over it: renamed to the first unused name made of its name and ".001",
// ".002"... Returns the new name, empty when it could not be moved.
const char* KeepUnfinishedAside(const char* path);

// Writes `text` (lines ending in CR LF) to the editor file, with the
// unfinished-message marker line first when `marker`: written beside and
// renamed over. False when it could not be written (the old file stays).
bool WriteRecoveryText(const std::string& text, bool marker);

// Writes the text to the editor file: with mode 0x400 the marker line
// first. The file is written beside and renamed over the old one, so a
// failed write keeps the copy there was. True when the file was written.
bool Editsavefile(IEclass& e, int32_t mode);
// Loads the editor file into the editor, replacing the text.
void EditLoadFile(IEclass& e);

// The editor's commands, one per command code of the editor's key table.
void EditGoLeft(IEclass& e);
void EditGoRight(IEclass& e);
void EditGoUp(IEclass& e);
void EditGoDown(IEclass& e);
void EditGoBegLine(IEclass& e);
void EditGoEOL(IEclass& e);
void EditGoWordLeft(IEclass& e);
void EditGoWordRight(IEclass& e);
void EditGoTopLine(IEclass& e);
void EditGoBotLine(IEclass& e);
void EditGoTopMsg(IEclass& e);
void EditGoBotMsg(IEclass& e);
void EditGoPgUp(IEclass& e);
void EditGoPgDn(IEclass& e);
void EditNewline(IEclass& e);
void EditDelChar(IEclass& e);
void EditDelLeft(IEclass& e);
void EditDelLtWord(IEclass& e);
void EditDelRtWord(IEclass& e);
void EditDeleteEOL(IEclass& e);
void EditCopyAboveChar(IEclass& e);
void EditDupLine(IEclass& e);
// Steps to the next tab stop (DISPLAYTABS): blanks in insert mode, cursor
// moves in overwrite mode; it stops where a step no longer moves the cursor.
void EditTab(IEclass& e);
void EditToUpper(IEclass& e);
void EditToLower(IEclass& e);
void EditToggleCase(IEclass& e);
void EditToggleInsert(IEclass& e);
// Joins the paragraph from the cursor line with the lines below that carry
// the same quote prefix and are no tearline, origin, control line or
// tagline, and wraps it again (started on such a line it joins nothing).
// A soft line is joined as it stands, so a word the wrap cut (a long URL)
// comes together again whole.
void EditReflow(IEclass& e);
void EditSaveMsg(IEclass& e);
void EditExitMsg(IEclass& e);
void EditAbort(IEclass& e);
void EditAskExit(IEclass& e);
void EditQuitNow(IEclass& e);
void EditSaveFile(IEclass& e);
void EditHeader(IEclass& e);
void EditDosShell(IEclass& e);
void EditLookupCursor(IEclass& e);
void EditLookupDest(IEclass& e);
void EditLookupOrig(IEclass& e);
void EditKillSound(IEclass& e);

// True when the line below the cursor line can be joined to it by the
// reflow: it exists, is not blank, is no tearline, origin, hidden, control
// or tag line, and has the quote prefix `prefix` (ignoring case; "" for a
// plain line).
bool Editcanjoin(IEclass& e, const char* prefix);

// ---- the delete and paste buffers, the block --------------------------------

// Lines deleted from the text, newest first: the global is the newest line,
// each line's `prev` leads to the next older one. Outlives the editor.
extern Line* delete_buffer;
// Copies of the block in text order (`next` leads on). Outlives the editor.
extern Line* paste_buffer;

// Deletes the cursor line into the delete buffer (a last line leaves an
// empty one in its place); with `repeat`, goes on while the cursor line is
// a quote or blank, and stops after the last line of the text.
void Editdeleteline(IEclass& e, bool repeat);
void EditDelLine(IEclass& e);
void EditUnDelete(IEclass& e);
void ZapQuoteBelow(IEclass& e);
void EditClearDeleteBuf(IEclass& e);
void EditClearPasteBuf(IEclass& e);
// Keeps the newest `count` lines of the delete buffer and frees the rest.
void Edittrimdeletebuf(int32_t count);

// The block anchor (the line with LINE_BLOCK) or null.
Line* Editfindanchor(IEclass& e);
// The block: the lines from the anchor to the cursor line, both included,
// in text order (*first the upper end). False without an anchor.
bool Editfindblock(IEclass& e, Line** first, Line** last);
void EditBlockAnchor(IEclass& e);
void EditBlockCopy(IEclass& e);
void EditBlockCut(IEclass& e);
void EditBlockPaste(IEclass& e);
void Editfreepastebuf();
void Editfreedeletebuf();
// Both buffers; the program's shutdown calls it.
void Editfreebuffers();

// ---- import, export, spell checker -------------------------------------------

// Asks for a file (`name` the default, and then the area's last import
// name) and inserts it after `after`: '>' in front of the name quotes it,
// '#' uuencodes it; a short name of FILESHORTNAME stands for its path; a
// folder or a name with wildcards opens the file picker. The file opened
// is always one the user confirmed or picked. Returns the last line
// inserted (`after` when nothing was).
Line* Editimport(IEclass& e, Line* after, const char* name);
// The reading half of Editimport: the file `path` inserted after `after`,
// quoted with " > " or uuencoded, between the import separators. A file
// that does not open is said so (" Couldn't open ... ") and nothing is
// inserted. Returns the last line inserted (`after` when none was).
Line* Editimportfile(IEclass& e, Line* after, const std::string& path, bool quote, bool binary);
void Editimptxt(IEclass& e, const char* name);
void EditImportText(IEclass& e);
void EditImportQuotebuf(IEclass& e);
// Writes the lines from `first` to `last` (null: to the end of the list) to
// a file the user names; "+name" appends to it.
void Editexport(IEclass& e, Line* first, Line* last);
// Exports the paste buffer, else the block, else the whole text.
void EditExportText(IEclass& e);
// Runs the configured spell checker on the editor file and loads what it
// leaves there; a checker that fails or cannot run leaves the text as it was.
void EditSpellCheck(IEclass& e);
