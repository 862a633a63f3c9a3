// SPDX-License-Identifier: MIT
// The options velmora takes on a POSIX command line before anything of
// the emulated machine starts. Only the first argument can be an option,
// and only these words are: any other word that begins with "-" is a
// mistake, and "--" ends the options, so that a menu file whose name begins
// with "-" can be named after it. Every other first argument names a menu
// file as at the DOS prompt, "/?" included.
#ifndef VELMORA_PLATFORM_HOST_COMMAND_OPTIONS_H_
#define VELMORA_PLATFORM_HOST_COMMAND_OPTIONS_H_

enum CommandAction {
  kActionRun,      // the DOS program's own run
  kActionHelp,     // --help, -h
  kActionVersion,  // --version
  kActionCheck,    // --check [--] FILE
  kActionMistake,  // --check without its one FILE
  kActionUnknown,  // a word beginning with "-" that is no option
};

struct CommandOptions {
  CommandAction action;
  const char* file;  // --check's FILE, or the unknown option
  int operands;      // a run: the index in argv of its first argument
};

CommandOptions ReadCommandOptions(int argc, const char* const* argv);

#endif  // VELMORA_PLATFORM_HOST_COMMAND_OPTIONS_H_
