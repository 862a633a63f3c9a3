// SPDX-License-Identifier: MIT
// Writing all of a buffer to a descriptor, through partial writes and
// interruptions; a failure ends the writing silently, as output is all that
// could have reported it. A write that waits (a pipe nobody reads, a
// terminal whose output is stopped) gives up when a signal to end the run
// interrupts it.
#ifndef VELMORA_PLATFORM_HOST_BASE_WRITE_ALL_H_
#define VELMORA_PLATFORM_HOST_BASE_WRITE_ALL_H_

#include <stddef.h>

// True when every byte was written.
bool WriteAll(int fd, const void* bytes, size_t size);

#endif  // VELMORA_PLATFORM_HOST_BASE_WRITE_ALL_H_
