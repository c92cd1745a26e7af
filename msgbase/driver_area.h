// What the areas of every driver with a slot per area share: their hold on
// the kind's state and on their own slot while attached, and the steps of
// open() and close() around the driver's own.
#pragma once

#include <memory>
#include <string>

#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/kmb_area.h"

// kmb_driver_area<Area, Wide, Slot>: the base of a driver's area class
// `Area`, whose kind keeps its state in a `Wide` (made by the start entry)
// and each area its own state in a `Slot`. While an area is attached (open,
// or scanned while closed) it holds a share of the kind's state, so that
// the kind's done entry or a new start entry never frees what an attached
// area uses, and a zero-initialised slot of its own, so that areas attach
// and detach in any order. Destroying an attached area frees its slot,
// which closes its files without writing anything (areas live until the
// program ends, past the done entry).
//
// open() and close() of `Area` call open_first and close_last with the
// area's own report line (KMB_HERE()); those call these steps of `Area`
// directly, without virtual dispatch (`Area` makes this class a friend):
//   bool attach();      takes the state and the slot through attach_to and
//                       readies the slot; false, holding nothing, after the
//                       not-started report
//   bool first_open();  the first opener's files and control data; false
//                       after a fatal report
//   void last_close();  the last closer's writes (last-read mark, lock) and
//                       closing the files
//   void detach();      this class's, or the area's own that first closes
//                       the files (its raw_close) and then calls it
template <class Area, class Wide, class Slot>
class kmb_driver_area : public kmb_area {
 public:
  Slot* data = nullptr;  // this area's slot while attached
  Wide* wide = nullptr;  // the kind's state while attached

 protected:
  // Attaches to the kind's state `kind` with a new slot and returns true.
  // When `kind` is null (the kind was not started) writes the fatal report
  // of kmb_check_started for `format`, naming `name`, and returns false
  // holding nothing. Only while detached.
  bool attach_to(const std::shared_ptr<Wide>& kind, const char* format, const std::string& name,
                 kmb_where where) {
    if (!kmb_check_started(kind != nullptr, format, name, where)) return false;
    wide_ref_ = kind;
    wide = wide_ref_.get();
    slot_ = std::make_unique<Slot>();
    data = slot_.get();
    return true;
  }

  // Frees the slot (closing the files it holds, writing nothing) and gives
  // the share of the kind's state back; nothing happens while detached.
  void detach() {
    slot_.reset();
    data = nullptr;
    wide_ref_.reset();
    wide = nullptr;
  }

  // The body of open(): counts the nested open (a third is the fatal
  // open-depth report of `format`, kind Test); the first opener attaches,
  // runs first_open and scans. When attach or first_open fails the area is
  // detached and its open depth given back.
  void open_first(const char* format, kmb_where where) {
    if (!kmb_enter_open(*this, format, where) || refcount > 1) return;
    Area& area = static_cast<Area&>(*this);
    if (!area.attach()) {
      --refcount;
      return;
    }
    if (!area.first_open()) {
      area.detach();
      --refcount;
      return;
    }
    scan();
  }

  // The body of close(): a close of a closed area is the fatal close report
  // of `format` (kind Test). The last closer of an attached area runs
  // last_close, empties msgno_list and detaches; every closer counts the
  // open depth down.
  void close_last(const char* format, kmb_where where) {
    if (!kmb_check_close(*this, format, where)) return;
    if (refcount == 1 && data) {
      Area& area = static_cast<Area&>(*this);
      area.last_close();
      if (msgno_list) msgno_list->reset();
      area.detach();
    }
    --refcount;
  }

 private:
  std::shared_ptr<Wide> wide_ref_;  // keeps the kind's state while attached
  std::unique_ptr<Slot> slot_;
};
