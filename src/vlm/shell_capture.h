// SPDX-License-Identifier: MIT
// Asks /bin/sh what a piece of shell text comes to, for the few of our own
// commands that take shell words: "cd ~/src", "export PATH=$HOME/bin:$PATH".
// The shell runs in the batch's directory and environment, without the
// terminal's input, and what it prints is the answer. Like every program a
// batch starts it gets descriptors 0, 1 and 2 and nothing more.
#ifndef VELMORA_VLM_SHELL_CAPTURE_H_
#define VELMORA_VLM_SHELL_CAPTURE_H_

#include <string>

#include "vlm/batch_environment.h"
#include "vlm/shell_form.h"

// Runs `/bin/sh -c line.script sh line.values...` and gives its standard
// output; false when the line was refused, cannot be run or does not exit 0.
bool CaptureShellOutput(const ShellLine& line, BatchEnvironment* env, std::string* out);

#endif  // VELMORA_VLM_SHELL_CAPTURE_H_
