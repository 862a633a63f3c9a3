// SPDX-License-Identifier: MIT
// vlm's own options, answered before anything of a session is touched:
// --help (-h), --version, --shell-init and --directory-file (which the
// function of --shell-init asks for) print and end; --batch FILE is
// a run. Any other first argument that starts with "-" is a mistake, never
// a menu file; "--" ends the options, and a menu file of such a name
// follows it (or is given as ./-NAME).
#ifndef VELMORA_VLM_VLM_OPTIONS_H_
#define VELMORA_VLM_VLM_OPTIONS_H_

// True when the command line is answered here, with the exit status in
// *status: 0 for an answer written, 1 when it could not be written, 2 for
// a mistake (one line on standard error, and where to look). False for a
// run: a menu file, no argument at all, "--", or --batch with its FILE.
bool AnswerVlmOptions(int argc, const char* const* argv, int* status);

// For a run: the index in argv of its first argument, past a "--" that
// ends the options.
int EndOfOptions(int argc, const char* const* argv);

// After a run without a menu file, which only writes vlm.bat's header: how
// a menu is run, one line on standard error.
void PrintUsageLine();

#endif  // VELMORA_VLM_VLM_OPTIONS_H_
