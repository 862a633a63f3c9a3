// SPDX-License-Identifier: MIT
#include "platform/host/terminal/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/host/base/write_all.h"
#include "platform/machine.h"

namespace {

int g_tty = -1;
struct termios g_saved_mode;
volatile sig_atomic_t g_mode_saved;

// The terminal is in the mode EnterKeyMode sets; until then it is left in
// the shell's mode and its input is not read.
volatile sig_atomic_t g_key_mode;
struct termios g_key_mode_settings;

// The STOP that arrived was typed at a terminal that echoes it itself.
volatile sig_atomic_t g_break_echoed;

char g_screen_exit[128];
volatile sig_atomic_t g_screen_exit_size;

// The terminal's size as last taken, and whether the screen fits it.
int g_lines = 25;
int g_columns = kScreenColumns;

void SetKeyMode() {
  if (g_mode_saved && g_tty >= 0) tcsetattr(g_tty, TCSANOW, &g_key_mode_settings);
}

}  // namespace

void OpenTerminalDevice() { g_tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY); }

// Keys one at a time, no echo, CR as CR, Ctrl-S and Ctrl-Q as keys. Ctrl-C
// still raises SIGINT, which is the STOP key, and Ctrl-Z (the shell's
// suspend key) SIGTSTP; the key that would dump the process sends nothing.
void EnterKeyMode() {
  if (g_key_mode) return;
  g_key_mode = 1;
  if (g_tty < 0 || tcgetattr(g_tty, &g_saved_mode) != 0) return;
  struct termios& mode = g_key_mode_settings;
  mode = g_saved_mode;
  mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
  mode.c_lflag |= ISIG | NOFLSH;
  mode.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  g_mode_saved = 1;
  // Keys typed before the program started stay queued, in order: no flush.
  SetKeyMode();
}

bool InKeyMode() { return g_key_mode != 0; }

void ResumeKeyMode() {
  if (g_key_mode) SetKeyMode();
}

void RestoreTerminalMode() {
  if (g_mode_saved && g_tty >= 0) tcsetattr(g_tty, TCSANOW, &g_saved_mode);
}

int TerminalDescriptor() { return g_tty; }

bool TerminalSize(int* lines, int* columns) {
  struct winsize size;
  if (g_tty < 0 || ioctl(g_tty, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 ||
      size.ws_col == 0) {
    return false;
  }
  *lines = size.ws_row;
  *columns = size.ws_col;
  return true;
}

void NoteTerminalSize(int lines, int columns) {
  g_lines = lines;
  g_columns = columns;
}

bool TerminalTooSmall() { return g_lines < kLeastTerminalRows || g_columns < kScreenColumns; }

// A STOP typed in the shell's mode was already echoed as ^C by the terminal
// itself (ECHOCTL).
void NoteTypedBreak() {
  if (g_key_mode || g_tty < 0) return;
  struct termios mode;
  if (tcgetattr(g_tty, &mode) == 0 && (mode.c_lflag & ECHO) && (mode.c_lflag & ECHOCTL)) {
    g_break_echoed = 1;
  }
}

bool TakeEchoedBreak() {
  if (!g_break_echoed) return false;
  g_break_echoed = 0;
  return true;
}

void WriteTerminal(const void* bytes, size_t size) {
  WriteAll(g_tty >= 0 ? g_tty : STDOUT_FILENO, bytes, size);
}

void SetTerminalScreenExit(const char* sequence) {
  g_screen_exit_size = 0;
  size_t n = strlen(sequence);
  if (n > sizeof g_screen_exit) n = sizeof g_screen_exit;
  memcpy(g_screen_exit, sequence, n);
  g_screen_exit_size = static_cast<sig_atomic_t>(n);
}

void WriteTerminalScreenExit() {
  size_t n = static_cast<size_t>(g_screen_exit_size);
  if (n > 0 && g_tty >= 0) WriteTerminal(g_screen_exit, n);
}
