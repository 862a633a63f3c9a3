// SPDX-License-Identifier: MIT
#include "platform/host/base/write_all.h"

#include <errno.h>
#include <unistd.h>

#include "platform/host/base/end_request.h"

bool WriteAll(int fd, const void* bytes, size_t size) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t n = write(fd, at, size);
    if (n < 0 && errno == EINTR) {
      if (RequestedEndCode() != 0) return false;
      continue;
    }
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
    // A write cut short by a signal to end waited for room; it would only
    // wait again.
    if (size > 0 && RequestedEndCode() != 0) return false;
  }
  return true;
}
