// The 16-bit key code every screen reads: scan code in the high byte,
// character in the low byte (extended keys have character 0). Codes from
// 0xFE00 up are the application's command codes.
#pragma once

#include <cstdint>

using kkey = uint16_t;

enum : kkey {
  KKEY_IDLE_TICK = 0x0200,  // handed back by kbd_read(1) once per idle interval
  KKEY_UNTYPABLE = 0xA600,  // a typed character the code page cannot hold; bound nowhere
  KKEY_NONE = 0xFFFF,       // a key event without character and scan code; kbd_wait_ms time-out
  KKEY_COMMAND_FIRST = 0xFE00,
};
