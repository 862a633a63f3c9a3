// SPDX-License-Identifier: MIT
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host/base/scratch_directory.h"
#include "platform/host/dos_files_posix.h"
#include "platform/host/mapping/encoding.h"
#include "platform/host/mapping/settings.h"
#include "platform/host/run_settings.h"

namespace {

// Runs the DOS file calls against a scratch directory mapped as drive C, then checks the DOS code
// returned and what is left on the host. The fixture swaps the global drive map for its own and
// compares the number of open descriptors before and after a test, so a test must close what it
// opens. Tests that need a failing host lower a process limit, make the calls, and lift the limit
// before they check the stored results. OpenErrorCode is also called directly, for failures that
// are hard to bring about.
int OpenDescriptorCount() {
  int count = 0;
  // The directory stream has a descriptor of its own in this list. It is counted at both ends of a
  // test, so the comparison still holds.
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') count++;
    }
    closedir(dir);
  }
  return count;
}

// A file-size limit while it lives, with SIGXFSZ ignored as the program
// ignores it, so that a write beyond the limit fails instead of ending the
// test.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit drops, so there is no moment at which a long write
  // could end the process.
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved_action_);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    // Only the soft limit is lowered. The hard limit stays, which lets the destructor raise the
    // soft one again without privileges.
    lowered.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
  }
  // Undoes the constructor in reverse: the limit goes first, while SIGXFSZ is still ignored.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &saved_action_, nullptr);
  }

 private:
  rlimit saved_;
  struct sigaction saved_action_;
};

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_host_settings;
    dir_ = MakeScratchDirectory();
    ASSERT_FALSE(dir_.empty());
    g_host_settings.drives = DriveMap{};
    // Roots are indexed by drive letter from A, so C is entry 2. The other drives stay unmapped,
    // which the Q: cases rely on.
    g_host_settings.drives.roots['C' - 'A'] = dir_;
    ASSERT_TRUE(WriteHostFile(dir_ + "/main.mnu", "*a Editor\r\n"));
    ASSERT_EQ(mkdir((dir_ + "/menus").c_str(), 0755), 0);
    ASSERT_TRUE(WriteHostFile(dir_ + "/plain", "p"));
    // Counted last, once the files above are written, so that only the test body can change the
    // number.
    descriptors_ = OpenDescriptorCount();
  }
  void TearDown() override {
    EXPECT_EQ(OpenDescriptorCount(), descriptors_) << "a descriptor was left";
    RemoveTree(dir_);
    g_host_settings = saved_;
  }

  // Returns just the DOS code. A handle that was opened is closed at once, or TearDown would
  // report it as left behind.
  uint16_t Open(const std::string& path, DosOpenMode mode = kDosOpenRead) {
    uint16_t handle = 0;
    uint16_t code = DosOpenFile(path.c_str(), mode, &handle);
    if (code == 0) DosCloseFile(handle);
    return code;
  }
  // Closes without writing, so a successful call leaves an empty file under that name.
  uint16_t Create(const std::string& path) {
    uint16_t handle = 0;
    uint16_t code = DosCreateFile(path.c_str(), &handle);
    if (code == 0) DosCloseFile(handle);
    return code;
  }

  HostSettings saved_;
  std::string dir_;
  int descriptors_ = 0;
};

