// SPDX-License-Identifier: MIT
// The options velmora takes on a POSIX command line before anything of
// the emulated machine starts. Only these exact words are options, and only
// as the first argument; every other first argument names a menu file as
// at the DOS prompt, "-x" and "/?" included.
#ifndef VELMORA_PLATFORM_HOST_COMMAND_OPTIONS_H_
#define VELMORA_PLATFORM_HOST_COMMAND_OPTIONS_H_

enum CommandAction {
  kActionRun,      // the DOS program's own run
  kActionHelp,     // --help, -h
  kActionVersion,  // --version
  kActionCheck,    // --check FILE
  kActionMistake,  // --check without its one FILE
};

struct CommandOptions {
  CommandAction action;
  const char* file;  // --check's FILE
};

CommandOptions ReadCommandOptions(int argc, const char* const* argv);

#endif  // VELMORA_PLATFORM_HOST_COMMAND_OPTIONS_H_
