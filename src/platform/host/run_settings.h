// SPDX-License-Identifier: MIT
// The settings velmora's run started with, as StartHost read them.
#ifndef VELMORA_PLATFORM_HOST_RUN_SETTINGS_H_
#define VELMORA_PLATFORM_HOST_RUN_SETTINGS_H_

#include "platform/host/mapping/settings.h"

// Global: the system reaches the host only through the emulated DOS calls
// (dos.h), which carry no host record, so the calls that map a DOS path
// find the drive map here. Set once at start, read for the rest of the run.
extern HostSettings g_host_settings;

#endif  // VELMORA_PLATFORM_HOST_RUN_SETTINGS_H_