TEST_F(DosFilesTest, OpenReportsDosErrorCodes) {
  // A link that points to itself makes the host give up with ELOOP.
  ASSERT_EQ(symlink("loop", (dir_ + "/loop").c_str()), 0);
  // 300 bytes is more than the 255 a host file name can usually have, so the host refuses the name
  // itself.
  std::string long_name(300, 'n');
  struct Case {
    std::string path;
    uint16_t code;
  };
  const Case cases[] = {
      {"C:\\MAIN.MNU", 0},
      {"C:\\NONE.MNU", 2},
      {"C:\\menus\\none.mnu", 2},
      {"C:\\menus\\", 2},          // names no file
      {"C:\\", 2},
      {"C:\\nodir\\main.mnu", 3},
      {"C:\\nodir\\", 3},
      {"C:\\plain\\main.mnu", 3},  // a file on the way
      {"Q:\\MAIN.MNU", 3},         // no such drive
      {"C:\\loop", 3},
      {"C:\\" + long_name, 3},
      {"C:\\menus", 5},            // DOS cannot open a directory
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Open(c.path), c.code) << c.path;
  }
  // A host lets a directory be opened for reading but refuses it for writing, so the two ways
  // reach code 5 differently and both need a check.
  EXPECT_EQ(Open("C:\\menus", kDosOpenWrite), 5);
  EXPECT_EQ(Open("C:\\menus", kDosOpenReadWrite), 5);
}

TEST_F(DosFilesTest, CreateReportsDosErrorCodes) {
  struct Case {
    std::string path;
    uint16_t code;
  };
  const Case cases[] = {
      {"C:\\vlm.bat", 0},
      {"C:\\menus\\vlm.bat", 0},
      {"C:\\menus", 5},  // a directory named like the file
      {"C:\\MENUS", 5},
      {"C:\\menus\\", 5},
      {"C:\\nodir\\vlm.bat", 3},
      {"C:\\plain\\vlm.bat", 3},
      {"Q:\\vlm.bat", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Create(c.path), c.code) << c.path;
  }
  // The codes alone would not show where the file went, nor whether a failed create had made the
  // missing directory on its way.
  EXPECT_TRUE(HostPathExists(dir_ + "/menus/vlm.bat"));
  EXPECT_FALSE(HostPathExists(dir_ + "/nodir"));
}

// Every errno an open or a create can fail with that DOS has a code of its
// own for; the rest are a general failure. Most cannot be made to happen
// on a test machine (a read-only file system, a missing medium).
TEST_F(DosFilesTest, EachHostOpenErrorHasItsDosCode) {
  struct Case {
    int error;
    bool creating;
    std::string path;
    uint16_t code;
  };
  // Neither file exists, but the first has an existing parent directory and the second has not.
  // ENOENT alone cannot tell these apart, so the path decides: 2 for a missing file, 3 for a
  // missing directory.
  const std::string here = dir_ + "/none";
  const std::string nowhere = dir_ + "/nodir/none";
  const Case cases[] = {
      {ENOENT, false, here, 2},
      {ENOENT, true, here, 2},
      {ENOENT, false, nowhere, 3},
      {ENOENT, true, nowhere, 3},
      {ENOTDIR, false, here, 3},
      {ENAMETOOLONG, false, here, 3},
      {ELOOP, false, here, 3},
      {EMFILE, false, here, 4},
      {ENFILE, true, here, 4},
      {EACCES, false, here, 5},
      {EACCES, true, here, 5},
      {EPERM, true, here, 5},
      {EISDIR, true, here, 5},
      {ETXTBSY, true, here, 5},
      {EROFS, true, here, 150},
      {EROFS, false, here, 150},
      {ENXIO, false, here, 152},
      {ENODEV, false, here, 152},
      {ENOMEDIUM, false, here, 152},
      {ENOSPC, true, here, 5},  // no room for another directory entry
      {ENOSPC, false, here, 162},
      {EIO, false, here, 162},
      {EOVERFLOW, false, here, 162},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenErrorCode(c.error, c.creating, c.path), c.code)
        << strerror(c.error) << (c.creating ? ", creating " : ", opening ") << c.path;
  }
}

