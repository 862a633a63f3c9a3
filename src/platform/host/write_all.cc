/*
 * Repeats write() from the first unsent byte until none is left; a return of zero stops it too, as
 * retrying might never end.
 */
#include "platform/host/write_all.h"

#include <errno.h>
#include <unistd.h>

void WriteAll(int fd, const void* bytes, size_t size) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t n = write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += n;
    size -= static_cast<size_t>(n);
  }
}
