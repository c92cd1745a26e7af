/*
 * Carries out the reader's commands for changing area and leaving, mostly by setting flags rather
 * than entering an area itself. A step or a selection closes the open area, makes another one
 * current and raises area_change, on which the area loop acts. Only a step past the end of the
 * list reopens the area on the spot, and if that fails the user is told and sent to the selection
 * screen.
 */
#include "reader/area_commands.h"

#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/command_codes.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/menu_builder.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "reader/reader_commands.h"
#include "reader/reader_state.h"
#include "services/event_sounds.h"
#include "services/info_windows.h"
#include "services/options.h"
#include "services/prompts.h"

namespace {


void hex_dump_off() {
  // The bit sits in the area's driver, so it must be cleared while AA still points to the area
  // being left.
  if (AA) AA->driver->default_attr.word[1] &= ~ATTR1_HEX;
}

// The index of the next area in `step`'s direction that is no separator,
// or -1.
int neighbour(int from, int step) {
  for (int i = from + step; i >= 0 && i < static_cast<int>(AREAS.count()); i += step)
    if (AREAS.area_at(static_cast<uint32_t>(i))->driver->msgbase_type != MT_SEPARATOR) return i;
  return -1;
}

void step_area(int step) {
  hex_dump_off();
  if (!AA) return;
  const int index = AREAS.find_area_id(current_area_id);
  // An area id that is not in the list is handled like the end of the list.
  const int target = index < 0 ? -1 : neighbour(index, step);
  if (target < 0) {
    PlayEventSound(kEventEndOfMsgs);
    // The same area again, where the reader stood (opened afresh, so that
    // what a tosser added meanwhile shows).
    if (AA->driver->refcount > 0) AreaClose(*AA);
    if (!AreaOpen(*AA)) {
      // Gone meanwhile: said so, and the area list instead.
      ShowAreaUnusable(*AA);
      ChangeArea();
      return;
    }
    AreaResolveSettings(*AA, RESOLVE_PLAIN);
    // Taken after the reopening, so that the last-read index is looked up in the message numbers
    // as they now stand.
    AA->bookmark = AA->msgnos.at(AA->driver->lastread_index);
    return;
  }
  // The area loop enters the new area (opening it, setting the bookmark,
  // personal-mail mode when it has personal mail).
  if (AA->driver->refcount > 0) AreaClose(*AA);
  AREAS.set_current(static_cast<uint32_t>(target));
  previous_area_id = current_area_id;
  reader_flags.area_change = 1;
}

}  // namespace

void ShowAreaUnusable(const Area& area) {
  std::vector<std::string> lines{"The area " + area.driver->echo_id() + " cannot be used:"};
  size_t at = 0;
  const std::string& why = area.unusable;
  // One window line per line of the reason: "a\nb" adds two, an empty reason none, and a final
  // newline no blank line.
  while (at < why.size()) {
    const size_t nl = why.find('\n', at);
    lines.push_back(why.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  lines.push_back("Press a key.");
  PlayEventSound(kEventJobFailed);
  ShowNoticeWindow(" Area not available ", lines);
}

void NextArea() { step_area(1); }
void PrevArea() { step_area(-1); }

void ChangeArea() {
  hex_dump_off();
  if (AA && AA->driver->refcount > 0) AreaClose(*AA);
  uint32_t under_bar = current_area_id;
  const int32_t chosen = PickArea(LangText(LANG_PROMPT_PICK_AREA), 0, &under_bar);
  // -1 means nothing was chosen, and the current id stays. The choice is held as an id, not a list
  // position, so it still names the same area after the sort below.
  if (chosen != -1) current_area_id = static_cast<uint32_t>(chosen);
  AREAS.sort(nullptr, 0, -1);
  reader_flags.area_change = 1;
  if (kkbd.quit) {
    LeaveReader();
    return;
  }
  // An id the list does not know leaves no area to enter, so the reader is left before AA is used.
  if (AREAS.set_current_id(current_area_id) < 0) {
    LeaveReader();
    return;
  }
  OPTIONS.start_echoid = AA->driver->echo_id();
  previous_area_id = current_area_id;
  AreaResolveSettings(*AA, RESOLVE_PLAIN);
  const AreaSettings* s = SettingsOf(*AA);
  if (s && s->listfirst) kbd_stuff(CMD_READER_LISTER);
}

void LeaveReader() {
  hex_dump_off();
  reader_flags.quit = 1;
  reader_flags.area_change = 1;
}

void ConfirmQuit() {
  hex_dump_off();
  KMnu menu;
  // The answer overwrites both flags, so 0 also clears an area change raised earlier.
  const int32_t answer = AskQuit(menu);
  reader_flags.quit = answer;
  reader_flags.area_change = answer;
}
