#include "compose/templates.h"


int32_t ExpandTemplate(int32_t, ReaderMsg&, ReaderMsg&, const char*, uint32_t) { return 0; }
