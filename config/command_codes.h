// The command codes that key bindings give the screens (CmdCode). Every
// screen with its own keys looks a key up in its key table and switches on
// the code it finds; the key file names each code by the word given in the
// comment (docs/keys.md lists them with their default keys).
//
// Codes lie from 0xFE00 up and share the space of the 16-bit key codes, so
// a screen tells a command from a key by its value. 0xFE00 to 0xFE06 are
// the macro commands: a key-file line with one of them defines a macro
// rather than a binding. Every other code belongs to exactly one screen.
#pragma once

#include <cstdint>

using CmdCode = uint16_t;

enum : CmdCode {
  CMD_NONE = 0,
  CMD_FIRST = 0xFE00,  // the lowest command code
  // Screens keep their own commands at 0xFEE0 and above; a key below is
  // looked up in the screen's key table.
  CMD_SCREEN_FIRST = 0xFEE0,

  // The macro commands (a key-file line with one defines a macro).
  CMD_MACRO_EVERYWHERE = 0xFE00,  // MACROEVERYWHERE: on every screen (a hot key)
  CMD_MACRO_AREALIST = 0xFE01,  // MACROAREALIST
  CMD_MACRO_EDITOR = 0xFE02,  // MACROEDITOR
  CMD_MACRO_FILELIST = 0xFE03,  // MACROFILELIST
  CMD_MACRO_LISTER = 0xFE04,  // MACROLISTER
  CMD_MACRO_NODELIST = 0xFE05,  // MACRONODELIST
  CMD_MACRO_READER = 0xFE06,  // MACROREADER

  // ---- Area list (key category 1) ----
  // AREALISTCANCEL: leaves with the cancel flag set (Esc on a picker)
  CMD_AREALIST_CANCEL = 0xFEF9,
  // AREALISTASKQUIT: asks " Quit Kestro? "; yes ends the program
  CMD_AREALIST_ASK_QUIT = 0xFEFA,
  // AREALISTTOGGLEBOARDS: shows or hides the board numbers
  CMD_AREALIST_TOGGLE_BOARDS = 0xFEFB,
  // AREALISTSHELL: runs the command shell
  CMD_AREALIST_SHELL = 0xFEFC,
  // AREALISTGOFIRST: bar to the first area
  CMD_AREALIST_GO_FIRST = 0xFEFD,
  // AREALISTGOLAST: bar to the last area
  CMD_AREALIST_GO_LAST = 0xFEFE,
  // AREALISTGODOWN: bar one area down
  CMD_AREALIST_GO_DOWN = 0xFEFF,
  // AREALISTGOUP: bar one area up
  CMD_AREALIST_GO_UP = 0xFF00,
  // AREALISTHEAT: heat menu: sets the high-water mark of the chosen areas
  CMD_AREALIST_HEAT = 0xFF01,
  // AREALISTNEXTUNREAD: clears the typed search, bar to the next area with unread mail
  CMD_AREALIST_NEXT_UNREAD = 0xFF02,
  // AREALISTNEXTMATCH: bar to the next area that matches the typed search
  CMD_AREALIST_NEXT_MATCH = 0xFF03,
  // AREALISTSPARE1: no action of its own (a macro bound to it plays, else a beep)
  CMD_AREALIST_SPARE1 = 0xFF04,
  // AREALISTSPARE2: no action of its own (a macro bound to it plays, else a beep)
  CMD_AREALIST_SPARE2 = 0xFF05,
  // AREALISTQUITNOW: ends the program at once (also the inactivity time-out)
  CMD_AREALIST_QUIT_NOW = 0xFF06,
  // AREASCAN: scan menu: scans areas, imports and exports QWK and SOUP packets
  CMD_AREALIST_SCAN = 0xFF07,
  // AREALISTSCANPERSONAL: scan menu for personal mail
  CMD_AREALIST_SCAN_PERSONAL = 0xFF08,
  // AREALISTSELECT: enters the area under the bar
  CMD_AREALIST_SELECT = 0xFF09,
  // AREALISTSTOPSOUND: stops the sound that plays
  CMD_AREALIST_STOP_SOUND = 0xFF0A,
  // AREALISTTOGGLEUNREAD: flips the unread flag of the area under the bar
  CMD_AREALIST_TOGGLE_UNREAD = 0xFF0B,
  // AREALISTZAP: zap menu: resets the high-water mark of the chosen areas
  CMD_AREALIST_ZAP = 0xFF0C,
  // AREALISTTOUCHNETSCAN: touches the NETSCAN semaphore now
  CMD_AREALIST_TOUCH_NETSCAN = 0xFFB7,
  // AREALISTNOOP: accepted and ignored
  CMD_AREALIST_NOOP = 0xFFBE,
  // AREALISTSAVEMARKS: writes the last-read marks file now
  CMD_AREALIST_SAVE_MARKS = 0xFFC6,

