#include "reader/writing_entries.h"

#include "reader/reader_commands.h"
#include "reader/reader_state.h"

WritingEntries& writing_entries() {
  static WritingEntries entries;
  return entries;
}

// Requesting files writes a reply: the command is writing's.
void FileRequest(ReaderMsg& msg) {
  if (writing_entries().file_request) writing_entries().file_request(msg);
  reader_flags.redisplay = 1;
}
