// SPDX-License-Identifier: MIT
// The exit handler that writes the message line for the run's error code.
#ifndef VELMORA_ERRORS_TERMINATION_HANDLER_H_
#define VELMORA_ERRORS_TERMINATION_HANDLER_H_

// Puts TerminationHandler at the head of the exit-handler chain; called once,
// right after the console is set up and before anything can fail.
void InstallTerminationHandler();

void TerminationHandler();

#endif  // VELMORA_ERRORS_TERMINATION_HANDLER_H_