  // ---- Internal editor (key category 2) ----
  // EDITABORT: asks whether to drop the message
  CMD_EDIT_ABORT = 0xFF0D,
  // EDITBLOCKANCHOR: sets, moves or removes the block anchor
  CMD_EDIT_BLOCK_ANCHOR = 0xFF0E,
  // EDITASKEXIT: asks whether to quit the program, then whether to drop the message
  CMD_EDIT_ASK_EXIT = 0xFF0F,
  // EDITCLEARDELETEBUF: empties the delete buffer
  CMD_EDIT_CLEAR_DELETE_BUF = 0xFF10,
  // EDITCLEARPASTEBUF: empties the paste buffer
  CMD_EDIT_CLEAR_PASTE_BUF = 0xFF11,
  // EDITBLOCKCOPY: copies the block into the paste buffer
  CMD_EDIT_BLOCK_COPY = 0xFF12,
  // EDITCOPYABOVECHAR: types the character above the cursor
  CMD_EDIT_COPY_ABOVE_CHAR = 0xFF14,
  // EDITBLOCKCUT: moves the block into the paste buffer
  CMD_EDIT_BLOCK_CUT = 0xFF15,
  // EDITDELCHAR: deletes the character under the cursor (joins lines at the end)
  CMD_EDIT_DEL_CHAR = 0xFF16,
  // EDITDELETEEOL: deletes to the end of the line
  CMD_EDIT_DELETE_EOL = 0xFF17,
  // EDITDELLEFT: deletes the character left of the cursor
  CMD_EDIT_DEL_LEFT = 0xFF18,
  // EDITDELLINE: deletes the line into the delete buffer
  CMD_EDIT_DEL_LINE = 0xFF19,
  // EDITDELLTWORD: deletes the word left of the cursor
  CMD_EDIT_DEL_LT_WORD = 0xFF1A,
  // EDITDELRTWORD: deletes the word under and right of the cursor
  CMD_EDIT_DEL_RT_WORD = 0xFF1B,
  // EDITDOSSHELL: runs the command shell
  CMD_EDIT_DOS_SHELL = 0xFF1C,
  // EDITDUPLINE: duplicates the line
  CMD_EDIT_DUP_LINE = 0xFF1D,
  // EDITEXITMSG: ends editing and drops the message
  CMD_EDIT_EXIT_MSG = 0xFF1E,
  // EDITEXPORTTEXT: writes the paste buffer, the block or the text to a file
  CMD_EDIT_EXPORT_TEXT = 0xFF1F,
  // EDITGOBEGLINE: cursor to the line start
  CMD_EDIT_GO_BEG_LINE = 0xFF20,
  // EDITGOBOTLINE: cursor to the window's last row
  CMD_EDIT_GO_BOT_LINE = 0xFF21,
  // EDITGOBOTMSG: cursor to the last line of the text
  CMD_EDIT_GO_BOT_MSG = 0xFF22,
  // EDITGODOWN: cursor one line down
  CMD_EDIT_GO_DOWN = 0xFF23,
  // EDITGOEOL: cursor to the line end
  CMD_EDIT_GO_EOL = 0xFF24,
  // EDITGOLEFT: cursor one column left
  CMD_EDIT_GO_LEFT = 0xFF25,
  // EDITGOPGDN: one page down
  CMD_EDIT_GO_PGDN = 0xFF26,
  // EDITGOPGUP: one page up
  CMD_EDIT_GO_PGUP = 0xFF27,
  // EDITGORIGHT: cursor one column right
  CMD_EDIT_GO_RIGHT = 0xFF28,
  // EDITGOTOPLINE: cursor to the window's first row
  CMD_EDIT_GO_TOP_LINE = 0xFF29,
  // EDITGOTOPMSG: cursor to the first line of the text
  CMD_EDIT_GO_TOP_MSG = 0xFF2A,
  // EDITGOUP: cursor one line up
  CMD_EDIT_GO_UP = 0xFF2B,
  // EDITGOWORDLEFT: cursor to the previous word
  CMD_EDIT_GO_WORD_LEFT = 0xFF2C,
  // EDITGOWORDRIGHT: cursor to the next word
  CMD_EDIT_GO_WORD_RIGHT = 0xFF2D,
  // EDITHEADER: runs the message header editor
  CMD_EDIT_HEADER = 0xFF2E,
  // EDITIMPORTQUOTEBUF: imports the area's quote buffer
  CMD_EDIT_IMPORT_QUOTEBUF = 0xFF2F,
  // EDITIMPORTTEXT: imports a file
  CMD_EDIT_IMPORT_TEXT = 0xFF30,
  // EDITSPARE1: no action of its own (a macro bound to it plays)
  CMD_EDIT_SPARE1 = 0xFF31,
  // EDITLOADFILE: loads the editor file
  CMD_EDIT_LOAD_FILE = 0xFF32,
  // EDITLOOKUPCURSOR: nodelist lookup of the text at the cursor
  CMD_EDIT_LOOKUP_CURSOR = 0xFF33,
  // EDITLOOKUPDEST: nodelist lookup of the destination
  CMD_EDIT_LOOKUP_DEST = 0xFF34,
  // EDITLOOKUPORIG: nodelist lookup of the origin
  CMD_EDIT_LOOKUP_ORIG = 0xFF35,
  // EDITSPARE2: no action of its own (a macro bound to it plays)
  CMD_EDIT_SPARE2 = 0xFF36,
  // EDITSPARE3: no action of its own (a macro bound to it plays)
  CMD_EDIT_SPARE3 = 0xFF37,
  // EDITNEWLINE: splits the line at the cursor
  CMD_EDIT_NEWLINE = 0xFF38,
  // EDITBLOCKPASTE: inserts the paste buffer above the cursor line
  CMD_EDIT_BLOCK_PASTE = 0xFF39,
  // EDITQUITNOW: ends editing at once (also the inactivity time-out)
  CMD_EDIT_QUIT_NOW = 0xFF3A,
  // EDITREFLOW: re-wraps the paragraph from the cursor
  CMD_EDIT_REFLOW = 0xFF3B,
  // EDITSAVEFILE: saves the text to the recovery file
  CMD_EDIT_SAVE_FILE = 0xFF3C,
  // EDITSAVEMSG: ends editing and saves the message
  CMD_EDIT_SAVE_MSG = 0xFF3D,
  // EDITSTOPSOUND: stops the sound that plays
  CMD_EDIT_STOP_SOUND = 0xFF3E,
  // EDITSPELLCHECK: runs the spell checker
  CMD_EDIT_SPELL_CHECK = 0xFF3F,
  // EDITTAB: cursor to the next tab stop
  CMD_EDIT_TAB = 0xFF40,
  // EDITTOGGLECASE: toggles the case of the character under the cursor
  CMD_EDIT_TOGGLE_CASE = 0xFF41,
  // EDITTOGGLEINSERT: toggles insert and overwrite
  CMD_EDIT_TOGGLE_INSERT = 0xFF42,
  // EDITTOLOWER: lower-cases the character under the cursor
  CMD_EDIT_TO_LOWER = 0xFF43,
  // EDITTOUPPER: upper-cases the character under the cursor
  CMD_EDIT_TO_UPPER = 0xFF44,
  // EDITUNDELETE: re-inserts the last deleted line
  CMD_EDIT_UNDELETE = 0xFF45,
  // EDITZAPQUOTES: deletes the quoted and blank lines from the cursor down
  CMD_EDIT_ZAP_QUOTES = 0xFFB6,
  // EDITNOOP: does nothing; the key is consumed
  CMD_EDIT_NOOP = 0xFFBF,

