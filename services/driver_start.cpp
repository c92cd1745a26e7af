/*
 * Prepares the message-base drivers for use. StartDrivers first copies the shared settings from
 * CFG into kmb_settings, then reads the type mask of AREAS and calls the start entry of each
 * format whose bit is set. CFG, LANG and AREAS must therefore be filled before the call, and the
 * shared settings are complete before the first driver starts.
 */
#include "services/driver_start.h"

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/language.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "foundation/util/paths.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/ezycom/ezycom_area.h"
#include "msgbase/fido/fido_area.h"
#include "msgbase/hudson/hudson_area.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/pcboard/pcb_area.h"
#include "msgbase/squish/squish_area.h"
#include "msgbase/wildcat/wildcat_area.h"
#include "msgbase/xbbs/xbbs_area.h"
#include "services/globals.h"

void StartDrivers() {
  const char* checking = (*LANG)[LANG_WORD_CHECKING];
  SetStatusLinef((*LANG)[LANG_LOCK_SHARE_CHECK], checking);
  kmb_settings.log = &LOG;
  kmb_settings.share_mode = CFG->share_mode;
  // Locking needs both a non-zero share mode and a writable home directory; the directory is
  // tested only when the share mode is not 0. A share mode of 1 with a read-only home directory
  // gives 0.
  kmb_settings.locking = CFG->share_mode != 0 && is_dir_writable(CFG->home_dir.c_str()) ? 1 : 0;
  // Emptied first, so that a second call does not leave the names in the list twice.
  kmb_settings.user_names.clear();
  for (const UserNameEntry& u : CFG->usernames) kmb_settings.user_names.push_back(u.name);
  kmb_settings.pm_mode = static_cast<uint32_t>(CFG->pm_options);
  const uint32_t types = AREAS.types_in_use;
  auto status = [checking](const char* format) { SetStatusLinef("%s %s", checking, format); };
  if (types & MT_EZYCOM) {
    status("Ezycom");
    EzycomInit(CFG->ezycom_msgpath.c_str(), CFG->ezycom_userpath.c_str(), CFG->ezycom_user);
  }
  // Two type bits share one driver, so it starts once even when both are set.
  if (types & (MT_OPUS | MT_FTS1)) {
    status("Fido");
    FidoInit(CFG->lastread_name.c_str(), CFG->fido_highwater, CFG->fido_nul_to_lf, CFG->fido_user,
             CFG->squish_path.c_str());
  }
  if (types & MT_KESTBASE) {
    status("Kestbase");
    KestWideInit(CFG->kestbasepath.c_str(), CFG->kestbase_list_path.c_str(), CFG->kestbase_user, 0, 0);
  }
  if (types & MT_HUDSON) {
    status("Hudson");
    HudsWideInit(CFG->hudsonpath.c_str(), CFG->hudson_list_path.c_str(), CFG->hudson_user, CFG->hudson_warn_size,
                 CFG->hudson_userkind);
  }
  if (types & MT_JAM) {
    status("JAM");
    JamInit(CFG->jampath.c_str(), CFG->jam_hard_delete);
  }
  if (types & MT_PCBOARD) {
    status("PCBoard");
    PcbInit(CFG->pcboardpath.c_str(), CFG->pcboard_user);
  }
  if (types & MT_SQUISH) {
    status("Squish");
    SquishInit(CFG->squish_path.c_str(), CFG->squish_user, CFG->squish_dir_as_crash, CFG->squish_reuse);
  }
  if (types & MT_WILDCAT) {
    status("WildCat!");
    // WILDCATOPTION is the one number the configuration gives the WildCat!
    // driver; the driver takes it as the user number.
    WCatInit(CFG->wildcat_option);
  }
  if (types & MT_XBBS) {
    status("AdeptXBBS");
    XbbsInit(CFG->adept_path.c_str(), CFG->adept_user);
  }
}
