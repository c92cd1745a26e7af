/*
 * Chooses the driver class for a message-base type in one switch, which serves both a
 * heap-allocating factory and one that builds in memory supplied by a callback. The switch hands
 * over a typed null pointer that is never dereferenced: the generic lambdas take only the class
 * from it. Types without a case get a driver that stays empty.
 */
#include "config/area_factory.h"

#include <new>
#include <type_traits>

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

namespace {

// Makes the driver of a type through `make`, which is handed the class.
template <class Make>
auto make_driver(uint32_t msgbase_type, Make make) {
  switch (msgbase_type) {
    case MT_JAM: return make(static_cast<JamArea*>(nullptr));
    case MT_HUDSON: return make(static_cast<HudsArea*>(nullptr));
    case MT_KESTBASE: return make(static_cast<KestArea*>(nullptr));
    case MT_SQUISH: return make(static_cast<SquishArea*>(nullptr));
    case MT_EZYCOM: return make(static_cast<EzycomArea*>(nullptr));
    case MT_PCBOARD:
      // The PCBoard start entry hands each conference of the installation
      // to the area list, which the driver cannot reach itself.
      PcbSetBoardSync(SyncPcbBoard);
      return make(static_cast<PcbArea*>(nullptr));
    // One class serves both types, so AreaList::add_area keeps the driver object when a
    // redefinition changes MT_OPUS to MT_FTS1.
    case MT_OPUS:
    case MT_FTS1: return make(static_cast<FidoArea*>(nullptr));
    case MT_WILDCAT: return make(static_cast<WCatArea*>(nullptr));
    case MT_XBBS: return make(static_cast<XbbsArea*>(nullptr));
    case MT_SEPARATOR: return make(static_cast<SepArea*>(nullptr));
    // The whole value is compared, so zero or two bits combined also end here.
    default: return make(static_cast<UnavailableArea*>(nullptr));
  }
}

}  // namespace

std::unique_ptr<kmb_area> MakeAreaDriver(uint32_t msgbase_type) {
  return make_driver(msgbase_type, [](auto* kind) -> std::unique_ptr<kmb_area> {
    using T = std::remove_pointer_t<decltype(kind)>;
    return std::make_unique<T>();
  });
}

kmb_area* MakeAreaDriverAt(uint32_t msgbase_type, void* (*room)(void* owner, size_t size, size_t alignment),
                           void* owner) {
  return make_driver(msgbase_type, [&](auto* kind) -> kmb_area* {
    using T = std::remove_pointer_t<decltype(kind)>;
    void* at = room(owner, sizeof(T), alignof(T));
    // When `room` gives null, no constructor runs and the caller gets null.
    return at ? new (at) T() : nullptr;
  });
}

void UnavailableArea::open() {
  ++refused_opens;
  SetStatusLinef("%s: %s", echo_id().c_str(), kFormatNotAvailable);
  scan();
}

void UnavailableArea::close() {
  // The list is null until an Area attaches its own, and again once AreaList detaches the driver.
  if (msgno_list) msgno_list->reset();
}

void UnavailableArea::scan() {
  if (msgno_list) {
    msgno_list->reset();
    // unread_of compares this count with lastread_index; 0 against 0 gives no unread messages.
    msgno_list->set_second_count(0);
  }
  lastread_index = 0;
  lastread_msgno = 0;
}

void UnavailableArea::scan_area() { scan(); }
