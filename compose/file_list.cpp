#include "compose/file_list.h"

std::vector<FileListEntry> file_list;
int32_t file_list_total = 0;

void ClearFileList() {
  file_list.clear();
  file_list_total = 0;
}

void SubjectToFileList(ReaderMsg&, const char*) { ClearFileList(); }

bool MakeFileMsgText(ReaderMsg&) { return false; }

void MakeFileMsgs(int32_t, ReaderMsg&) {}