  // ---- File list (key category 64) ----
  // FILELISTCANCEL: unselects every file and leaves the list
  CMD_FILELIST_CANCEL = 0xFF46,
  // FILELISTASKQUIT: asks " Quit Kestro? "; yes ends the program
  CMD_FILELIST_ASK_QUIT = 0xFF47,
  // FILELISTSHELL: runs the command shell
  CMD_FILELIST_SHELL = 0xFF48,
  // FILELISTGOFIRST: bar to the first file
  CMD_FILELIST_GO_FIRST = 0xFF49,
  // FILELISTGOLAST: bar to the last file
  CMD_FILELIST_GO_LAST = 0xFF4A,
  // FILELISTGODOWN: bar one file down
  CMD_FILELIST_GO_DOWN = 0xFF4B,
  // FILELISTGOUP: bar one file up
  CMD_FILELIST_GO_UP = 0xFF4C,
  // FILELISTSPARE1: no action of its own (a macro bound to it plays, else a beep)
  CMD_FILELIST_SPARE1 = 0xFF4D,
  // FILELISTSELECT: selects the file under the bar, then moves down
  CMD_FILELIST_SELECT = 0xFF4E,
  // FILELISTSELECTALL: selects every file
  CMD_FILELIST_SELECT_ALL = 0xFF4F,
  // FILELISTSPARE2: no action of its own (a macro bound to it plays, else a beep)
  CMD_FILELIST_SPARE2 = 0xFF50,
  // FILELISTQUITNOW: ends the program (also the inactivity time-out)
  CMD_FILELIST_QUIT_NOW = 0xFF51,
  // FILELISTACCEPT: takes the selection (the file under the bar when none is selected)
  CMD_FILELIST_ACCEPT = 0xFF52,
  // FILELISTTOGGLE: selects or unselects the file under the bar
  CMD_FILELIST_TOGGLE = 0xFF53,
  // FILELISTUNSELECT: unselects the file under the bar, then moves down
  CMD_FILELIST_UNSELECT = 0xFF54,
  // FILELISTUNSELECTALL: unselects every file
  CMD_FILELIST_UNSELECT_ALL = 0xFF55,
  // FILELISTNOOP: does nothing
  CMD_FILELIST_NOOP = 0xFFC0,

