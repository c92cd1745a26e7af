#include "config/text_index.h"

bool BuildTextIndex(const char* text_file, const char* index_file) {
  (void)text_file;
  (void)index_file;
  return false;
}

bool LoadTextIndex(const char* index_file, uint64_t text_size, std::vector<uint32_t>& offsets) {
  (void)index_file;
  (void)text_size;
  offsets.clear();
  return false;
}

bool ReadTextEntry(const char* text_file, uint32_t offset, std::string& entry) {
  (void)text_file;
  (void)offset;
  entry.clear();
  return false;
}
