// SPDX-License-Identifier: MIT
#include "vlm/batch_bootstrap.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "session/batch_file_name.h"
#include "vlm/run_program.h"
#include "vlm/velmora_protocol.h"

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

// False, having said why, when nothing but a regular file can stand there.
bool ClearWayForBatchFile(const Session& session) {
  struct stat st;
  if (fstatat(session.fd, kBatchFileName, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      S_ISREG(st.st_mode)) {
    return true;
  }
  std::string path = session.dir + "/" + kBatchFileName;
  if (S_ISDIR(st.st_mode)) {
    fprintf(stderr, "vlm: refusing %s: it is a directory, not a batch file\n", path.c_str());
    return false;
  }
  if (unlinkat(session.fd, kBatchFileName, 0) != 0) {
    fprintf(stderr, "vlm: refusing %s: it is %s, not a batch file, and cannot be removed: %s\n",
            path.c_str(), KindOf(st.st_mode), strerror(errno));
    return false;
  }
  fprintf(stderr, "vlm: %s was %s, not a batch file: removed, and made anew\n", path.c_str(),
          KindOf(st.st_mode));
  return true;
}

int MakeSessionBatch(BatchRun* run) {
  const Session& session = *run->session;
  BatchFile file{session.fd, kBatchFileName};
  if (HoldsVelmoraHeader(file)) return 0;
  if (!ClearWayForBatchFile(session)) return 1;
  // velmora finds names without regard to case, as DOS does: with the file
  // there under its exact name, it writes that one and no VLM.BAT beside it.
  int fd = openat(session.fd, kBatchFileName,
                  O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  ProgramEnd end = RunVelmora(run, {});
  if (end.status != 0) return end.status;
  if (!HoldsVelmoraHeader(file)) {
    fprintf(stderr, "vlm: velmora wrote no batch file header into %s/%s\n", session.dir.c_str(),
            kBatchFileName);
    return 1;
  }
  return 0;
}

}  // namespace

int PrepareSessionBatch(BatchRun* run) {
  int status = MakeSessionBatch(run);
  if (status == 0) run->echo = false;
  return status;
}