  // ---- Message lister (key category 8) ----
  // LISTERABORT: leaves the lister without a choice
  CMD_LISTER_ABORT = 0xFF56,
  // LISTERASKQUIT: asks " Quit Kestro? "; yes ends the program
  CMD_LISTER_ASK_QUIT = 0xFF57,
  // LISTERSHELL: runs the command shell
  CMD_LISTER_SHELL = 0xFF58,
  // LISTERGOBOOKMARK: highlight to the bookmark; the bookmark to the message left
  CMD_LISTER_GO_BOOKMARK = 0xFF59,
  // LISTERGOFIRST: highlight to the first message
  CMD_LISTER_GO_FIRST = 0xFF5A,
  // LISTERGOLAST: highlight to the last message
  CMD_LISTER_GO_LAST = 0xFF5B,
  // LISTERGODOWN: highlight one message down
  CMD_LISTER_GO_DOWN = 0xFF5C,
  // LISTERGOUP: highlight one message up
  CMD_LISTER_GO_UP = 0xFF5D,
  // LISTERSPARE1: no action of its own: ends the lister and goes to the reader
  CMD_LISTER_SPARE1 = 0xFF5E,
  // LISTERMARKMENU: the marking menu for the highlighted message
  CMD_LISTER_MARK_MENU = 0xFF5F,
  // LISTERSPARE2: no action of its own: ends the lister and goes to the reader
  CMD_LISTER_SPARE2 = 0xFF60,
  // LISTERQUITNOW: ends the program (also the inactivity time-out)
  CMD_LISTER_QUIT_NOW = 0xFF61,
  // LISTERSELECT: reads the highlighted message
  CMD_LISTER_SELECT = 0xFF62,
  // LISTERTOGGLEBOOKMARK: sets or clears the bookmark on the highlighted message
  CMD_LISTER_TOGGLE_BOOKMARK = 0xFF63,
  // LISTERTOGGLEMARK: marks or unmarks the highlighted message, then moves down
  CMD_LISTER_TOGGLE_MARK = 0xFF64,
  // LISTERTOGGLETO: shows or hides the To column
  CMD_LISTER_TOGGLE_TO = 0xFFB5,
  // LISTERNOOP: does nothing
  CMD_LISTER_NOOP = 0xFFC1,
  // LISTERNEXTDATE: next date column: none, written, arrived, received
  CMD_LISTER_NEXT_DATE = 0xFFC4,

