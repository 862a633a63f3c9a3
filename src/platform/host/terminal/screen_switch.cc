// SPDX-License-Identifier: MIT
#include "platform/host/terminal/screen_switch.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "platform/host/base/write_all.h"

namespace {

void AddStep(ScreenSwitch* s, const char* capability, int lines = 1) {
  if (capability != nullptr) s->steps[s->count++] = ScreenSwitch::Step{capability, lines};
}

// The terminal's own pen: no attribute, no colour, the ordinary character
// set (which vt52, without sgr0, has only through rmacs).
void AddPenReset(ScreenSwitch* s, const TerminalCapabilities& c) {
  AddStep(s, c.rmacs);
  AddStep(s, c.sgr0);
}

// Appends what the capability sends but its pad characters, which are
// NULs and would end the sequence; one that does not fit is left out.
void AppendCapability(const TerminalCapabilities& caps, char* to, size_t capacity,
                      const char* value) {
  char sent[128];
  size_t n = PadCapability(caps, value, 1, sent, sizeof sent);
  if (n > sizeof sent) return;
  size_t used = strlen(to);
  for (size_t i = 0; i < n; i++) {
    if (sent[i] == '\0') continue;
    if (used + 1 >= capacity) return;
    to[used++] = sent[i];
    to[used] = '\0';
  }
}

}  // namespace

void ComposeScreenEntry(const SwitchedTerminal& t, ScreenSwitch* s) {
  const TerminalCapabilities& c = *t.caps;
  s->count = 0;
  s->motion[0] = '\0';
  AddStep(s, c.smcup);
  // Without an alternate screen, the cursor goes back where the shell had
  // it at the end, where the terminal can save it.
  if (!t.alternate_screen && c.rc != nullptr) AddStep(s, c.sc);
  AddStep(s, c.enacs);
  AddStep(s, c.smkx);
}

void ComposeScreenExit(const SwitchedTerminal& t, ScreenSwitch* s) {
  const TerminalCapabilities& c = *t.caps;
  s->count = 0;
  s->motion[0] = '\0';
  AddPenReset(s, c);
  AddStep(s, c.rmkx);
  if (t.alternate_screen) {
    AddStep(s, c.rmcup);
  } else {
    // What the shell had under the box, once the box had cleared it.
    AddStep(s, c.clear, t.lines);
    if (c.sc != nullptr && c.rc != nullptr) {
      AddStep(s, c.rc);
    } else {
      const char* motion = ExpandCapability(c.cup, t.lines - 1, 0);
      snprintf(s->motion, sizeof s->motion, "%s", motion != nullptr ? motion : "");
      AddStep(s, s->motion[0] != '\0' ? s->motion : nullptr);
    }
  }
  // Going back to a saved cursor (rc, rmcup) may bring back the pen and
  // the character set it was saved with.
  AddPenReset(s, c);
}

void ComposeFatalScreenExit(const SwitchedTerminal& t, char* out, size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  ScreenSwitch s;
  ComposeScreenExit(t, &s);
  AppendCapability(*t.caps, out, size, t.caps->cnorm);
  for (int i = 0; i < s.count; i++) AppendCapability(*t.caps, out, size, s.steps[i].capability);
}

bool LoadScreenCapabilities(const char* type, int fd, TerminalCapabilities* caps) {
  bool set = type != nullptr && type[0] != '\0';
  if (set && LoadTerminalCapabilities(type, fd, caps)) return true;
  if (!LoadTerminalCapabilities("xterm", fd, caps)) return false;
  char line[200];
  if (set) {
    snprintf(line, sizeof line,
             "velmora: terminfo has no terminal type \"%.80s\" (TERM); drawing for xterm\n",
             type);
  } else {
    snprintf(line, sizeof line, "velmora: TERM is not set; drawing for xterm\n");
  }
  WriteAll(STDERR_FILENO, line, strlen(line));
  return true;
}
