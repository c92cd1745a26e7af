// The mouse object KMou: the pointer interface that menus, pick lists, the
// list browser, the help window and the application call. No mouse device
// is opened here: the level never rises above 0 and every pointer
// operation does nothing, so the callers' mouse handling (which they do
// only when the level has bit value 2) stays dormant. Callers still hide
// the pointer before they draw and show it afterwards.
#pragma once

#include <cstdint>

class KMou {
 public:
  // No device; then reset.
  KMou();
  ~KMou();
  KMou(const KMou&) = delete;
  KMou& operator=(const KMou&) = delete;

  // Level 0, counter 1, buttons, event, column and row 0.
  void reset();
  // The level clamped to 0-3; 0 without a device.
  void set_level(int32_t level);
  // Whether menus and lists use the mouse (level bit value 2).
  bool in_use() const { return (level & 2) != 0; }

  // Hide and show the pointer. Nothing to hide here; the calls are counted
  // (hides, shows) so that the callers' pairing can be checked.
  void hide();
  void show();
  // Refreshes column and row from the device: nothing here.
  void get_position();
  // Starts event polling: nothing here.
  void start_events();
  // Whether button n (0 left, 1 right) is down: never here.
  int32_t button(int32_t n);
  // Sets the pointer shape: nothing here.
  void set_shape(uint16_t a, uint16_t b, uint16_t c);

  int32_t present = 0;  // a mouse device is there
  int32_t level = 0;    // 0-3; bit value 2: menus and lists use the mouse
  int32_t counter = 0;  // set to 1 by reset
  int32_t buttons = 0;  // bit 0 the left button
  int32_t event = 0;
  int32_t col = 0;
  int32_t row = 0;
  int32_t hides = 0;  // calls of hide and show so far
  int32_t shows = 0;
};

// The one mouse object.
extern KMou kmou;
