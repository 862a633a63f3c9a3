// SPDX-License-Identifier: MIT
// What reaches the run from the terminal and from signals: typed keys,
// decoded into PC-98 key codes for the BIOS key buffer; STOP, SIGTERM and
// SIGHUP, which end the run; Ctrl-Z and SIGCONT, which suspend and continue
// it with the terminal given back; a new size, which may ask for another
// text mode; a terminal that has gone. The machine takes them through
// HostPollInput and HostWaitForInput (host.h).
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_EVENTS_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_EVENTS_H_

// What of the process's start the terminal goes by; null for unset.
struct TerminalStart {
  const char* type;             // TERM
  const char* escape_delay;     // ESCDELAY
  const char* ambiguous_width;  // VELMORA_AMBIGUOUS_WIDTH
  // What a box without menus shows while it waits (DisplayEmptyBoxHint):
  // ASCII, at most one screen row.
  const char* empty_box_hint;
};

// Opens the terminal (OpenTerminalDevice), sets the work-area bytes from
// its size, takes every signal that would end the process, and makes sure
// every way out of the process leaves the terminal as it was.
void OpenTerminal(const TerminalStart& start);

// Waits until the file descriptor has something to read (or its writer has
// gone), the terminal has ended (then taken as a hang-up), or a signal asks
// for something; true for the first. The caller then takes the pending
// events. A wait on a FIFO or a device thus ends with the terminal, even
// when no SIGHUP comes.
bool WaitForFileOrTerminal(int fd);

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_EVENTS_H_