TEST_F(DosFilesTest, WritesAndReadsBackBytesUnchanged) {
  // 18 bytes that a text conversion would be likely to change: CR LF pairs, bytes above 7Fh, a 5Ch
  // and a closing 1Ah, the DOS end-of-file mark.
  const std::string bytes = "@echo off\r\n\x93\xFA\x95\x5C\r\n\x1A";
  uint16_t handle = 0;
  uint16_t done = 0;
  ASSERT_EQ(DosCreateFile("C:\\OUT.BAT", &handle), 0);
  // The DOS handle is the host descriptor itself, which is why fcntl accepts it. It must be
  // close-on-exec, or a program started later would inherit it.
  EXPECT_NE(fcntl(handle, F_GETFD) & FD_CLOEXEC, 0);
  ASSERT_EQ(DosWriteFile(handle, bytes.data(), bytes.size(), &done), 0);
  EXPECT_EQ(done, bytes.size());
  ASSERT_EQ(DosCloseFile(handle), 0);
  EXPECT_EQ(ReadHostFile(dir_ + "/OUT.BAT"), bytes);

  ASSERT_EQ(DosOpenFile("C:\\out.bat", kDosOpenRead, &handle), 0);
  EXPECT_NE(fcntl(handle, F_GETFD) & FD_CLOEXEC, 0);
  char buffer[64];
  ASSERT_EQ(DosReadFile(handle, buffer, 5, &done), 0);
  EXPECT_EQ(std::string(buffer, done), "@echo");
  // Asks for 64 bytes with 13 of the 18 left. Getting fewer is a success with a smaller count, not
  // an error.
  ASSERT_EQ(DosReadFile(handle, buffer, sizeof buffer, &done), 0);
  EXPECT_EQ(std::string(buffer, done), bytes.substr(5));  // a short read
  ASSERT_EQ(DosReadFile(handle, buffer, sizeof buffer, &done), 0);
  EXPECT_EQ(done, 0);  // the end
  EXPECT_EQ(DosCloseFile(handle), 0);
}

TEST_F(DosFilesTest, CreateRewritesTheExistingFileWhateverItsCase) {
  ASSERT_TRUE(WriteHostFile(dir_ + "/VLM.BAT", "an older and longer content"));
  uint16_t handle = 0;
  uint16_t done = 0;
  ASSERT_EQ(DosCreateFile("C:\\vlm.bat", &handle), 0);
  ASSERT_EQ(DosWriteFile(handle, "new", 3, &done), 0);
  ASSERT_EQ(DosCloseFile(handle), 0);
  EXPECT_EQ(ReadHostFile(dir_ + "/VLM.BAT"), "new");
  // On a host that tells case apart, a create that ignored the existing name would have left a
  // second file here.
  EXPECT_FALSE(HostPathExists(dir_ + "/vlm.bat"));
}

