// Writing all of a buffer to a descriptor, through partial writes and
// interruptions; a failure ends the writing silently, as output is all that
// could have reported it.
#ifndef VELMORA_PLATFORM_HOST_WRITE_ALL_H_
#define VELMORA_PLATFORM_HOST_WRITE_ALL_H_

#include <stddef.h>

void WriteAll(int fd, const void* bytes, size_t size);

#endif  // VELMORA_PLATFORM_HOST_WRITE_ALL_H_
