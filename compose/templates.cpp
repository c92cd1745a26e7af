#include "compose/templates.h"

int32_t picked_template = 0;

int32_t ExpandTemplate(int32_t, ReaderMsg&, ReaderMsg&, const char*, uint32_t) { return 0; }
