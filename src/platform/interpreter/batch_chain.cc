#include "platform/interpreter/batch_chain.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

std::string EncodeChainRequest(std::string_view path, const BatchArguments& args) {
  size_t count = args.values.size() - std::min(args.shift, args.values.size());
  std::string bytes = std::to_string(count);
  bytes += '\0';
  bytes += path;
  bytes += '\0';
  for (size_t i = args.shift; i < args.values.size(); ++i) {
    bytes += args.values[i];
    bytes += '\0';
  }
  return bytes;
}

namespace {

// The next zero-ended field from *at on, or false when the bytes end first.
bool TakeField(std::string_view bytes, size_t* at, std::string_view* field) {
  size_t end = bytes.find('\0', *at);
  if (end == std::string_view::npos) return false;
  *field = bytes.substr(*at, end - *at);
  *at = end + 1;
  return true;
}

}  // namespace

bool DecodeChainRequest(std::string_view bytes, std::string* path,
                        BatchArguments* args) {
  size_t at = 0;
  std::string_view field;
  if (!TakeField(bytes, &at, &field) || field.empty() || field.size() > 9) return false;
  size_t count = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    count = count * 10 + static_cast<size_t>(c - '0');
  }
  if (!TakeField(bytes, &at, &field) || field.empty()) return false;
  std::string new_path(field);
  std::vector<std::string> values;
  for (size_t i = 0; i < count; ++i) {
    if (!TakeField(bytes, &at, &field)) return false;
    values.emplace_back(field);
  }
  *path = new_path;
  args->values = values;
  args->shift = 0;
  return true;
}

namespace {

int ChainDescriptor() {
  const char* value = getenv(kChainVariable);
  if (value == nullptr || *value == '\0') return -1;
  char* end = nullptr;
  long fd = strtol(value, &end, 10);
  if (*end != '\0' || fd < 0 || fd > INT_MAX) return -1;
  struct stat st;
  if (fstat(static_cast<int>(fd), &st) != 0 || !S_ISFIFO(st.st_mode)) return -1;
  return static_cast<int>(fd);
}

}  // namespace

bool ChainRequested() { return ChainDescriptor() >= 0; }

bool SendChainRequest(std::string_view path, const BatchArguments& args) {
  int fd = ChainDescriptor();
  if (fd < 0) return false;
  std::string bytes = EncodeChainRequest(path, args);
  // The interpreter reads only after the command has ended, so the request
  // must fit the pipe in one write; up to PIPE_BUF bytes it goes in whole.
  if (bytes.size() > PIPE_BUF) return false;
  // A pipe whose reader is gone (a leftover from an interpreter that has
  // ended) must not kill us; the write then fails and we run the batch.
  struct sigaction ignore = {};
  struct sigaction old = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  // Nor must a full pipe (one that is not ours after all) hang us.
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  ssize_t written;
  do {
    written = write(fd, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  if (flags >= 0) fcntl(fd, F_SETFL, flags);
  sigaction(SIGPIPE, &old, nullptr);
  return written == static_cast<ssize_t>(bytes.size());
}
