#include "platform/host/host_start.h"

#include <signal.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host/encoding.h"
#include "platform/host/host_diagnostics.h"
#include "platform/host/settings.h"
#include "platform/host/start_values.h"
#include "platform/host/terminal.h"
#include "platform/machine.h"

extern char** environ;

namespace {

void SetEnvironmentFromHost(const char* argv0) {
  std::vector<std::string> strings;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; entry++) {
    strings.push_back(HostToDos(*entry));
  }
  std::vector<const char*> pointers;
  pointers.reserve(strings.size());
  for (const std::string& s : strings) pointers.push_back(s.c_str());
  std::string own_path =
      DosProgramPathFor(FindOwnHostPath(argv0), g_host_settings.drives);
  SetDosEnvironment(pointers.data(), static_cast<int>(pointers.size()),
                    own_path.c_str());
}

}  // namespace

void StartHostWithoutTerminal(int argc, char** argv) {
  ResetMachine();
  ResetDos();
  LoadHostSettings();
  g_dos.version_major = g_host_settings.dos_major;
  g_dos.version_minor = g_host_settings.dos_minor;
  g_dos.heap_size = g_host_settings.heap_size;

  // A write beyond the file-size limit then fails with EFBIG, which the
  // program reports as a full disk, instead of killing the process.
  signal(SIGXFSZ, SIG_IGN);
  OpenEncodings();

  std::string tail = BuildCommandTail(argc, argv);
  SetDosCommandTail(tail.data(), tail.size());
  SetEnvironmentFromHost(argc > 0 ? argv[0] : nullptr);
  SetDiagnosticArgument(argc > 1 ? argv[1] : nullptr);
}

void StartHost(int argc, char** argv) {
  StartHostWithoutTerminal(argc, argv);
  OpenTerminal();
}
