// SPDX-License-Identifier: MIT
#include "platform/host/terminal/terminal_events.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "platform/display.h"
#include "platform/host.h"
#include "platform/host/base/end_request.h"
#include "platform/host/terminal/display_terminal.h"
#include "platform/host/terminal/key_decoder.h"
#include "platform/host/terminal/terminal.h"
#include "platform/machine.h"

namespace {

// Set by the signal handlers, taken by HostPollInput.
volatile sig_atomic_t g_interrupted;
volatile sig_atomic_t g_terminated;
volatile sig_atomic_t g_hung_up;
volatile sig_atomic_t g_resized;
// Ctrl-Z or SIGTSTP asked for the run to be suspended; SIGCONT continued it.
volatile sig_atomic_t g_suspend_asked;
volatile sig_atomic_t g_continued;

// The handlers also write a byte here, so that a wait that began just
// after a flag was tested still wakes up.
int g_wake_read = -1;
int g_wake_write = -1;
// A handler has written to the pipe since it was last drained: without
// one, the console's many polls between writes need not read it.
volatile sig_atomic_t g_woken;

// Bytes read from the terminal that have not made a key yet: the start of
// an escape sequence, or what did not fit into a full key buffer.
uint8_t g_input[256];
size_t g_input_size;
struct timespec g_input_arrived;

// How long the rest of an escape sequence may take to arrive before its ESC
// counts as the ESC key (ESCDELAY).
int g_escape_delay_ms = kDefaultEscapeDelayMs;

void Wake() {
  if (g_wake_write < 0) return;
  g_woken = 1;
  int saved = errno;
  char b = 0;
  ssize_t ignored = write(g_wake_write, &b, 1);
  (void)ignored;
  errno = saved;
}

// STOP (SIGINT), SIGTERM and SIGHUP end the run through the termination
// sequence, at the next DOS call or key wait, or as soon as a call that
// waits is interrupted by them.
void OnEndSignal(int signal_number) {
  if (signal_number == SIGINT) {
    g_interrupted = 1;
    RequestEnd(255);
  } else if (signal_number == SIGHUP) {
    g_hung_up = 1;
    RequestEnd(129);
  } else {
    g_terminated = 1;
    RequestEnd(143);
  }
  Wake();
}

// A STOP from the keyboard, not one sent with kill, may have been echoed by
// the terminal itself.
void OnInterrupt(int signal_number, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code == SI_KERNEL) NoteTypedBreak();
  OnEndSignal(signal_number);
}

// The suspend itself is done outside the handler, at the next poll: the
// terminal is given back between two pictures, never in the middle of one.
void OnSuspend(int) {
  g_suspend_asked = 1;
  Wake();
}

void OnContinue(int) {
  g_continued = 1;
  Wake();
}

void OnResize(int) {
  g_resized = 1;
  Wake();
}

// Any other signal that would end the process: the terminal is put back
// (full screen left, cursor shown, the shell's input mode), then the
// process ends by that signal, as it would have without the handler.
void OnFatalSignal(int signal_number) {
  WriteTerminalScreenExit();
  RestoreTerminalMode();
  signal(signal_number, SIG_DFL);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signal_number);
  raise(signal_number);
  sigprocmask(SIG_UNBLOCK, &own, nullptr);
}

enum SignalUse : uint8_t { kSignalEndsRun, kSignalIgnored, kSignalFatal };

struct SignalEntry {
  int number;
  SignalUse use;
};

// Every signal whose default action ends the process, but SIGKILL and
// SIGSTOP, which cannot be caught (the real-time signals are added to them
// in InstallSignalHandlers).
constexpr SignalEntry kEndingSignals[] = {
    {SIGINT, kSignalEndsRun},
    {SIGTERM, kSignalEndsRun},
    {SIGHUP, kSignalEndsRun},
    // A file-size limit must show as a failed write, not kill the run; a
    // closed pipe on standard output likewise (its writes are not checked).
    {SIGXFSZ, kSignalIgnored},
    {SIGPIPE, kSignalIgnored},
    {SIGQUIT, kSignalFatal},
    {SIGILL, kSignalFatal},
    {SIGTRAP, kSignalFatal},
    {SIGABRT, kSignalFatal},
    {SIGBUS, kSignalFatal},
    {SIGFPE, kSignalFatal},
    {SIGSEGV, kSignalFatal},
    {SIGUSR1, kSignalFatal},
    {SIGUSR2, kSignalFatal},
    {SIGALRM, kSignalFatal},
    {SIGVTALRM, kSignalFatal},
    {SIGPROF, kSignalFatal},
    {SIGXCPU, kSignalFatal},
    {SIGSYS, kSignalFatal},
    {SIGIO, kSignalFatal},
#ifdef SIGSTKFLT
    {SIGSTKFLT, kSignalFatal},
#endif
#ifdef SIGPWR
    {SIGPWR, kSignalFatal},
#endif
#ifdef SIGEMT
    {SIGEMT, kSignalFatal},
#endif
#ifdef SIGLOST
    {SIGLOST, kSignalFatal},
#endif
};