  // ---- Nodelist browser (key category 16) ----
  // NODELISTCANCEL: leaves the browser without a choice
  CMD_NODELIST_CANCEL = 0xFF65,
  // NODELISTASKQUIT: asks " Quit Kestro? "; yes ends the program
  CMD_NODELIST_ASK_QUIT = 0xFF66,
  // NODELISTSHELL: runs the command shell
  CMD_NODELIST_SHELL = 0xFF67,
  // NODELISTGOFIRST: bar to the first entry
  CMD_NODELIST_GO_FIRST = 0xFF68,
  // NODELISTGOLAST: bar to the last entry
  CMD_NODELIST_GO_LAST = 0xFF69,
  // NODELISTGODOWN: bar one entry down
  CMD_NODELIST_GO_DOWN = 0xFF6A,
  // NODELISTGOUP: bar one entry up
  CMD_NODELIST_GO_UP = 0xFF6B,
  // NODELISTSPARE1: no action of its own (a macro bound to it plays, else typed search)
  CMD_NODELIST_SPARE1 = 0xFF6C,
  // NODELISTSPARE2: no action of its own (a macro bound to it plays, else typed search)
  CMD_NODELIST_SPARE2 = 0xFF6D,
  // NODELISTQUITNOW: ends the program (also the inactivity time-out)
  CMD_NODELIST_QUIT_NOW = 0xFF6E,
  // NODELISTSELECT: searches the typed text, or takes the node under the bar
  CMD_NODELIST_SELECT = 0xFF6F,
  // NODELISTNOOP: accepted and ignored
  CMD_NODELIST_NOOP = 0xFFC2,

