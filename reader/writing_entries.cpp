#include "reader/writing_entries.h"

WritingEntries& writing_entries() {
  static WritingEntries entries;
  return entries;
}
