// SPDX-License-Identifier: MIT
#include "platform/host/terminal/terminal_capabilities.h"

#include <curses.h>
#include <string.h>
#include <term.h>
#include <termcap.h>
#include <termios.h>

#include "platform/host/terminal/terminal_codeset.h"

namespace {

const char* Text(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1) || value[0] == '\0') {
    return nullptr;
  }
  return value;
}

bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

// The terminal's output speed in bits per second, 0 when not known.
long OutputSpeed(int fd) {
  struct termios mode;
  if (fd < 0 || tcgetattr(fd, &mode) != 0) return 0;
  static const struct {
    speed_t code;
    long bits;
  } kSpeeds[] = {{B50, 50},       {B75, 75},       {B110, 110},     {B134, 134},
                 {B150, 150},     {B200, 200},     {B300, 300},     {B600, 600},
                 {B1200, 1200},   {B1800, 1800},   {B2400, 2400},   {B4800, 4800},
                 {B9600, 9600},   {B19200, 19200}, {B38400, 38400}, {B57600, 57600},
                 {B115200, 115200}, {B230400, 230400}};
  speed_t code = cfgetospeed(&mode);
  for (const auto& s : kSpeeds) {
    if (s.code == code) return s.bits;
  }
  return code > B230400 ? 1000000 : 0;
}

}  // namespace

bool LoadTerminalCapabilities(const char* type, int fd, TerminalCapabilities* caps) {
  // terminfo reads the character type as it loads an entry (in a UTF-8 one
  // it leaves some terminals' line drawing alone): the one the display
  // uses for the widths, whether or not it has asked for one yet.
  TakeUtf8CharacterType();
  int error = 0;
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
  c.sgr = Text("sgr");
  c.rev = Text("rev");
  c.bold = Text("bold");
  c.blink = Text("blink");
  c.smul = Text("smul");
  c.rmul = Text("rmul");
  c.smso = Text("smso");
  c.rmso = Text("rmso");
  c.setaf = Text("setaf");
  c.setab = Text("setab");
  c.setf = Text("setf");
  c.setb = Text("setb");
  c.colours = tigetnum(const_cast<char*>("colors"));
  int pairs = tigetnum(const_cast<char*>("pairs"));
  // The box needs eight colours on black at once.
  if (c.colours < 8 || pairs < 9) c.colours = 0;
  c.smcup = Text("smcup");
  c.rmcup = Text("rmcup");
  c.smkx = Text("smkx");
  c.rmkx = Text("rmkx");
  c.cnorm = Text("cnorm");
  c.sc = Text("sc");
  c.rc = Text("rc");
  c.smacs = Text("smacs");
  c.rmacs = Text("rmacs");
  c.enacs = Text("enacs");
  c.acsc = Text("acsc");
  c.no_line_drawing_in_utf8 = tigetnum(const_cast<char*>("U8")) == 1;
  c.clear_takes_background = Flag("bce");
  c.wraps_at_last_column = Flag("am") && !Flag("xenl");
  // Outside curses tputs pads wherever the entry has padding, xon or not:
  // whether the terminal wants it is decided here, from the entry.
  int padding_speed = tigetnum(const_cast<char*>("pb"));
  c.pads = !Flag("xon") && (padding_speed <= 0 || OutputSpeed(fd) >= padding_speed);
  c.described_lines = tigetnum(const_cast<char*>("lines"));
  c.described_columns = tigetnum(const_cast<char*>("cols"));
  if (c.described_lines < 1 || c.described_columns < 1) {
    c.described_lines = c.described_columns = 0;
  }
  *caps = c;
  return true;
}

void UnloadTerminalCapabilities() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

const char* ExpandCapability(const char* capability, int a) {
  return capability == nullptr ? nullptr : tiparm(capability, a);
}

const char* ExpandCapability(const char* capability, int a, int b) {
  return capability == nullptr ? nullptr : tiparm(capability, a, b);
}

const char* ExpandAttributes(const char* sgr, const int (&f)[9]) {
  if (sgr == nullptr) return nullptr;
  return tiparm(sgr, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]);
}

namespace {

// Where tputs puts what it sends: it takes a function of one character.
struct PadTarget {
  char* out;
  size_t room;
  size_t size;
};

PadTarget g_pad_target;

int PutPadded(int c) {
  if (g_pad_target.size < g_pad_target.room) {
    g_pad_target.out[g_pad_target.size] = static_cast<char>(c);
  }
  g_pad_target.size++;
  return c;
}

// An SGR parameter list: true when it holds a reset (an empty list, or a
// 0 that is not part of a 38 or 48 colour: 38;5;n or 38;2;r;g;b).
bool ResetsInParameters(const char* at, const char* end) {
  if (at == end) return true;
  int values[16];
  int count = 0;
  while (at <= end && count < 16) {
    int value = 0;
    for (; at < end && *at != ';' && *at != ':'; at++) value = value * 10 + (*at - '0');
    values[count++] = value;
    at++;
  }
  for (int i = 0; i < count; i++) {
    if (values[i] == 0) return true;
    if ((values[i] == 38 || values[i] == 48) && i + 1 < count) {
      i += values[i + 1] == 5 ? 2 : values[i + 1] == 2 ? 4 : 1;
    }
  }
  return false;
}

}  // namespace

size_t PadCapability(const TerminalCapabilities& caps, const char* capability, int affected,
                     char* out, size_t room) {
  if (capability == nullptr) return 0;
  g_pad_target = PadTarget{out, room, 0};
  // At speed 0 tputs sends no pad character, and no $<n> either.
  NCURSES_OSPEED speed = ospeed;
  if (!caps.pads && strstr(capability, "/>") == nullptr) ospeed = 0;
  tputs(capability, affected, PutPadded);
  ospeed = speed;
  return g_pad_target.size;
}

bool EndsAllAttributes(const TerminalCapabilities& caps, const char* capability) {
  if (capability == nullptr) return false;
  if (caps.sgr0 != nullptr && strcmp(capability, caps.sgr0) == 0) return true;
  for (const char* s = strstr(capability, "\x1b["); s != nullptr; s = strstr(s + 1, "\x1b[")) {
    const char* at = s + 2;
    const char* end = at;
    while ((*end >= '0' && *end <= '9') || *end == ';' || *end == ':') end++;
    if (*end == 'm' && ResetsInParameters(at, end)) return true;
  }
  return false;
}