  // ---- Reader (key category 32) ----
  // READERSPARE1: no action of its own (a macro bound to it plays, else a beep)
  CMD_READER_SPARE1 = 0xFF70,
  // READERASKQUIT: asks " Quit Kestro? "; yes ends the program
  CMD_READER_ASK_QUIT = 0xFF71,
  // READERPICKAKA: picks the own address (AKA)
  CMD_READER_PICK_AKA = 0xFF72,
  // READERCHANGEATTRS: changes the message's attributes
  CMD_READER_CHANGE_ATTRS = 0xFF73,
  // READERCHANGEMSG: changes (edits) the message
  CMD_READER_CHANGE_MSG = 0xFF76,
  // READERPICKORIGIN: picks the origin line
  CMD_READER_PICK_ORIGIN = 0xFF77,
  // READERPICKTEMPLATE: picks the template
  CMD_READER_PICK_TEMPLATE = 0xFF78,
  // READERPICKUSERNAME: picks the user name
  CMD_READER_PICK_USERNAME = 0xFF79,
  // READERCOMMENT: writes a comment to the message
  CMD_READER_COMMENT = 0xFF7A,
  // READERCOPYMOVE: copies, moves or forwards the message
  CMD_READER_COPY_MOVE = 0xFF7B,
  // READERNARROWMARGIN: makes the display margin narrower
  CMD_READER_NARROW_MARGIN = 0xFF7C,
  // READERDELETE: deletes the message
  CMD_READER_DELETE = 0xFF7D,
  // READERSHELL: runs the command shell
  CMD_READER_SHELL = 0xFF7E,
  // READERRENUMBER: renumbers the area
  CMD_READER_RENUMBER = 0xFF7F,
  // READERFILEREQUEST: requests the files the message names
  CMD_READER_FILE_REQUEST = 0xFF80,
  // READERSEARCHTEXT: searches header and text
  CMD_READER_SEARCH_TEXT = 0xFF81,
  // READERSEARCHHEADER: searches the header only
  CMD_READER_SEARCH_HEADER = 0xFF82,
  // READERGOBOOKMARK: goes to the bookmark
  CMD_READER_GO_BOOKMARK = 0xFF83,
  // READERFIRSTMSG: goes to the first message
  CMD_READER_FIRST_MSG = 0xFF84,
  // READERLASTMSG: goes to the last message
  CMD_READER_LAST_MSG = 0xFF85,
  // READERGOTOMSGNO: goes to a message by number
  CMD_READER_GOTO_MSGNO = 0xFF86,
  // READERNEXTAREA: goes to the next area
  CMD_READER_NEXT_AREA = 0xFF87,
  // READERNEXTMSG: goes to the next message
  CMD_READER_NEXT_MSG = 0xFF88,
  // READERPREVAREA: goes to the previous area
  CMD_READER_PREV_AREA = 0xFF89,
  // READERPREVMSG: goes to the previous message
  CMD_READER_PREV_MSG = 0xFF8A,
  // READERPICKREPLY (or READERREPLIES): goes to a reply (a pick list when there are several)
  CMD_READER_PICK_REPLY = 0xFF8B,
  // READERFIRSTREPLY: goes to the first reply
  CMD_READER_FIRST_REPLY = 0xFF8C,
  // READERNEXTREPLY: goes to the next reply of the same parent
  CMD_READER_NEXT_REPLY = 0xFF8D,
  // READERREPLYTO (or READERPARENT): goes to the message replied to
  CMD_READER_REPLY_TO = 0xFF8E,
  // READERWIDENMARGIN: makes the display margin wider
  CMD_READER_WIDEN_MARGIN = 0xFF8F,
  // READERLOOKUPDEST: nodelist lookup of the destination
  CMD_READER_LOOKUP_DEST = 0xFF90,
  // READERLOOKUPORIG: nodelist lookup of the origin
  CMD_READER_LOOKUP_ORIG = 0xFF91,
  // READERMENU: opens the menu bar
  CMD_READER_MENU = 0xFF92,
  // READERUSERLIST: writes a user list
  CMD_READER_USERLIST = 0xFF93,
  // READERMARKMENU: the marking menu
  CMD_READER_MARK_MENU = 0xFF94,
  // READERSPARE2: no action of its own (a macro bound to it plays, else a beep)
  CMD_READER_SPARE2 = 0xFF95,
  // READERLISTER: the message lister
  CMD_READER_LISTER = 0xFF96,
  // READERCOMMENTINAREA: writes a comment in another area
  CMD_READER_COMMENT_IN_AREA = 0xFF97,
  // READERQUOTEINAREA: quotes and replies in another area
  CMD_READER_QUOTE_IN_AREA = 0xFF98,
  // READERPAGEORNEXT: pages down; on the last page, the next message
  CMD_READER_PAGE_OR_NEXT = 0xFF99,
  // READERBODYEND: to the end of the text
  CMD_READER_BODY_END = 0xFF9A,
  // READERBODYTOP: to the top of the text
  CMD_READER_BODY_TOP = 0xFF9B,
  // READERLINEDOWN: the text one line down
  CMD_READER_LINE_DOWN = 0xFF9C,
  // READERLINEUP: the text one line up
  CMD_READER_LINE_UP = 0xFF9D,
  // READERPAGEDOWN: the text one page down
  CMD_READER_PAGE_DOWN = 0xFF9E,
  // READERPAGEUP: the text one page up
  CMD_READER_PAGE_UP = 0xFF9F,
  // READERAREALIST: the area selection screen
  CMD_READER_AREA_LIST = 0xFFA0,
  // READERNEWMSG: writes a new message
  CMD_READER_NEW_MSG = 0xFFA1,
  // READERLEAVE: leaves the reader (also the inactivity time-out)
  CMD_READER_LEAVE = 0xFFA2,
  // READERQUOTEBUFFER: quotes the message into the quote buffer
  CMD_READER_QUOTE_BUFFER = 0xFFA3,
  // READERQUOTEREPLY: replies with quotes
  CMD_READER_QUOTE_REPLY = 0xFFA4,
  // READERREPLY: replies without quotes
  CMD_READER_REPLY = 0xFFA5,
  // READERSTOPSOUND: stops the sound that plays
  CMD_READER_STOP_SOUND = 0xFFA6,
  // READERTOGGLEBOOKMARK: sets or clears the bookmark
  CMD_READER_TOGGLE_BOOKMARK = 0xFFA7,
  // READERTOGGLEHEX: hex dump on or off
  CMD_READER_TOGGLE_HEX = 0xFFA8,
  // READERTOGGLEHIDDEN: hidden lines shown or not
  CMD_READER_TOGGLE_HIDDEN = 0xFFA9,
  // READERTOGGLEALLHIDDEN: hidden lines and kludges shown or not
  CMD_READER_TOGGLE_ALL_HIDDEN = 0xFFAA,
  // READERTOGGLEKLUDGES: kludges shown or not
  CMD_READER_TOGGLE_KLUDGES = 0xFFAB,
  // READERTOGGLEMARK: marks or unmarks the message
  CMD_READER_TOGGLE_MARK = 0xFFAC,
  // READERTOGGLEMARKEDMODE: reads only marked (or personal) messages, or all
  CMD_READER_TOGGLE_MARKED_MODE = 0xFFAD,
  // READERTOGGLESCROLLBAR: scroll bar on or off
  CMD_READER_TOGGLE_SCROLLBAR = 0xFFAE,
  // READERTOGGLEQUOTES: quotes shown or not
  CMD_READER_TOGGLE_QUOTES = 0xFFAF,
  // READERTOGGLEREALNUMBERS: real message numbers or positions
  CMD_READER_TOGGLE_REAL_NUMBERS = 0xFFB0,
  // READERTOGGLEROT13: ROT13 on or off
  CMD_READER_TOGGLE_ROT13 = 0xFFB1,
  // READERNEXTTWITMODE: the next twit mode
  CMD_READER_NEXT_TWIT_MODE = 0xFFB2,
  // READERTOUCHNETSCAN: touches the NETSCAN semaphore now
  CMD_READER_TOUCH_NETSCAN = 0xFFB3,
  // READERWRITEMSG: writes or prints the message
  CMD_READER_WRITE_MSG = 0xFFB4,
  // READERNOOP: does nothing
  CMD_READER_NOOP = 0xFFB8,
  // READERPICKTAGLINE: picks the tagline
  CMD_READER_PICK_TAGLINE = 0xFFB9,
  // READERSPARE3: no action of its own (a macro bound to it plays, else a beep)
  CMD_READER_SPARE3 = 0xFFBA,
  // READERUUDECODE: uudecodes the message
  CMD_READER_UUDECODE = 0xFFBB,
  // READERPICKCHARSET: picks the character set
  CMD_READER_PICK_CHARSET = 0xFFBD,
  // READERREPAINT: repaints the screen
  CMD_READER_REPAINT = 0xFFC3,
  // READERTOUCHSEMAPHORE: touches a semaphore file the user names
  CMD_READER_TOUCH_SEMAPHORE = 0xFFC5,

