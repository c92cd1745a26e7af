/*
 * Resolves text ids to strings, even before LANG exists.
 */
#include "config/lang_text.h"

#include "config/language.h"

const char* LangText(LangId id) {
  if (LANG) return (*LANG)[id];
  for (const LangIdEntry& e : kLangIdTable)
    if (e.slot == id) return e.text;
  // Ids without a table entry end here, never null.
  return "";
}
