// Stand-ins for the reader commands whose parts of the program come later.
// Each changes nothing and lets the reader show the message again; the
// part that builds a command replaces its body here.
#include "reader/reader_commands.h"

#include <cstdio>
#include <string>

#include "config/area_list.h"
#include "config/colours.h"
#include "config/command_codes.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwindow.h"
#include "foundation/ui/win_frame.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/app_hooks.h"
#include "message/reader_msg.h"
#include "reader/reader_state.h"
#include "services/event_sounds.h"
#include "services/globals.h"
#include "services/idle_handler.h"

void FileRequest(ReaderMsg&) { reader_flags.redisplay = 1; }
