// SPDX-License-Identifier: MIT
// The batch's last directory, carried back to the shell that started vlm.
// Under DOS a "cd" in a batch lasted after the batch; a program cannot
// change its parent's directory, so `vlm --shell-init SHELL` prints a
// shell function for the user's rc file. The function has `vlm
// --directory-file` make it a file of its own in the session base (a
// private directory, checked from the root down, that nobody else can
// reach: never in $TMPDIR, where others could swap it), and names it to
// vlm in VLM_DIRECTORY_FILE; at its end vlm writes into it the directory
// it stands in, when that is not where it started, and the function
// changes there and removes the file.
#ifndef VELMORA_VLM_SHELL_RETURN_H_
#define VELMORA_VLM_SHELL_RETURN_H_

#include <string>
#include <string_view>

#include "vlm/batch_environment.h"
#include "vlm/session_directory.h"

constexpr const char* kDirectoryFileVariable = "VLM_DIRECTORY_FILE";

// The function for "bash", "zsh" or "sh", or null for a shell we have none
// for.
const char* ShellInitText(std::string_view shell);

// Makes a new empty file, mode 0600, in the session base of the places;
// its path in *path. False, with the reason in *error, when none can be
// made.
bool MakeDirectoryFile(const SessionPlaces& places, std::string* path, std::string* error);

struct DirectoryReturn {
  std::string file;   // empty: no function asked
  std::string start;  // where vlm started
};

// Notes the file and the starting directory, and takes the variable out
// of the environment the batch's commands get: it is for this vlm only.
DirectoryReturn TakeDirectoryReturn(BatchEnvironment* env);

// Writes the current directory into the file, when it is not the one vlm
// started in. The file must be a plain file of ours that is already there:
// the name comes from the environment, and nothing is created for it.
void PassDirectoryBack(const DirectoryReturn& back);

#endif  // VELMORA_VLM_SHELL_RETURN_H_