// Whatever the create and the writes that follow it leave, once the handle
// is closed the file holds what was written, and nothing of its old content.
TEST_F(DosFilesTest, ACreatedFileHoldsOnlyWhatWasWrittenOnceClosed) {
  struct Case {
    const char* name;
    const char* old_content;
    std::vector<std::string> writes;
    std::string kept;
  } cases[] = {
      {"shorter", "an older and longer content", {"new"}, "new"},
      {"longer", "old", {"a newer content", " and more"}, "a newer content and more"},
      {"nothing written", "an older content", {}, ""},
      {"an empty write first", "an older content", {"", "x"}, "x"},
      {"no old file", nullptr, {"new"}, "new"},
      {"an empty old file", "", {}, ""},
  };
  for (const Case& c : cases) {
    std::string path = dir_ + "/OUT.BAT";
    // Each case starts without the file the case before it left. On the first round there is
    // nothing to remove, and the failure is ignored.
    unlink(path.c_str());
    if (c.old_content != nullptr) {
      ASSERT_TRUE(WriteHostFile(path, c.old_content));
    }
    uint16_t handle = 0;
    uint16_t done = 0;
    ASSERT_EQ(DosCreateFile("C:\\OUT.BAT", &handle), 0) << c.name;
    for (const std::string& bytes : c.writes) {
      ASSERT_EQ(DosWriteFile(handle, bytes.data(), static_cast<uint16_t>(bytes.size()), &done), 0)
          << c.name;
    }
    ASSERT_EQ(DosCloseFile(handle), 0) << c.name;
    EXPECT_EQ(ReadHostFile(path), c.kept) << c.name;
  }

  // Two created at once, and one whose first write the disk refuses.
  ASSERT_TRUE(WriteHostFile(dir_ + "/A.BAT", "old a"));
  ASSERT_TRUE(WriteHostFile(dir_ + "/B.BAT", "old b"));
  uint16_t a = 0, b = 0, done = 0;
  ASSERT_EQ(DosCreateFile("C:\\A.BAT", &a), 0);
  ASSERT_EQ(DosCreateFile("C:\\B.BAT", &b), 0);
  // Only B is written, and it is closed before A. A must still lose its old content, so what
  // happens to one created file may not depend on the other.
  ASSERT_EQ(DosWriteFile(b, "bb", 2, &done), 0);
  ASSERT_EQ(DosCloseFile(b), 0);
  ASSERT_EQ(DosCloseFile(a), 0);
  EXPECT_EQ(ReadHostFile(dir_ + "/A.BAT"), "");
  EXPECT_EQ(ReadHostFile(dir_ + "/B.BAT"), "bb");

  // A run that ends with the file still open: DOS closes it at the exit.
  ASSERT_TRUE(WriteHostFile(dir_ + "/A.BAT", "old and longer"));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    uint16_t open_handle = 0;
    uint16_t written = 0;
    bool fine = DosCreateFile("C:\\A.BAT", &open_handle) == 0 &&
                DosWriteFile(open_handle, "a", 1, &written) == 0;
    // The child calls exit and not _exit, so that exit handlers run, and reports through its
    // status because a failed expectation in it would not reach the parent's test result.
    exit(fine ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadHostFile(dir_ + "/A.BAT"), "a");

  uint16_t create, write = 0, close_code = 0;
  {
    // With a limit of 0 the disk takes no byte at all. The scope ends before the checks, since
    // test output sent to a file would meet the same limit.
    FileSizeLimit none(0);
    create = DosCreateFile("C:\\A.BAT", &a);
    if (create == 0) {
      write = DosWriteFile(a, "new", 3, &done);
      close_code = DosCloseFile(a);
    }
  }
  EXPECT_EQ(create, 0);
  EXPECT_EQ(write, 101);
  EXPECT_EQ(close_code, 0);
  // The refused write still costs the old content: the "a" written by the child is gone.
  EXPECT_EQ(ReadHostFile(dir_ + "/A.BAT"), "");
}

TEST_F(DosFilesTest, CreatedFilesFollowTheUmask) {
  mode_t old = umask(027);
  EXPECT_EQ(Create("C:\\masked"), 0);
  // Put back before anything is asserted, so that a failure cannot pass the mask on to later
  // tests.
  umask(old);
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/masked").c_str(), &st), 0);
  // Read and write for everyone, 0666, less the mask 027 leaves 0640.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(DosFilesTest, NoFreeHandleIsCode4) {
  // As the program does at start: converters opened without descriptors
  // to spare would stay unopened for every test after this one.
  OpenEncodings();
  // The lowest free descriptor becomes the limit, so the next open has none.
  int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  close(probe);
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit lowered = saved;
  // The limit is one above the highest descriptor allowed. With 0 to 4 in use the probe gets 5,
  // and a limit of 5 leaves no number free.
  lowered.rlim_cur = static_cast<rlim_t>(probe);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  uint16_t open_code = Open("C:\\MAIN.MNU");
  uint16_t create_code = Create("C:\\NEW.BAT");
  uint16_t case_code = Open("C:\\Main.Mnu");  // the directory search fails too
  // Lifted before the checks, so that a failing one can be reported with descriptors to spare.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(open_code, 4);
  EXPECT_EQ(create_code, 4);
  EXPECT_EQ(case_code, 4);
}

