// SPDX-License-Identifier: MIT
#include "vlm/shell_reference.h"

namespace {

std::string Name(size_t n) { return "${" + ValueVariable(n) + "}"; }

// One word, or nothing when it is empty.
std::string BareReference(size_t n) {
  return "${" + ValueVariable(n) + ":+\"" + Name(n) + "\"}";
}

}  // namespace

std::string ValueVariable(size_t n) { return "__vlm_" + std::to_string(n); }

void PlaceValue(const ShellContext& context, size_t n, std::string* script) {
  if (context.escaped) {
    // A backslash before %1 would quote the reference's first byte. As
    // text it quoted the value's first character: bare, that is the
    // character itself, so the backslash goes; in double quotes it stands
    // for itself before an ordinary character, so it is doubled.
    if (context.place == kPlaceWord) {
      script->pop_back();
    } else {
      *script += '\\';
    }
  }
  switch (context.place) {
    case kPlaceNumbers:
    case kPlaceDoubleQuotes:
    case kPlaceParameterWordInDoubleQuotes:
      *script += Name(n);
      break;
    case kPlaceSingleQuotes:
      // Out of the single quotes, the value in double quotes, back in.
      *script += "'\"" + Name(n) + "\"'";
      break;
    case kPlaceParameterPatternInDoubleQuotes:
      // Quoted even within "...": a pattern's quotes are its own.
      *script += "\"" + Name(n) + "\"";
      break;
    default:
      *script += BareReference(n);
      break;
  }
}
