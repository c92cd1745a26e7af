/*
 * Owns the program's global objects from start-up to exit. InitGlobals creates them and fills CFG
 * through SetStartupDefaults; DestroyGlobals deletes them in reverse order and leaves each pointer
 * null, so that code running later in the exit can test for them.
 */
#include "services/globals.h"

#include <cstdlib>
#include <new>

#include "config/edit_settings.h"
#include "config/kareafile.h"
#include "config/kestro_cfg.h"
#include "config/keyword_handlers.h"
#include "config/language.h"
#include "config/qwk.h"
#include "foundation/util/grp.h"
#include "foundation/util/mem_alloc.h"
#include "services/build_info.h"

NodelistCheckRecord* NODECHECK = nullptr;
int32_t last_error_kind = 0;
int32_t posting_active = 0;
int32_t startup_scanned = 0;
int32_t info_row = 12;
int32_t input_field_mode = 1;

namespace {

// Groups keep this many item types, with names of this many bytes.
constexpr uint32_t kGroupItemTypes = GRP_ITEM_TYPES;
constexpr uint32_t kGroupNameSize = 81;

}  // namespace

void SetStartupDefaults(const std::string& home) {
  ResetCfgDefaults(*CFG, home);
  CFG->version = BUILD.version;
  CFG->program_name = BUILD.long_name;
  // The area selection screen wraps around at its ends unless told not to.
  CFG->list_wrap = 1;
}

void InitGlobals() {
  // Registered before the first object is made, so an exit part-way through still frees what
  // exists. Handlers registered later run earlier and still find the globals in place.
  std::atexit(DestroyGlobals);
  CFG = new KestroCfg;
  mem_check_ptr(CFG, __FILE__, __LINE__);
  SetStartupDefaults("");
  NODECHECK = new NodelistCheckRecord;
  mem_check_ptr(NODECHECK, __FILE__, __LINE__);
  AFILE = new kareafile;
  mem_check_ptr(AFILE, __FILE__, __LINE__);
  AFILE->install_importers();
  EDIT = new KestroCfgEdit;
  mem_check_ptr(EDIT, __FILE__, __LINE__);
  GRP = new Grp(kGroupItemTypes, kGroupNameSize);
  mem_check_ptr(GRP, __FILE__, __LINE__);
  QWK = new Qwk;
  mem_check_ptr(QWK, __FILE__, __LINE__);
  InitLanguage();
}

void DestroyGlobals() {
  delete QWK;
  QWK = nullptr;
  delete GRP;
  GRP = nullptr;
  delete EDIT;
  EDIT = nullptr;
  delete AFILE;
  AFILE = nullptr;
  if (NODECHECK) {
    // The buffer goes first: the record holds the pointer to it but has no destructor that frees
    // it.
    mem_free(NODECHECK->buffer, __FILE__, __LINE__);
    delete NODECHECK;
    NODECHECK = nullptr;
  }
  delete CFG;
  CFG = nullptr;
}
