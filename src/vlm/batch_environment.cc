// SPDX-License-Identifier: MIT
#include "vlm/batch_environment.h"

#include <stddef.h>

#include "vlm/ascii_case.h"

namespace {

// Keeps a batch's variables as an ordered list of "NAME=value" strings and searches it from the
// front, taking what stands before the first "=" as the name. Lookup and "set" match names without
// regard to ASCII case, while "export" wants the exact name. What a caller gets back, a view of a
// value or a block of pointers, points into the list's own strings, so it must be used before the
// list changes.
std::string_view NameOf(const std::string& entry) {
  size_t eq = entry.find('=');
  return std::string_view(entry).substr(0, eq == std::string::npos ? entry.size() : eq);
}

}  // namespace

BatchEnvironment EnvironmentFromStrings(char* const* strings) {
  BatchEnvironment env;
  for (char* const* s = strings; s != nullptr && *s != nullptr; ++s) {
    env.entries.emplace_back(*s);
  }
  return env;
}

bool LookupBatchVariable(const BatchEnvironment& env, std::string_view name,
                         std::string_view* value) {
  const std::string* found = nullptr;
  for (const std::string& entry : env.entries) {
    std::string_view entry_name = NameOf(entry);
    if (entry_name.size() == entry.size()) continue;  // no "=": not a variable
    if (entry_name == name) {
      found = &entry;
      break;
    }
    // The first match in another case is only held, since an exact one may still follow: with
    // "Path" before "PATH", a search for "PATH" passes the first and stops at the second.
    if (found == nullptr && SameIgnoringAsciiCase(entry_name, name)) found = &entry;
  }
  if (found == nullptr) return false;
  *value = std::string_view(*found).substr(NameOf(*found).size() + 1);
  return true;
}

void SetBatchVariable(BatchEnvironment* env, std::string_view name,
                      std::string_view value) {
  std::vector<std::string>& entries = env->entries;
  bool replacing = false;
  size_t place = 0;
  for (size_t i = 0; i < entries.size();) {
    if (SameIgnoringAsciiCase(NameOf(entries[i]), name)) {
      if (!replacing) place = i;
      replacing = true;
      // i stays where it is after an erase, because the next entry has moved into this slot.
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  if (value.empty()) return;
  std::string entry;
  for (char c : name) entry += UpperAscii(c);
  entry += '=';
  entry += value;
  if (!replacing) place = entries.size();
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(place), entry);
}

void ExportBatchVariable(BatchEnvironment* env, std::string_view name,
                         std::string_view value) {
  std::string entry = std::string(name) + "=" + std::string(value);
  for (std::string& old : env->entries) {
    if (NameOf(old) == name) {
      old = entry;
      return;
    }
  }
  env->entries.push_back(entry);
}

std::vector<char*> EnvironmentBlock(BatchEnvironment* env) {
  std::vector<char*> block;
  for (std::string& entry : env->entries) block.push_back(&entry[0]);
  block.push_back(nullptr);
  return block;
}
