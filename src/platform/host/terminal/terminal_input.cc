// SPDX-License-Identifier: MIT
#include "platform/host/terminal/terminal_input.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include "platform/host/terminal/key_decoder.h"
#include "platform/host/terminal/terminal.h"
#include "platform/machine.h"

namespace {

TerminalInput g_input;

// How long the rest of an escape sequence may take to arrive before its ESC
// counts as the ESC key (ESCDELAY).
int g_escape_delay_ms = kDefaultEscapeDelayMs;

bool KeyBufferFull() { return g_machine.key_count >= kKeyBufferSize; }

void NoteHangUp() {
  if (g_machine.host_end == kHostEndNone) g_machine.host_end = kHostEndHangup;
}

}  // namespace

int MillisecondsSince(const struct timespec& then) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  long ms = (now.tv_sec - then.tv_sec) * 1000L + (now.tv_nsec - then.tv_nsec) / 1000000L;
  return ms > 1000000L ? 1000000 : static_cast<int>(ms);
}

// Without key mode the terminal is not read, but its end is still looked
// for: a parent that ignores SIGHUP (or a shell that does not pass it on)
// would leave the run going with nobody at the terminal.
void CheckTerminalEnd(int fd) {
  struct pollfd p = {fd, 0, 0};
  if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) NoteHangUp();
}

void ReadTerminalInput(TerminalInput* input, int fd) {
  if (input->size == sizeof input->bytes || KeyBufferFull()) {
    CheckTerminalEnd(fd);
    return;
  }
  struct pollfd p = {fd, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return;
  if (p.revents & POLLNVAL) {
    g_machine.host_end = kHostEndHangup;
    return;
  }
  ssize_t n = read(fd, input->bytes + input->size, sizeof input->bytes - input->size);
  if (n > 0) {
    input->size += static_cast<size_t>(n);
    clock_gettime(CLOCK_MONOTONIC, &input->arrived);
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    NoteHangUp();
  }
}

void DecodeTerminalInput(TerminalInput* input, bool more_may_follow, bool too_small) {
  size_t at = 0;
  while (at < input->size && !KeyBufferFull()) {
    KeyDecoding d = DecodeKey(input->bytes + at, input->size - at, more_may_follow);
    if (d.used == 0) break;
    if (d.has_key && too_small && d.key.key_code != kKeyCodeEsc && d.key.key_code != kKeyStop) {
      d.has_key = false;
    }
    if (d.has_key) {
      PushKey(d.key.key_code, d.key.character);
      if (d.key.key_code == kKeyStop) g_machine.stop_pending = true;
    }
    at += d.used;
  }
  memmove(input->bytes, input->bytes + at, input->size - at);
  input->size -= at;
}

void ReadTypedInput() { ReadTerminalInput(&g_input, TerminalDescriptor()); }

void DecodeTypedInput() {
  bool more_may_follow = MillisecondsSince(g_input.arrived) < g_escape_delay_ms;
  DecodeTerminalInput(&g_input, more_may_follow, TerminalTooSmall());
}

void SetEscapeDelay(int milliseconds) { g_escape_delay_ms = milliseconds; }

int EscapeDelayLeft() {
  if (g_input.size == 0) return -1;
  int left = g_escape_delay_ms - MillisecondsSince(g_input.arrived);
  return left > 0 ? left : 0;
}