void Catch(int signal_number, void (*handler)(int), bool restart,
           struct sigaction* replaced = nullptr) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  // One fatal signal is handled at a time: the terminal is put back once.
  if (handler == OnFatalSignal) {
    sigfillset(&action.sa_mask);
  } else {
    sigemptyset(&action.sa_mask);
  }
  action.sa_flags = restart ? SA_RESTART : 0;
  sigaction(signal_number, &action, replaced);
}

// One the process was started with ignored would not end it: it stays
// ignored. The handler goes in and the action it replaces comes back in one
// call, the ignoring put back after it; InstallSignalHandlers holds every
// signal meanwhile, and a held one is discarded once its action is SIG_IGN.
void CatchUnlessIgnored(int signal_number, void (*handler)(int), bool restart) {
  struct sigaction replaced;
  Catch(signal_number, handler, restart, &replaced);
  if (replaced.sa_handler == SIG_IGN) sigaction(signal_number, &replaced, nullptr);
}

void TakeSignal(const SignalEntry& entry) {
  switch (entry.use) {
    case kSignalEndsRun:
      // Not restarted: a call that waits (a FIFO's open, a read that never
      // ends, a write nobody reads) returns, and the run can end.
      Catch(entry.number, OnEndSignal, false);
      break;
    case kSignalIgnored:
      signal(entry.number, SIG_IGN);
      break;
    case kSignalFatal:
      CatchUnlessIgnored(entry.number, OnFatalSignal, false);
      break;
  }
}

void CatchInterrupt() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGINT, &action, nullptr);
}

void InstallSignalHandlers() {
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  for (const SignalEntry& entry : kEndingSignals) TakeSignal(entry);
  for (int n = SIGRTMIN; n <= SIGRTMAX; n++) TakeSignal(SignalEntry{n, kSignalFatal});
  // STOP again, now with who sent it.
  CatchInterrupt();
  // A new size only asks for a new picture; nothing is interrupted for it.
  Catch(SIGWINCH, OnResize, true);
  // Ctrl-Z and SIGTSTP suspend the run with the terminal given back; a run
  // started with SIGTSTP ignored keeps it ignored. Not restarted, so that a
  // wait notices at once.
  CatchUnlessIgnored(SIGTSTP, OnSuspend, false);
  Catch(SIGCONT, OnContinue, true);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void OpenWakePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_wake_read = fds[0];
  g_wake_write = fds[1];
}

void DrainWakePipe() {
  if (g_wake_read < 0 || !g_woken) return;
  g_woken = 0;
  char bytes[64];
  while (read(g_wake_read, bytes, sizeof bytes) > 0) {
  }
}

// The text mode a PC-98 with this many text rows would be in: 20, 25 or 31
// rows (the last is the high-resolution mode), as the work area has it.
ScreenChange ModeForRows(int terminal_rows) {
  ScreenChange mode{true, static_cast<uint8_t>(WorkByte(kWorkModeFlags) & ~kHighResolutionBit),
                    19};
  if (terminal_rows >= 31) {
    mode.mode_flags = static_cast<uint8_t>(mode.mode_flags | kHighResolutionBit);
    mode.rows_minus_one = 30;
  } else if (terminal_rows >= 25) {
    mode.rows_minus_one = 24;
  }
  return mode;
}

void SetScreenWorkBytes(int terminal_rows) {
  ScreenChange mode = ModeForRows(terminal_rows);
  SetWorkByte(kWorkModeFlags, mode.mode_flags);
  SetWorkByte(kWorkTextRowsMinusOne, mode.rows_minus_one);
  SetWorkByte(kWorkFunctionKeyLine, 0);
  SetWorkByte(kWorkCursorRow, 0);
  SetWorkByte(kWorkCursorColumn, 0);
  SetWorkByte(kWorkAttribute, kAttrWhite);
}

void LeaveAtExit() {
  DisplayStop();
  RestoreTerminalMode();
}

