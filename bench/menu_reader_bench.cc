// SPDX-License-Identifier: MIT
// Reading a large menu file into the store, over the in-memory disk: the
// cost per megabyte of the reader and the text file underneath it.
#include <benchmark/benchmark.h>

#include <string>

#include "menu/menu_reader.h"
#include "menu/menu_store.h"
#include "platform/dos.h"
#include "platform/memory/memory_disk.h"
#include "platform/memory/memory_host.h"

namespace {

// Notes of many lengths with a few menus among them, CR LF line ends: what
// a large hand-kept menu file is made of.
std::string LargeMenuFile(size_t size) {
  std::string notes;
  for (int i = 0; i < 1000; i++) {
    std::string line = "; note " + std::to_string(i) + ": ";
    while (line.size() < 20u + (i * 37u) % 180u) line += "keep the tools in order ";
    notes += line.substr(0, 20u + (i * 37u) % 180u) + "\r\n";
  }
  std::string file = "#Pick one\r\n";
  constexpr int kMenus = 6;
  for (int m = 0; m < kMenus; m++) {
    file += "*";
    file += static_cast<char>('a' + m);
    file += " Menu " + std::to_string(m + 1) + "\r\n";
    for (int c = 0; c < 40; c++) {
      file += "cd \\work\\project" + std::to_string(m) + " && run step " +
              std::to_string(c) + " %1\r\n";
    }
    while (file.size() + notes.size() <= size * (m + 1) / kMenus) file += notes;
  }
  return file;
}

void BM_LoadMenuFile(benchmark::State& state) {
  size_t size = static_cast<size_t>(state.range(0)) << 20;
  ResetMemoryPlatform();
  g_dos.heap_size = size_t{64} << 20;
  SetDosCommandTail(" LARGE.MNU", 10);
  PutMemoryFile("LARGE.MNU", LargeMenuFile(size));
  for (auto _ : state) {
    ResetHeap();
    MenuHeading.length = 0;
    MenuRecord* root = CreateRootRecord();
    uint16_t code = RunAsProcess([root] { LoadMenuFile(root); });
    if (code != 0xFFFF) {
      state.SkipWithError("the menu file did not load");
      break;
    }
    benchmark::DoNotOptimize(root->link);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(size));
  ResetHeap();
}
BENCHMARK(BM_LoadMenuFile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
