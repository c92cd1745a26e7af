// The files of a file attach, file request or update request: the list
// that the subject of such a netmail is turned into (SubjectToFileList),
// the body text of such a message (MakeFileMsgText), and the netmail file
// messages made from the list (MakeFileMsgs): every chosen file goes into
// a subject of at most 71 characters, one message per subject.
//
// Attaches name files on this system, so they keep their case (a Linux
// path upper-cased names another file); requests name files of the other
// system and are upper-cased. A file whose name does not fit a subject is
// refused, never stored cut. An attach reads only what the user chose in
// the file list: the words of a subject that was not typed in this posting
// (a change or a forward) always open the list, lose their truncate mark
// '^', and the attach loses its KFS and TFS (set them again in the save
// menu when wanted), so that a mailer deletes or truncates nothing that
// another system's message named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ReaderMsg;

// One file found by the file list: last-write time, size, name (without
// folder) and whether the user chose it.
struct PickedFile {
  int32_t year = 0;  // the full year
  int32_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  uint32_t size = 0;
  char name[260] = {};
  int32_t selected = 0;
};

// One file group of an attach, request or update-request subject.
struct FileListEntry {
  char name[260] = {};     // as typed (without a leading '^'); after the list: the folder, with its '/'
  char password[20] = {};  // a following "!word", the '!' kept
  int32_t count = 0;       // files the group stands for
  int32_t truncate = 0;    // 1 when the name began with '^'
  std::vector<PickedFile> files;  // the chosen files (none for a request)
};

extern std::vector<FileListEntry> file_list;
// The files in all entries.
extern int32_t file_list_total;

// The longest subject of a file message (the *.MSG header's subject field,
// and the limit the program keeps for every format).
inline constexpr size_t kFileSubjectMax = 71;

// True while the subject words of the message being written were not typed
// in this posting (posting sets it for a change and a forward): the file
// list then shows every group, and truncate marks are dropped.
extern bool file_words_from_elsewhere;

// Empties the file list.
void ClearFileList();

// Rebuilds the file list from `subject` (a buffer of `size` bytes) of an
// attach, request or update-request message in a netmail area and rewrites
// the subject from the list (upper case for requests). Attach and update
// words are chosen in the file list (PickFiles); a file whose piece is
// longer than kFileSubjectMax is refused with a report. Outside netmail
// areas the list is only emptied.
void SubjectToFileList(ReaderMsg& msg, char* subject, size_t size);

// Replaces the raw text of `msg` by the language text for its kind (file
// attach, file request, update request, other) with its tokens expanded.
// Returns true.
bool MakeFileMsgText(ReaderMsg& msg);

// Writes `msg` (a netmail attach, request or update request of posting
// mode `mode`) as its file messages into the current area: the chosen
// files in subjects of at most kFileSubjectMax characters, one message per
// subject; in change mode the first one over the stored message. The
// message keeps its own text and lines. Returns the number of messages
// saved.
int MakeFileMsgs(int32_t mode, ReaderMsg& msg);

// The file list screen: lets the user choose the files that one word of an
// attach or update subject stands for (a wildcard, a folder or a file
// name), titled `title`. On return the entry's name is the folder of the
// chosen files (absolute, ending in '/'), count their number and files
// their records (chosen ones only); or count 0 and no files when the user
// chose nothing or left the list; or count and files as they were when
// nothing matched. One plain file name that exists is taken without a list
// unless `always_list` is set. Only plain files are listed.
void PickFiles(const char* title, FileListEntry& entry, bool always_list = false);

// The line of one file in a list `cols` columns wide (the list pane is
// cols - 36 characters): mark, name, size, date and time.
std::string FileListLine(const PickedFile& f, int32_t cols);
