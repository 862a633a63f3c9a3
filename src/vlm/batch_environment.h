// SPDX-License-Identifier: MIT
// The environment a batch runs with: the strings "NAME=value" in order, as
// the commands it starts receive them. Names are found without regard to
// ASCII case, as DOS finds them, and "set" stores a new name in capitals,
// as DOS does, so that a program looking a variable up in capitals (as
// velmora looks up VELMPATH) finds what the batch set.
#ifndef VELMORA_VLM_BATCH_ENVIRONMENT_H_
#define VELMORA_VLM_BATCH_ENVIRONMENT_H_

#include <string>
#include <string_view>
#include <vector>

struct BatchEnvironment {
  std::vector<std::string> entries;  // each "NAME=value"
};

BatchEnvironment EnvironmentFromStrings(char* const* strings);

// Finds the value; false when the name is not set. A name stored in
// exactly this case wins over one that differs only in case. The value
// points into the environment and lasts until it changes.
bool LookupBatchVariable(const BatchEnvironment& env, std::string_view name,
                         std::string_view* value);

// Sets the name to the value, or removes it when the value is empty. Every
// entry whose name differs only in case goes; the new one takes the place
// of the first of them.
void SetBatchVariable(BatchEnvironment* env, std::string_view name,
                      std::string_view value);

// "export": sets the name, in its own case, to the value, even an empty
// one. Only an entry of exactly that name is replaced.
void ExportBatchVariable(BatchEnvironment* env, std::string_view name,
                         std::string_view value);

// A null-ended array of pointers into the entries, for execve. It stays
// valid until the environment changes.
std::vector<char*> EnvironmentBlock(BatchEnvironment* env);

#endif  // VELMORA_VLM_BATCH_ENVIRONMENT_H_