int MillisecondsSince(const struct timespec& then) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  long ms = (now.tv_sec - then.tv_sec) * 1000L + (now.tv_nsec - then.tv_nsec) / 1000000L;
  return ms > 1000000L ? 1000000 : static_cast<int>(ms);
}

void ReadTerminal();

// A new size: the text mode that now fits is reported to the machine, which
// has the program lay its screen out again at its next key wait. Below the
// least size nothing fits; the display asks for more room until it is there.
void FollowTerminalSize() {
  int lines, columns;
  if (!TerminalSize(&lines, &columns)) return;
  NoteTerminalSize(lines, columns);
  if (!TerminalTooSmall()) {
    ScreenChange mode = ModeForRows(lines);
    const ScreenChange& pending = g_machine.screen_change;
    bool differs = pending.pending
                       ? pending.rows_minus_one != mode.rows_minus_one
                       : WorkByte(kWorkTextRowsMinusOne) != mode.rows_minus_one;
    if (differs) g_machine.screen_change = mode;
  }
  DisplayRefresh();
}

// Back from a stop: key mode again where the run had it, the picture drawn
// whole (the shell has written over it), and the size taken anew.
void ContinueRun() {
  g_continued = 0;
  ResumeKeyMode();
  DisplayResume();
  FollowTerminalSize();
}

// Ctrl-Z or SIGTSTP: the terminal as the shell wants it, then the whole job
// stops, as a shell expects of a job (the vlm that started Velmora too).
// The kernel does not stop a group without a job-control shell above it (a
// shell with job control off, a program started by tmux itself); there the
// run stops alone, as asked, until a SIGCONT from outside.
void SuspendRun() {
  // What was typed at the box and not read yet stays the run's, read at the
  // box when it is back, instead of going to the shell.
  if (InKeyMode() && TerminalDescriptor() >= 0) ReadTerminal();
  // The shell may have taken the terminal already (it saw vlm stop first):
  // SIGTTOU, held back, must not stop the run before the terminal is back.
  sigset_t output_stop, before;
  sigemptyset(&output_stop);
  sigaddset(&output_stop, SIGTTOU);
  sigprocmask(SIG_BLOCK, &output_stop, &before);
  DisplaySuspend();
  RestoreTerminalMode();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  signal(SIGTSTP, SIG_DFL);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &own, nullptr);
  g_continued = 0;
  kill(0, SIGTSTP);
  // Stopped here until SIGCONT, whose handler has run by now.
  if (!g_continued) raise(SIGSTOP);
  Catch(SIGTSTP, OnSuspend, false);
  ContinueRun();
}

void TakeSignalFlags() {
  DrainWakePipe();
  if (g_suspend_asked) {
    g_suspend_asked = 0;
    SuspendRun();
  }
  if (g_continued) ContinueRun();
  if (g_interrupted) {
    g_interrupted = 0;
    PushKey(kKeyStop, 0x03);
    g_machine.stop_pending = true;
  }
  if (g_machine.host_end == kHostEndNone) {
    if (g_hung_up) {
      g_machine.host_end = kHostEndHangup;
    } else if (g_terminated) {
      g_machine.host_end = kHostEndTerminate;
    }
  }
  g_hung_up = 0;
  g_terminated = 0;
  if (g_resized) {
    g_resized = 0;
    FollowTerminalSize();
  }
}

// Without key mode the terminal is not read, but its end is still looked
// for: a parent that ignores SIGHUP (or a shell that does not pass it on)
// would leave the run going with nobody at the terminal.
void CheckTerminalEnd() {
  struct pollfd p = {TerminalDescriptor(), 0, 0};
  if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    if (g_machine.host_end == kHostEndNone) g_machine.host_end = kHostEndHangup;
  }
}

bool KeyBufferFull() { return g_machine.key_count >= kKeyBufferSize; }

bool EscapeMayGoOn() { return MillisecondsSince(g_input_arrived) < g_escape_delay_ms; }

