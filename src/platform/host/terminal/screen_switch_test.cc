// SPDX-License-Identifier: MIT
#include "platform/host/terminal/screen_switch.h"

#include <string.h>

#include <string>

#include <gtest/gtest.h>

namespace {

// Each capability by its name, so that a switch reads as the names it sends.
TerminalCapabilities Named() {
  // Members not set here stay null, and AddStep leaves a null capability out.
  TerminalCapabilities c{};
  // A real parameter string, since ExpandCapability has to work it out: %i makes both numbers
  // count from 1, so row 24, column 0 becomes 25;1.
  c.cup = "\x1b[%i%p1%d;%p2%dH";
  c.clear = "<clear>";
  c.sgr0 = "<sgr0>";
  c.rmacs = "<rmacs>";
  c.enacs = "<enacs>";
  c.smcup = "<smcup>";
  c.rmcup = "<rmcup>";
  c.smkx = "<smkx>";
  c.rmkx = "<rmkx>";
  c.sc = "<sc>";
  c.rc = "<rc>";
  c.cnorm = "<cnorm>";
  return c;
}

std::string Sent(const ScreenSwitch& s) {
  std::string out;
  for (int i = 0; i < s.count; i++) {
    out += s.steps[i].capability;
    // Only clear is given the screen's line count; steps with the default of 1 print bare.
    if (s.steps[i].lines != 1) out += "*" + std::to_string(s.steps[i].lines);
  }
  return out;
}

TEST(ScreenSwitchTest, EveryTerminalEntersAndLeavesWithWhatItHas) {
  TerminalCapabilities xterm = Named();
  // sc and rc stay set, yet neither is sent: with an alternate screen, rmcup does the restoring.
  xterm.enacs = nullptr;
  TerminalCapabilities console = Named();  // a Linux console: no screen of its own
  console.smcup = console.rmcup = nullptr;
  TerminalCapabilities no_saving = console;
  no_saving.sc = no_saving.rc = nullptr;
  TerminalCapabilities vt52{};
  // Each coordinate goes out as one character with 32 added: row 24 gives 56, the digit 8, and
  // column 0 gives a space.
  vt52.cup = "\x1bY%p1%' '%+%c%p2%' '%+%c";
  vt52.clear = "<clear>";
  vt52.rmacs = "<rmacs>";
  struct Case {
    const char* what;
    const TerminalCapabilities* caps;
    const char* entry;
    const char* exit;
  } cases[] = {
      {"its own screen back", &xterm, "<smcup><smkx>",
       "<rmacs><sgr0><rmkx><rmcup><rmacs><sgr0>"},
      {"blanked, and the cursor back where the shell had it", &console,
       "<sc><enacs><smkx>", "<rmacs><sgr0><rmkx><clear>*25<rc><rmacs><sgr0>"},
      {"blanked, and the cursor to the bottom left", &no_saving, "<enacs><smkx>",
       "<rmacs><sgr0><rmkx><clear>*25\x1b[25;1H<rmacs><sgr0>"},
      {"the ordinary set its only pen", &vt52, "", "<rmacs><clear>*25\x1bY8 <rmacs>"},
  };
  for (const Case& k : cases) {
    SwitchedTerminal t{k.caps, k.caps->smcup != nullptr, 25};
    ScreenSwitch s;
    ComposeScreenEntry(t, &s);
    EXPECT_EQ(Sent(s), k.entry) << k.what;
    // Both composers reset count and motion, so one ScreenSwitch serves for both. The cursor step
    // may point into s.motion, so s must live as long as its steps are read.
    ComposeScreenExit(t, &s);
    EXPECT_EQ(Sent(s), k.exit) << k.what;
  }
}

TEST(ScreenSwitchTest, TheFatalExitIsOneSequenceWithTheCursorShownAndNoPadding) {
  TerminalCapabilities console = Named();
  console.smcup = console.rmcup = nullptr;
  console.clear = "\x1b[H\x1b[2J$<50>";
  SwitchedTerminal t{&console, false, 25};
  char out[160];
  ComposeFatalScreenExit(t, out, sizeof out);
  EXPECT_STREQ(out, "<cnorm><rmacs><sgr0><rmkx>\x1b[H\x1b[2J<rc><rmacs><sgr0>");
  // Cut to what fits, never beyond it.
  char small[12];
  memset(small, 'x', sizeof small);
  // Nine characters fit before the NUL: the seven of <cnorm> and two of <rmacs>. The filler at
  // index 10 shows that nothing was written past the given size.
  ComposeFatalScreenExit(t, small, 10);
  EXPECT_EQ(strlen(small), 9u);
  EXPECT_EQ(std::string(small), std::string("<cnorm><r"));
  EXPECT_EQ(small[10], 'x');
}

}  // namespace
