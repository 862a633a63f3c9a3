/*
 * Reads a terminal's terminfo entry once into a TerminalCapabilities, then fills in parameters of
 * its strings on request. Loading must come first, since setupterm selects the entry that the
 * lookups read. The strings stay in terminfo's storage, and a missing one is null, which the
 * expansion functions pass through.
 */
#include "platform/host/terminal_capabilities.h"

#include <curses.h>
#include <term.h>

namespace {

// tigetstr gives -1 for a name that is not a string capability and null for an absent one; both,
// and an empty string, become null.
const char* Text(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1) || value[0] == '\0') {
    return nullptr;
  }
  return value;
}

bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

}  // namespace

bool LoadTerminalCapabilities(const char* type, int fd, TerminalCapabilities* caps) {
  int error = 0;
  // With an error pointer given, setupterm returns on failure instead of ending the process.
  if (setupterm(const_cast<char*>(type), fd, &error) != OK) return false;
  TerminalCapabilities c{};
  c.cup = Text("cup");
  c.hpa = Text("hpa");
  c.vpa = Text("vpa");
  c.cuf = Text("cuf");
  c.cuf1 = Text("cuf1");
  c.cub = Text("cub");
  c.cub1 = Text("cub1");
  c.cuu = Text("cuu");
  c.cuu1 = Text("cuu1");
  c.cud = Text("cud");
  c.cr = Text("cr");
  c.clear = Text("clear");
  c.sgr0 = Text("sgr0");
  c.rev = Text("rev");
  c.blink = Text("blink");
  c.smul = Text("smul");
  c.rmul = Text("rmul");
  c.smso = Text("smso");
  c.rmso = Text("rmso");
  c.setaf = Text("setaf");
  c.setab = Text("setab");
  c.setf = Text("setf");
  c.setb = Text("setb");
  // An absent number comes back negative, so it fails the test below and colour is off.
  c.colours = tigetnum(const_cast<char*>("colors"));
  int pairs = tigetnum(const_cast<char*>("pairs"));
  // The box needs eight colours on black at once.
  if (c.colours < 8 || pairs < 9) c.colours = 0;
  c.smcup = Text("smcup");
  c.rmcup = Text("rmcup");
  c.smkx = Text("smkx");
  c.rmkx = Text("rmkx");
  c.cnorm = Text("cnorm");
  c.smacs = Text("smacs");
  c.rmacs = Text("rmacs");
  c.enacs = Text("enacs");
  c.acsc = Text("acsc");
  c.no_line_drawing_in_utf8 = tigetnum(const_cast<char*>("U8")) == 1;
  c.clear_takes_background = Flag("bce");
  // With xenl the wrap waits for the next character, so filling the last column is harmless.
  c.wraps_at_last_column = Flag("am") && !Flag("xenl");
  c.described_lines = tigetnum(const_cast<char*>("lines"));
  c.described_columns = tigetnum(const_cast<char*>("cols"));
  // A size is kept whole or not at all.
  if (c.described_lines < 1 || c.described_columns < 1) {
    c.described_lines = c.described_columns = 0;
  }
  *caps = c;
  return true;
}

// The result lies in a buffer the next expansion overwrites, so copy it first.
const char* ExpandCapability(const char* capability, int a) {
  return capability == nullptr ? nullptr : tiparm(capability, a);
}

const char* ExpandCapability(const char* capability, int a, int b) {
  return capability == nullptr ? nullptr : tiparm(capability, a, b);
}
