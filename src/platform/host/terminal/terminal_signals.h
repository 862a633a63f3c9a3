// SPDX-License-Identifier: MIT
// The signals a run takes, and what is done for them outside the handlers:
// STOP, SIGTERM and SIGHUP end the run; Ctrl-Z or SIGTSTP suspend it with
// the terminal given back, SIGCONT goes on; a new size may ask for another
// text mode; any other signal that would end the process puts the terminal
// back first. The handlers only note what came and wake a wait.
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_SIGNALS_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_SIGNALS_H_

// Takes every signal that would end the process, and the job-control and
// resize signals.
void InstallSignalHandlers();

// The pipe the handlers write a byte to, so that a wait that began just
// after the flags were looked at still wakes up; -1 without one.
void OpenWakePipe();
int WakeDescriptor();

// A signal has asked for something that TakeSignals has not done yet.
bool SignalsPending();

// Does what the signals asked since the last call: suspends the run and
// takes the terminal back when it goes on, puts STOP into the key buffer,
// notes a hang-up or termination as the machine's end request, and reports
// the text mode a new size fits (g_machine.screen_change).
void TakeSignals();

// The terminal can no longer be waited on: taken as a hang-up.
void NoteTerminalGone();

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_SIGNALS_H_