  // ---- Reader: external utilities 1 to 24 (key category 32) ----
  // READERUTILITY1: runs external utility 1 on the message
  CMD_READER_UTILITY1 = 0xFEE1,
  // READERUTILITY2: runs external utility 2 on the message
  CMD_READER_UTILITY2 = 0xFEE2,
  // READERUTILITY3: runs external utility 3 on the message
  CMD_READER_UTILITY3 = 0xFEE3,
  // READERUTILITY4: runs external utility 4 on the message
  CMD_READER_UTILITY4 = 0xFEE4,
  // READERUTILITY5: runs external utility 5 on the message
  CMD_READER_UTILITY5 = 0xFEE5,
  // READERUTILITY6: runs external utility 6 on the message
  CMD_READER_UTILITY6 = 0xFEE6,
  // READERUTILITY7: runs external utility 7 on the message
  CMD_READER_UTILITY7 = 0xFEE7,
  // READERUTILITY8: runs external utility 8 on the message
  CMD_READER_UTILITY8 = 0xFEE8,
  // READERUTILITY9: runs external utility 9 on the message
  CMD_READER_UTILITY9 = 0xFEE9,
  // READERUTILITY10: runs external utility 10 on the message
  CMD_READER_UTILITY10 = 0xFEEA,
  // READERUTILITY11: runs external utility 11 on the message
  CMD_READER_UTILITY11 = 0xFEEB,
  // READERUTILITY12: runs external utility 12 on the message
  CMD_READER_UTILITY12 = 0xFEEC,
  // READERUTILITY13: runs external utility 13 on the message
  CMD_READER_UTILITY13 = 0xFEED,
  // READERUTILITY14: runs external utility 14 on the message
  CMD_READER_UTILITY14 = 0xFEEE,
  // READERUTILITY15: runs external utility 15 on the message
  CMD_READER_UTILITY15 = 0xFEEF,
  // READERUTILITY16: runs external utility 16 on the message
  CMD_READER_UTILITY16 = 0xFEF0,
  // READERUTILITY17: runs external utility 17 on the message
  CMD_READER_UTILITY17 = 0xFEF1,
  // READERUTILITY18: runs external utility 18 on the message
  CMD_READER_UTILITY18 = 0xFEF2,
  // READERUTILITY19: runs external utility 19 on the message
  CMD_READER_UTILITY19 = 0xFEF3,
  // READERUTILITY20: runs external utility 20 on the message
  CMD_READER_UTILITY20 = 0xFEF4,
  // READERUTILITY21: runs external utility 21 on the message
  CMD_READER_UTILITY21 = 0xFEF5,
  // READERUTILITY22: runs external utility 22 on the message
  CMD_READER_UTILITY22 = 0xFEF6,
  // READERUTILITY23: runs external utility 23 on the message
  CMD_READER_UTILITY23 = 0xFEF7,
  // READERUTILITY24: runs external utility 24 on the message
  CMD_READER_UTILITY24 = 0xFEF8,
};

