// SPDX-License-Identifier: MIT
// The emulated NEC PC-9801: its 16 KB of text memory, the BIOS work-area
// bytes that programs read, the BIOS key buffer and the STOP key. It is
// plain data: the host fills it from the terminal, tests fill it directly.
#ifndef VELMORA_PLATFORM_MACHINE_H_
#define VELMORA_PLATFORM_MACHINE_H_

#include <stdint.h>

// Text memory: character words at 0000h, attribute words at 2000h; the cell
// of row r, column c (from 0) at 160 * r + 2 * c.
constexpr int kTextMemorySize = 0x4000;
constexpr int kAttributeArea = 0x2000;
constexpr int kBytesPerRow = 160;
constexpr int kScreenColumns = 80;

// BIOS work-area addresses (segment 0000h).
constexpr int kWorkAreaSize = 0x800;
constexpr int kWorkModeFlags = 0x501;        // bit 3: high-resolution mode
constexpr uint8_t kHighResolutionBit = 0x08;
constexpr int kWorkCursorRow = 0x710;        // DOS cursor row, from 0
constexpr int kWorkFunctionKeyLine = 0x711;  // non-zero: the key line shows
constexpr int kWorkTextRowsMinusOne = 0x712;
constexpr int kWorkCursorColumn = 0x71C;     // DOS cursor column, from 0
constexpr int kWorkAttribute = 0x71D;        // DOS console attribute

// PC-9801 text attribute byte.
constexpr uint8_t kAttrVisible = 0x01;   // clear: the cell is secret (blank)
constexpr uint8_t kAttrBlink = 0x02;
constexpr uint8_t kAttrReverse = 0x04;
constexpr uint8_t kAttrUnderline = 0x08;
constexpr uint8_t kAttrBlue = 0x20;
constexpr uint8_t kAttrRed = 0x40;
constexpr uint8_t kAttrGreen = 0x80;
constexpr uint8_t kAttrWhite = 0xE1;     // what DOS leaves at start

// Key codes with a meaning to the machine itself.
constexpr uint8_t kKeyStop = 0x60;

constexpr int kKeyBufferSize = 64;

// A pending request from outside to end the run (a signal on the host).
enum HostEnd : uint8_t { kHostEndNone = 0, kHostEndTerminate, kHostEndHangup };

// The screen the host shows has changed size and now fits another text
// mode: the work-area bytes of that mode (0501h, 0712h), taken at the next
// key wait.
struct ScreenChange {
  bool pending;
  uint8_t mode_flags;
  uint8_t rows_minus_one;
};

struct Pc98Machine {
  uint8_t text_memory[kTextMemorySize];
  uint8_t work_area[kWorkAreaSize];

  // The BIOS key buffer: each entry is key code << 8 | character code.
  uint16_t keys[kKeyBufferSize];
  int key_first;
  int key_count;

  // STOP was pressed and the break has not been taken yet.
  bool stop_pending;
  // The break interrupt: whoever owns the console puts its break action
  // here, as a program sets the DOS break vector. None: breaks are ignored.
  void (*break_handler)();

  HostEnd host_end;

  ScreenChange screen_change;
  // Whoever shows a full screen puts here what lays it out again for a new
  // text mode, as a program sets the break vector. None: the mode changes
  // and nothing is drawn anew.
  void (*screen_change_handler)();

  // The function-key settings DOS keeps; the console swaps in its own.
  uint8_t function_keys[16];
};

// Global: it is the machine, one for the run, whose memory and work area
// every part reads and writes as a program does on the real one, and which
// the binding fills from outside.
extern Pc98Machine g_machine;

// Blank text memory in the DOS attribute, work area for a 25-row screen in
// normal mode with the cursor at the top left, empty key buffer.
void ResetMachine();

uint8_t WorkByte(int address);
void SetWorkByte(int address, uint8_t value);

// The key buffer. A full buffer drops the key, as the BIOS does.
bool PushKey(uint8_t key_code, uint8_t character);
bool TakeKey(uint16_t* key);
void DiscardKeys();

// Puts a pending screen change into the work area and calls the handler;
// false when none was pending.
bool TakeScreenChange();

#endif  // VELMORA_PLATFORM_MACHINE_H_
