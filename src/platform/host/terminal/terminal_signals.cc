// SPDX-License-Identifier: MIT
#include "platform/host/terminal/terminal_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "platform/display.h"
#include "platform/host/base/end_request.h"
#include "platform/host/terminal/display_terminal.h"
#include "platform/host/terminal/terminal.h"
#include "platform/host/terminal/terminal_input.h"
#include "platform/host/terminal/text_mode.h"
#include "platform/machine.h"

namespace {

// Set by the signal handlers, taken by TakeSignals.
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

void DrainWakePipe() {
  if (g_wake_read < 0 || !g_woken) return;
  g_woken = 0;
  char bytes[64];
  while (read(g_wake_read, bytes, sizeof bytes) > 0) {
  }
}

// A new size: the text mode that now fits is reported to the machine, which
// has the program lay its screen out again at its next key wait. Below the
// least size nothing fits; the display asks for more room until it is there.
void FollowTerminalSize() {
  int lines, columns;
  if (!TerminalSize(&lines, &columns)) return;
  NoteTerminalSize(lines, columns);
  if (!TerminalTooSmall()) {
    ScreenChange mode = TextModeForRows(lines, WorkByte(kWorkModeFlags));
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
  if (InKeyMode() && TerminalDescriptor() >= 0) ReadTypedInput();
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

}  // namespace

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

void TakeSignals() {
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

int WakeDescriptor() { return g_wake_read; }

bool SignalsPending() {
  return g_interrupted || g_terminated || g_hung_up || g_resized || g_suspend_asked ||
         g_continued;
}

void NoteTerminalGone() { g_hung_up = 1; }
