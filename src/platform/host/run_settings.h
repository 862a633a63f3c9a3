// SPDX-License-Identifier: MIT
// What velmora's run started with, as StartHost found it.
//
// Global: the system reaches the host only through the emulated DOS calls
// (dos.h), which carry no host record, so the calls that map a DOS path
// and open its file find here what they go by. Set once at start, read for
// the rest of the run.
#ifndef VELMORA_PLATFORM_HOST_RUN_SETTINGS_H_
#define VELMORA_PLATFORM_HOST_RUN_SETTINGS_H_

#include <string>

#include "platform/host/mapping/settings.h"

// The settings, with the drive map.
extern HostSettings g_host_settings;

// The session_root of the run's own place (program_drive.h); "" when
// there is no session. The DOS files under it are the session's.
extern std::string g_session_root;

#endif  // VELMORA_PLATFORM_HOST_RUN_SETTINGS_H_
