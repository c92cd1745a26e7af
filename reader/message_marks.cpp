#include "reader/message_marks.h"

#include "config/area_list.h"
#include "message/area_ops.h"
#include "message/current_area.h"
#include "msgbase/kmsg.h"

int StepMarked(int step, const KMsg& msg) {
  if (!AA) return 0;
  Area& area = *AA;
  const KTag& list = (area.flags & AREA_FLAG_PERSONAL) ? area.pm : area.marks;
  const uint32_t n = list.count();
  if (n == 0) return 0;
  const uint32_t c = msg.msgno;
  uint32_t target = 0;
  if (step > 0) {
    if (c == list.at(n)) return 0;
    target = list.at(n);
    for (uint32_t i = 1; i <= n; ++i) {
      if (list.at(i) > c) {
        target = list.at(i);
        break;
      }
    }
  } else {
    if (c == list.at(1)) return 0;
    target = list.at(1);
    for (uint32_t i = n; i >= 1; --i) {
      if (list.at(i) < c) {
        target = list.at(i);
        break;
      }
    }
  }
  const uint32_t position = area.msgnos.index_of(target);
  if (position == 0) return 0;
  area.driver->lastread_index = position;
  return 1;
}
