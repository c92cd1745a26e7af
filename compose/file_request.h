// The file request: the reader's command that collects the requestable
// file names of the message being read (file announcements, file lists,
// "File:" and "Desc:" lines, words with a known archive or document
// extension), lets the user tag them, notes their descriptions in
// FILES.BBS of the folder of received files, and answers the message in
// the file-request area with a request (FRQ) for the chosen names.
//
// Names and descriptions come from another system's message: a name is
// taken only as a plain file name (no folder, drive or control character)
// and a description loses its control characters, so neither can reach
// another line of FILES.BBS or another folder through the request.
#pragma once

#include <cstddef>

struct ReaderMsg;

// The file-request command (the reader's FileRequest reaches it through the
// writing entries) on the reader's current message `msg`; the reader shows the
// message again afterwards (reloaded: the request's subject and FRQ lived
// only in its copy).
void MakeFileRequest(ReaderMsg& msg);

// Takes a file name from the start of `text` into `name` (260 bytes) and,
// with `desc` (200 bytes), the description behind it (past the rest of
// the name's word, sizes, dates and counters). Nothing is stored when the
// text does not begin with a name that holds a '.' followed by more of the
// name. Returns 1 when the description is to come from the next line.
int ParseFileName(char* name, char* desc, const char* text);

// An empty description becomes " " (0); one without a letter or digit is
// emptied (1, the next line gives it); any other stays (0).
int IsEmptyDesc(char* desc);
