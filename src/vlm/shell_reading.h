// SPDX-License-Identifier: MIT
// Whether every /bin/sh reads a line's bytes alike. In a codeset whose
// multibyte characters can hold an ASCII byte (Shift_JIS, Big5, GBK,
// GB18030: ソ is 83h 5Ch in Shift_JIS), dash, busybox sh and mksh read
// bytes, so that 5Ch is a backslash, while bash and ksh93 read characters,
// so that it is a part of ソ. The shell form (shell_form.h) places the
// values as a reader of bytes reads the line; a line with a value that the
// readers of characters would read otherwise is not run.
#ifndef VELMORA_VLM_SHELL_READING_H_
#define VELMORA_VLM_SHELL_READING_H_

#include <locale.h>

#include <string>
#include <string_view>

#include "vlm/batch_environment.h"
#include "vlm/batch_expand.h"
#include "vlm/shell_form.h"

// The shell form of the line, or the line refused: it holds a value, and
// under the locale the environment gives the shell (LC_ALL, LC_CTYPE,
// LANG) a character of it holds an ASCII byte, and the line read with that
// character as a plain character does not come to the same shell form.
ShellLine ShellFormReadAlike(std::string_view line, const BatchArguments& args,
                             const BatchEnvironment& env);

// The locale a shell started with the environment reads its input in; the
// C locale (0) when the environment names none the system has. It holds
// until a call for another locale.
locale_t ShellInputLocale(const BatchEnvironment& env);

// The text as a reader of characters takes it, in bytes that a reader of
// bytes takes alike: each character that holds an ASCII byte becomes as
// many 80h bytes (a byte that is a part of a word to every shell and holds
// nothing ASCII). `named`, when given, gets the character to name for
// them: the first that holds a backslash, a backquote or a "|", which
// change most, else the first; nothing when there is none.
std::string MaskHiddenAscii(std::string_view text, locale_t locale,
                            std::string* named = nullptr);

#endif  // VELMORA_VLM_SHELL_READING_H_
