// The texts the reader shows, from the language table.
#pragma once

#include "config/language_ids.h"

// The current text of `id`: from LANG, or while no language table exists
// (early start-up, tests) its built-in default. Never null; valid until the
// slot gets another text.
const char* LangText(LangId id);
