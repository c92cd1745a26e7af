// The files of a file attach, file request or update request: the list
// that the subject of such a message is turned into, and the netmail file
// messages made from it. File messages come with their own part of the
// program; until then the list stays empty and a subject is saved as typed.
#pragma once

#include <cstdint>
#include <vector>

struct ReaderMsg;

// One file group of an attach, request or update-request subject.
struct FileListEntry {
  char name[260] = {};     // as typed, without a leading '^'
  char password[20] = {};  // a following "!word", the '!' kept
  int32_t count = 0;       // files the group stands for
  int32_t truncate = 0;    // 1 when the name began with '^'
};

extern std::vector<FileListEntry> file_list;
// The files in all entries.
extern int32_t file_list_total;

// Empties the file list.
void ClearFileList();

// Rebuilds the file list from the subject of an attach, request or update
// request message and may rewrite the subject. For now: empties the list and
// leaves the subject as it is.
void SubjectToFileList(ReaderMsg& msg, const char* subject);

// The text of a file message (for a message that is an attach or request
// without text of its own): false, and nothing set, for now.
bool MakeFileMsgText(ReaderMsg& msg);

// Writes a netmail attach or request with files in the list as its file
// messages. Not reached while the list stays empty.
void MakeFileMsgs(int32_t mode, ReaderMsg& msg);
