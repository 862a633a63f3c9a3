// SPDX-License-Identifier: MIT
// The picture of a pick on the emulated text screen: the box, one line per
// menu and the highlight moves, with the display binding doing no work.
// Beside the whole-program figures this shows how little of a pick is
// Velmora's own drawing.
#include <benchmark/benchmark.h>

#include <string>

#include "driver/screen_size.h"
#include "menu/menu_store.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/memory/memory_host.h"
#include "platform/termination.h"
#include "screen/console.h"
#include "selector/selection.h"

namespace {

constexpr uint8_t kEsc = 0x00, kReturn = 0x1C, kDown = 0x3D;

MenuRecord* TwentyMenus() {
  MenuRecord* root = CreateRootRecord();
  MenuRecord* last = root;
  for (int i = 0; i < 20; i++) {
    std::string title = "Entry " + std::to_string(i + 1);
    last = AppendMenu(last, static_cast<uint8_t>('A' + i),
                      reinterpret_cast<const uint8_t*>(title.data()), title.size());
  }
  static const char kHeading[] = "Pick one";
  SetMenuHeading(reinterpret_cast<const uint8_t*>(kHeading), sizeof kHeading - 1);
  return root;
}

// state.range(0) highlight moves, then RETURN.
void BM_SelectMenu(benchmark::State& state) {
  ResetMemoryPlatform();
  for (auto _ : state) {
    // A fresh machine, heap and exit-handler chain each time, as at a
    // start: the selector reserves its menu list once per run, and the
    // console puts its exit handler into the chain once per run.
    state.PauseTiming();
    ResetMachine();
    ResetTermination();
    ResetHeap();
    MenuRecord* root = TwentyMenus();
    state.ResumeTiming();
    ConsoleInit();
    g_screen_columns = 80;
    g_screen_rows = 25;
    for (int64_t i = 0; i < state.range(0); i++) PushKey(kDown, 0);
    PushKey(kReturn, 0x0D);
    benchmark::DoNotOptimize(SelectMenu(root));
  }
  ResetHeap();
}
BENCHMARK(BM_SelectMenu)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

// One item line written where the selector writes it, Shift-JIS or not.
void BM_ConsoleWrite(benchmark::State& state) {
  ResetMemoryPlatform();
  ConsoleInit();
  ConsoleSetWindow(28, 10, 52, 14);
  std::string line = state.range(0) ? " E \x83\x81\x83\x6a\x83\x85\x81\x5b\x82\xcc\x88\xea\x97\x97"
                                    : " E Entry of the menu";
  for (auto _ : state) {
    ConsoleMoveCursor(1, 3);
    ConsoleWrite(line.data(), line.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_ConsoleWrite)->ArgName("shift_jis")->Arg(0)->Arg(1);

}  // namespace