// Reads what the terminal has without waiting. A closed terminal is a
// hang-up: nobody is left to press a key.
void ReadTerminal() {
  if (g_input_size == sizeof g_input || KeyBufferFull()) {
    CheckTerminalEnd();
    return;
  }
  int tty = TerminalDescriptor();
  struct pollfd p = {tty, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return;
  if (p.revents & POLLNVAL) {
    g_machine.host_end = kHostEndHangup;
    return;
  }
  ssize_t n = read(tty, g_input + g_input_size, sizeof g_input - g_input_size);
  if (n > 0) {
    g_input_size += static_cast<size_t>(n);
    clock_gettime(CLOCK_MONOTONIC, &g_input_arrived);
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    if (g_machine.host_end == kHostEndNone) g_machine.host_end = kHostEndHangup;
  }
}

// Turns the bytes read into keys for the BIOS key buffer. What does not
// fit stays here, and so stays typed ahead, until the program reads keys.
void DecodeInput() {
  bool more_may_follow = EscapeMayGoOn();
  size_t at = 0;
  while (at < g_input_size && !KeyBufferFull()) {
    KeyDecoding d = DecodeKey(g_input + at, g_input_size - at, more_may_follow);
    if (d.used == 0) break;
    // While the terminal is too small to show the box, a key could pick
    // what nobody sees: only ESC, which picks nothing, is taken.
    if (d.has_key && TerminalTooSmall() && d.key.key_code != kKeyCodeEsc &&
        d.key.key_code != kKeyStop) {
      d.has_key = false;
    }
    if (d.has_key) {
      PushKey(d.key.key_code, d.key.character);
      if (d.key.key_code == kKeyStop) g_machine.stop_pending = true;
    }
    at += d.used;
  }
  memmove(g_input, g_input + at, g_input_size - at);
  g_input_size -= at;
}

}  // namespace

void OpenTerminal(const TerminalStart& start) {
  InstallSignalHandlers();
  atexit(LeaveAtExit);
  OpenTerminalDevice();
  SetDisplayTerminal(start.type, start.ambiguous_width, start.empty_box_hint);
  g_escape_delay_ms = ParseEscapeDelay(start.escape_delay);
  OpenWakePipe();
  int lines = 25, columns = 80;  // the PC-98's own without a terminal
  TerminalSize(&lines, &columns);
  NoteTerminalSize(lines, columns);
  SetScreenWorkBytes(lines);
}

bool WaitForFileOrTerminal(int fd) {
  int tty = TerminalDescriptor();
  struct pollfd p[3] = {{fd, POLLIN, 0}, {tty, 0, 0}, {g_wake_read, POLLIN, 0}};
  if (poll(p, 3, -1) <= 0) return false;
  if (tty >= 0 && (p[1].revents & (POLLHUP | POLLERR | POLLNVAL))) {
    g_hung_up = 1;
    RequestEnd(129);
    return false;
  }
  return p[0].revents != 0;
}

namespace {

// The console looks at the terminal before each of its writes, and a box is
// drawn in some fifty writes within a fraction of a millisecond: each look
// is a poll of the terminal, where the kernel takes the terminal's locks.
// So the terminal is looked at again once the last look is a millisecond
// old, or when the key wait has returned, with something come or the
// escape delay over. Signals are taken at every call all the same.
struct timespec g_last_look;
bool g_look_due = true;

bool LookDue() {
  if (!g_look_due && MillisecondsSince(g_last_look) < 1) return false;
  g_look_due = false;
  clock_gettime(CLOCK_MONOTONIC, &g_last_look);
  return true;
}

}  // namespace

void HostPollInput() {
  TakeSignalFlags();
  if (TerminalDescriptor() < 0) return;
  if (!InKeyMode()) {
    CheckTerminalEnd();
    return;
  }
  if (!LookDue()) return;
  ReadTerminal();
  DecodeInput();
}

namespace {

void WaitForInput() {
  int tty = TerminalDescriptor();
  if (tty < 0) HostFail("velmora: there is no terminal to read keys from");
  EnterKeyMode();
  DisplayFlush();
  if (g_interrupted || g_terminated || g_hung_up || g_resized || g_suspend_asked ||
      g_continued) {
    return;
  }
  if (g_machine.screen_change.pending) return;
  if (g_machine.key_count > 0) return;
  int timeout = -1;
  if (g_input_size > 0) {
    timeout = g_escape_delay_ms - MillisecondsSince(g_input_arrived);
    if (timeout <= 0) return;
  }
  struct pollfd p[2] = {{tty, POLLIN, 0}, {g_wake_read, POLLIN, 0}};
  int ready = poll(p, g_wake_read >= 0 ? 2 : 1, timeout);
  // Anything but a signal means the terminal itself can no longer be waited
  // on, which HostPollInput would otherwise never learn.
  if (ready < 0 && errno != EINTR) g_hung_up = 1;
}

}  // namespace

void HostWaitForInput() {
  WaitForInput();
  g_look_due = true;
}