TEST_F(DosFilesTest, AFileSizeLimitIsAFullDisk) {
  uint16_t handle = 0;
  ASSERT_EQ(DosCreateFile("C:\\VLM.BAT", &handle), 0);
  // 99 is a count no call here could give, so it shows if the count was never set.
  uint16_t done_first = 99;
  uint16_t done_second = 99;
  uint16_t first, second;
  {
    FileSizeLimit ten(10);
    // 16 bytes against a limit of 10: the host takes 10 and refuses the other 6. The call fails,
    // yet must still say how much was written. The next write starts at the limit and gets nothing
    // in.
    first = DosWriteFile(handle, "0123456789abcdef", 16, &done_first);
    second = DosWriteFile(handle, "x", 1, &done_second);
  }
  EXPECT_EQ(DosCloseFile(handle), 0);

  EXPECT_EQ(first, 101);
  EXPECT_EQ(done_first, 10);  // what the disk took
  EXPECT_EQ(second, 101);
  EXPECT_EQ(done_second, 0);
  EXPECT_EQ(ReadHostFile(dir_ + "/VLM.BAT"), "0123456789");
}

TEST_F(DosFilesTest, AFullDeviceIsAFullDisk) {
  uint16_t handle = 0;
  // A path without a drive letter starts at the host's own root, not at that of C. The host
  // answers each write to this device with ENOSPC.
  ASSERT_EQ(DosOpenFile("\\dev\\full", kDosOpenWrite, &handle), 0);
  uint16_t done = 99;
  EXPECT_EQ(DosWriteFile(handle, "abc", 3, &done), 101);
  EXPECT_EQ(done, 0);
  DosCloseFile(handle);
}

TEST_F(DosFilesTest, ASocketIsADriveNotReady) {
  std::string path = dir_ + "/sock";
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // The address has a small fixed array for the path, and the copy below needs room for its ending
  // zero too.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // Binding is what creates the socket's entry in the directory. Opening that entry as a file
  // fails with ENXIO, hence code 152.
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(Open("C:\\SOCK"), 152);
  close(s);
}

TEST_F(DosFilesTest, HandlesUsedTheWrongWayOrClosed) {
  uint16_t handle = 0;
  uint16_t done = 99;
  char buffer[4];
  ASSERT_EQ(DosOpenFile("C:\\MAIN.MNU", kDosOpenRead, &handle), 0);
  EXPECT_EQ(DosWriteFile(handle, "x", 1, &done), 5);
  EXPECT_EQ(done, 0);
  ASSERT_EQ(DosCloseFile(handle), 0);
  // Nothing is opened after the close, so the number cannot have been given to another file and
  // must be refused as invalid.
  EXPECT_EQ(DosReadFile(handle, buffer, sizeof buffer, &done), 6);
  EXPECT_EQ(DosWriteFile(handle, "x", 1, &done), 6);
  EXPECT_EQ(DosCloseFile(handle), 6);

  ASSERT_EQ(DosCreateFile("C:\\OUT", &handle), 0);
  // A created file is open for writing only, so reading it is denied with 5, as writing was for
  // the file opened to read.
  EXPECT_EQ(DosReadFile(handle, buffer, sizeof buffer, &done), 5);
  EXPECT_EQ(DosCloseFile(handle), 0);
}

TEST_F(DosFilesTest, FindsShiftJisNamesAcrossThe5ChByte) {
  // In Shift-JIS this name is the bytes 95h 5Ch, and 5Ch by itself is the backslash. A search for
  // separators byte by byte would split the name in two.
  ASSERT_EQ(mkdir((dir_ + "/表").c_str(), 0755), 0);
  ASSERT_TRUE(WriteHostFile(dir_ + "/表/Menu.Mnu", "x"));
  EXPECT_EQ(Open("C:\\\x95\x5C\\MENU.MNU"), 0);
  // 95h takes the backslash as its second byte: one name, not found.
  EXPECT_EQ(Open("C:\\\x95\\MENU.MNU"), 2);
}

}  // namespace
