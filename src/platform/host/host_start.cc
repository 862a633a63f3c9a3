// SPDX-License-Identifier: MIT
#include "platform/host/host_start.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host.h"
#include "platform/host/host_diagnostics.h"
#include "platform/host/mapping/encoding.h"
#include "platform/host/mapping/settings.h"
#include "platform/host/program_drive.h"
#include "platform/host/run_settings.h"
#include "platform/host/start_values.h"
#include "platform/host/terminal/pc98_charset.h"
#include "platform/host/terminal/terminal_codeset.h"
#include "platform/host/terminal/terminal_events.h"
#include "platform/machine.h"
#include "session/session_batch.h"

extern char** environ;

HostSettings g_host_settings = {6, 20, kDefaultHeapSize, {}};
std::string g_session_root;

namespace {

const char* HostVariable(char* const* environment, std::string_view name) {
  for (char* const* entry = environment; entry != nullptr && *entry != nullptr; entry++) {
    std::string_view text(*entry);
    if (text.size() > name.size() && text.substr(0, name.size()) == name &&
        text[name.size()] == '=') {
      return *entry + name.size() + 1;
    }
  }
  return nullptr;
}

// Loading iconv's tables for a conversion takes a file descriptor or two,
// and the box of ASCII menus needs none: the converters are opened at their
// first use, unless so few descriptors are left over that the run itself
// may use them up first (ulimit -n 4), and a message could not be shown in
// Japanese. The descriptors are taken from the lowest free one up; they
// are counted once, before the run takes any.
bool CountDescriptorsScarce() {
  constexpr int kDescriptorsRunUses = 16;
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return true;
  int lowest = fcntl(0, F_DUPFD_CLOEXEC, 0);
  if (lowest < 0) return true;
  close(lowest);
  return limit.rlim_cur != RLIM_INFINITY &&
         static_cast<rlim_t>(lowest) + kDescriptorsRunUses > limit.rlim_cur;
}

bool DescriptorsScarce() {
  static const bool scarce = CountDescriptorsScarce();
  return scarce;
}

// ReadSettings from the process's values, the roots resolved, into
// g_host_settings; an unreadable value ends the run before anything is
// drawn or written.
void LoadHostSettings(const HostProcess& process) {
  std::string problem;
  if (!ReadSettings(process.dos_version, process.heap, process.drives, &g_host_settings,
                    &problem)) {
    HostFail(problem.c_str());
  }
  ResolveDriveRoots(&g_host_settings.drives, process.cwd);
}

}  // namespace

void SetEnvironmentFromHost(char* const* environment, std::string_view own_host_path) {
  ProgramPlace place = PlaceProgram(own_host_path, HostVariable(environment, kSessionVariable),
                                    g_host_settings.dos_major, &g_host_settings.drives);
  if (!place.trouble.empty()) HostFail(place.trouble.c_str());
  g_session_root = place.session_root;
  RefuseProgramDirectory(own_host_path, place.refusal);
  std::vector<std::string> strings;
  // First, so that a full environment block cannot leave it out.
  if (!place.batpath.empty()) strings.push_back("BATPATH=" + place.batpath);
  for (char* const* entry = environment; entry != nullptr && *entry != nullptr; entry++) {
    if (!place.batpath.empty() && strncmp(*entry, "BATPATH=", 8) == 0) continue;
    strings.push_back(HostToDos(*entry));
  }
  std::vector<const char*> pointers;
  pointers.reserve(strings.size());
  for (const std::string& s : strings) pointers.push_back(s.c_str());
  SetDosEnvironment(pointers.data(), static_cast<int>(pointers.size()),
                    place.dos_path.c_str());
}

HostProcess ReadHostProcess(int argc, char** argv) {
  HostProcess process;
  process.argc = argc;
  process.argv = argv;
  process.environment = environ;
  char cwd[PATH_MAX];
  process.cwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
  process.own_path = FindOwnHostPath(argc > 0 ? argv[0] : nullptr, process.cwd, getenv("PATH"));
  // vlm hands every command of its batch the session's directory.
  const char* session = getenv(kSessionVariable);
  process.from_batch_line = session != nullptr && session[0] != '\0';
  process.dos_version = getenv("VELMORA_DOS_VERSION");
  process.heap = getenv("VELMORA_HEAP");
  process.drives = getenv("VELMORA_DRIVES");
  process.terminal.type = getenv("TERM");
  process.terminal.escape_delay = getenv("ESCDELAY");
  process.terminal.ambiguous_width = getenv("VELMORA_AMBIGUOUS_WIDTH");
  process.terminal.empty_box_hint = nullptr;  // StartHost words it
  return process;
}

HostProcess WithArguments(const HostProcess& process, char** words) {
  HostProcess other = process;
  other.argc = 0;
  while (words[other.argc] != nullptr) other.argc++;
  other.argv = words;
  return other;
}

void StartHostWithoutTerminal(const HostProcess& process) {
  ResetMachine();
  ResetDos();
  LoadHostSettings(process);
  g_dos.version_major = g_host_settings.dos_major;
  g_dos.version_minor = g_host_settings.dos_minor;
  g_dos.heap_size = g_host_settings.heap_size;

  // A write beyond the file-size limit then fails with EFBIG, which the
  // program reports as a full disk, instead of killing the process.
  signal(SIGXFSZ, SIG_IGN);
  if (DescriptorsScarce()) {
    OpenEncodings();
    OpenTerminalCodeset();
  }

  std::string tail = BuildCommandTail(process.argc, process.argv);
  SetDosCommandTail(tail.data(), tail.size());
  SetEnvironmentFromHost(process.environment, process.own_path);
  SetDiagnosticArgument(process.argc > 1 ? process.argv[1] : nullptr);
  SetDiagnosticBatchLine(process.from_batch_line);
}

void StartHost(const HostProcess& process) {
  StartHostWithoutTerminal(process);
  // Before the terminal takes a file handle: with handles scarce, the
  // conversion still opens, and the run fails later where DOS would.
  if (DescriptorsScarce()) {
    OpenDoubleByteConversion();
    TakeUtf8CharacterType();
  }
  // What an empty box shows names the menu file as the user gave it.
  std::string hint = DescribeEmptyBox(kScreenColumns);
  TerminalStart terminal = process.terminal;
  terminal.empty_box_hint = hint.c_str();
  OpenTerminal(terminal);
}
