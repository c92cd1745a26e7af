#include "config/area_factory.h"

#include "config/area_list.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/ktag.h"
#include "msgbase/ezycom/ezycom_area.h"
#include "msgbase/fido/fido_area.h"
#include "msgbase/hudson/hudson_area.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/pcboard/pcb_area.h"
#include "msgbase/squish/squish_area.h"
#include "msgbase/wildcat/wildcat_area.h"
#include "msgbase/xbbs/xbbs_area.h"

std::unique_ptr<kmb_area> MakeAreaDriver(uint32_t msgbase_type) {
  switch (msgbase_type) {
    case MT_JAM: return std::make_unique<JamArea>();
    case MT_HUDSON: return std::make_unique<HudsArea>();
    case MT_KESTBASE: return std::make_unique<KestArea>();
    case MT_SQUISH: return std::make_unique<SquishArea>();
    case MT_EZYCOM: return std::make_unique<EzycomArea>();
    case MT_PCBOARD:
      // The PCBoard start entry hands each conference of the installation
      // to the area list, which the driver cannot reach itself.
      PcbSetBoardSync(SyncPcbBoard);
      return std::make_unique<PcbArea>();
    case MT_OPUS:
    case MT_FTS1: return std::make_unique<FidoArea>();
    case MT_WILDCAT: return std::make_unique<WCatArea>();
    case MT_XBBS: return std::make_unique<XbbsArea>();
    case MT_SEPARATOR: return std::make_unique<SepArea>();
    default: return std::make_unique<UnavailableArea>();
  }
}

void UnavailableArea::open() {
  ++refused_opens;
  SetStatusLinef("%s: %s", echo_id().c_str(), kFormatNotAvailable);
  scan();
}

void UnavailableArea::close() {
  if (msgno_list) msgno_list->reset();
}

void UnavailableArea::scan() {
  if (msgno_list) {
    msgno_list->reset();
    msgno_list->set_second_count(0);
  }
  lastread_index = 0;
  lastread_msgno = 0;
}

void UnavailableArea::scan_area() { scan(); }
