#include "support/file_output.h"
#include "support/scoped_temp_dir.h"

#include <dirent.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <limits.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace garagegen {
namespace {

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::set<std::string> entries(const std::string& directory) {
  std::set<std::string> names;
  if (DIR* d = opendir(directory.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(d);
  }
  return names;
}

mode_t mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// For a test's lifetime: the ending signals end the process and the children it forks,
// even when the tests run with some of them ignored (a shell's background job ignores
// SIGINT), which a writer would keep. Set before the fork: a child could not set them
// itself before a signal sent at once arrives.
struct DefaultEndingSignals {
  struct sigaction old[3];
  DefaultEndingSignals() {
    const int ending[3] = {SIGINT, SIGTERM, SIGHUP};
    for (int i = 0; i < 3; ++i) {
      struct sigaction action;
      std::memset(&action, 0, sizeof action);
      action.sa_handler = SIG_DFL;
      sigaction(ending[i], &action, &old[i]);
    }
  }
  ~DefaultEndingSignals() {
    const int ending[3] = {SIGINT, SIGTERM, SIGHUP};
    for (int i = 0; i < 3; ++i) sigaction(ending[i], &old[i], nullptr);
  }
};

// Runs body in a child process and returns its exit status (body returns the status).
template <typename Body>
int in_child(Body body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(WriteFileAtomically, NewFileGetsContentsAndTheModeOfAPlainCreate) {
  ScopedTempDir dir;
  struct Case {
    mode_t umask_value;
    mode_t expected;
  } cases[] = {
      {022, 0644},  // the usual umask
      {077, 0600},  // a private umask
      {0, 0666},    // no umask at all
  };
  for (const Case& c : cases) {
    std::string path = dir.path + "/new" + std::to_string(c.umask_value);
    mode_t old = umask(c.umask_value);
    std::string reason;
    bool ok = write_file_atomically(path, bytes_of("hello"), &reason);
    umask(old);
    ASSERT_TRUE(ok) << reason;
    EXPECT_EQ(read_text(path), "hello");
    EXPECT_EQ(mode_of(path), c.expected) << "umask " << c.umask_value;
  }
  EXPECT_EQ(entries(dir.path).size(), 3u);  // no temporary file left behind
}

TEST(WriteFileAtomically, ExistingFileIsReplacedAndKeepsItsMode) {
  ScopedTempDir dir;
  std::string path = dir.path + "/map.vxl";
  write_text(path, "old contents, longer than the new ones");
  chmod(path.c_str(), 0640);
  struct stat before;
  stat(path.c_str(), &before);
  std::string reason;
  ASSERT_TRUE(write_file_atomically(path, bytes_of("new"), &reason)) << reason;
  EXPECT_EQ(read_text(path), "new");
  EXPECT_EQ(mode_of(path), 0640u);
  struct stat after;
  stat(path.c_str(), &after);
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed into place, not rewritten
  EXPECT_EQ(entries(dir.path), std::set<std::string>{"map.vxl"});
}

TEST(WriteFileAtomically, ThroughLinksReplacesTheFileTheyPointTo) {
  ScopedTempDir dir;
  mkdir((dir.path + "/real").c_str(), 0755);
  mkdir((dir.path + "/links").c_str(), 0755);
  std::string target = dir.path + "/real/map.vxl";
  write_text(target, "old");
  // links/second -> links/first -> ../real/map.vxl
  ASSERT_EQ(symlink("../real/map.vxl", (dir.path + "/links/first").c_str()), 0);
  ASSERT_EQ(symlink("first", (dir.path + "/links/second").c_str()), 0);
  std::string reason;
  ASSERT_TRUE(write_file_atomically(dir.path + "/links/second", bytes_of("new"), &reason)) << reason;
  EXPECT_EQ(read_text(target), "new");
  struct stat st;
  ASSERT_EQ(lstat((dir.path + "/links/first").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat((dir.path + "/links/second").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(entries(dir.path + "/real"), std::set<std::string>{"map.vxl"});
  EXPECT_EQ(entries(dir.path + "/links"), (std::set<std::string>{"first", "second"}));
}

TEST(WriteFileAtomically, DanglingLinkIsWrittenThrough) {
  ScopedTempDir dir;
  std::string link = dir.path + "/link";
  ASSERT_EQ(symlink("made.vxl", link.c_str()), 0);
  std::string reason;
  ASSERT_TRUE(write_file_atomically(link, bytes_of("abc"), &reason)) << reason;
  EXPECT_EQ(read_text(dir.path + "/made.vxl"), "abc");
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(WriteFileAtomically, DevicesAreWrittenDirectly) {
  std::string reason;
  EXPECT_TRUE(write_file_atomically("/dev/null", bytes_of("abc"), &reason)) << reason;
  EXPECT_FALSE(write_file_atomically("/dev/full", bytes_of("abc"), &reason));
  EXPECT_EQ(reason, "No space left on device");
}

TEST(WriteFileAtomically, FailuresGiveTheSystemsReason) {
  ScopedTempDir dir;
  mkdir((dir.path + "/sub").c_str(), 0755);
  write_text(dir.path + "/plain", "x");
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir.path + "/missing/map.vxl", "No such file or directory"},  // missing directory
      {dir.path + "/sub", "Is a directory"},                         // a directory in its place
      {dir.path + "/plain/map.vxl", "Not a directory"},              // a file used as directory
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(write_file_atomically(c.path, bytes_of("abc"), &reason)) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
  }
  EXPECT_EQ(entries(dir.path), (std::set<std::string>{"plain", "sub"}));
  EXPECT_TRUE(entries(dir.path + "/sub").empty());
}

// A write that fails part way (here: the file size limit) removes the temporary file and
// leaves the existing file exactly as it was.
TEST(WriteFileAtomically, FailedWriteLeavesTheExistingFileAndNoTemporary) {
  ScopedTempDir dir;
  std::string path = dir.path + "/map.vxl";
  write_text(path, "the good map");
  int status = in_child([&] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string reason;
    bool ok = write_file_atomically(path, std::vector<uint8_t>(5000, 7), &reason);
    return !ok && reason == "File too large" ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_text(path), "the good map");
  EXPECT_EQ(entries(dir.path), std::set<std::string>{"map.vxl"});
}

// A directory that refuses new files: a writable file in it is rewritten in place, a new
// file cannot be made; a read-only file in a writable directory is refused. Runs as an unprivileged user (root ignores the permissions).
TEST(WriteFileAtomically, DirectoryWithoutWritePermission) {
  ScopedTempDir dir;
  std::string locked = dir.path + "/locked";
  mkdir(locked.c_str(), 0755);
  write_text(locked + "/map.vxl", "old");
  chmod((locked + "/map.vxl").c_str(), 0666);
  chmod(locked.c_str(), 0555);
  write_text(dir.path + "/readonly.vxl", "kept");
  chmod((dir.path + "/readonly.vxl").c_str(), 0444);
  chmod(dir.path.c_str(), 0777);
  int status = in_child([&] {
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) return 77;
    }
    std::string reason;
    if (!write_file_atomically(locked + "/map.vxl", bytes_of("new"), &reason)) return 1;
    if (write_file_atomically(locked + "/other.vxl", bytes_of("new"), &reason)) return 2;
    if (reason != "Permission denied") return 3;
    // A file the user may not write is refused even where a rename would work.
    if (write_file_atomically(dir.path + "/readonly.vxl", bytes_of("new"), &reason)) return 4;
    return reason == "Permission denied" ? 0 : 5;
  });
  chmod(locked.c_str(), 0755);
  if (status == 77) GTEST_SKIP() << "cannot become an unprivileged user";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_text(locked + "/map.vxl"), "new");
  EXPECT_EQ(entries(locked), std::set<std::string>{"map.vxl"});
  EXPECT_EQ(read_text(dir.path + "/readonly.vxl"), "kept");
  EXPECT_EQ(entries(dir.path), (std::set<std::string>{"locked", "readonly.vxl"}));
}

}  // namespace
}  // namespace garagegen

namespace garagegen {
namespace {

// In a child: gives up root for the user nobody. False when that cannot be done.
bool become_nobody() {
  const passwd* nobody = getpwnam("nobody");
  return nobody && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
}

ino_t inode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A small tmpfs for one test, unmounted at the end; empty path when none can be mounted.
struct ScopedTmpfs {
  ScopedTempDir dir;
  std::string path;
  explicit ScopedTmpfs(const char* options) {
    if (geteuid() == 0 && mount("tmpfs", dir.path.c_str(), "tmpfs", 0, options) == 0) path = dir.path;
  }
  ~ScopedTmpfs() {
    if (!path.empty()) umount(path.c_str());
  }
};

// A folder that refuses new files and a full disk: the in-place rewrite must reserve the
// new size before touching the old file, so the old map survives whole.
TEST(WriteFileAtomically, InPlaceRewriteReservesItsSpaceFirst) {
  ScopedTmpfs small("size=64k");
  if (small.path.empty()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string folder = small.path + "/maps";
  const std::string map = folder + "/map.vxl";
  mkdir(folder.c_str(), 0755);
  const std::string old_map(20000, 'o');
  write_text(map, old_map);
  chmod(map.c_str(), 0666);
  chmod(folder.c_str(), 0555);
  const ino_t inode = inode_of(map);
  struct Case {
    size_t size;
    bool written;
    const char* reason;
  };
  const Case cases[] = {
      {200000, false, "No space left on device"},  // more than the disk holds: refused, untouched
      {30000, true, ""},                            // fits beside the old bytes: rewritten in place
      {100, true, ""},                              // shorter: the old tail is cut
  };
  for (const Case& c : cases) {
    const std::string before = read_text(map);
    int status = in_child([&] {
      if (!become_nobody()) return 77;
      std::string reason;
      const bool ok = write_file_atomically(map, std::vector<uint8_t>(c.size, 'n'), &reason);
      if (ok != c.written) return 1;
      return ok || reason == c.reason ? 0 : 2;
    });
    if (status == 77) GTEST_SKIP() << "cannot become the user nobody";
    EXPECT_EQ(status, 0) << c.size;
    EXPECT_TRUE(read_text(map) == (c.written ? std::string(c.size, 'n') : before)) << c.size;
    EXPECT_EQ(inode_of(map), inode) << c.size;
    EXPECT_EQ(entries(folder), std::set<std::string>{"map.vxl"});
  }
}

// In a sticky, world-writable folder another user's 0666 map may be written but not
// renamed over: the write takes the in-place way and the map keeps its owner.
TEST(WriteFileAtomically, StickyFolderRewritesAnotherUsersMapInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "making files of two users needs root";
  ScopedTempDir dir;
  chmod(dir.path.c_str(), 0755);
  const std::string folder = dir.path + "/shared";
  const std::string map = folder + "/map.vxl";
  mkdir(folder.c_str(), 0755);
  chmod(folder.c_str(), 01777);
  write_text(map, "another user's map");
  chmod(map.c_str(), 0666);
  ASSERT_EQ(chown(map.c_str(), 4321, 4321), 0);
  const ino_t inode = inode_of(map);
  int status = in_child([&] {
    if (!become_nobody()) return 77;
    std::string reason;
    return write_file_atomically(map, bytes_of("nobody's map"), &reason) ? 0 : 1;
  });
  if (status == 77) GTEST_SKIP() << "cannot become the user nobody";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_text(map), "nobody's map");
  struct stat st;
  ASSERT_EQ(stat(map.c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, inode);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(entries(folder), std::set<std::string>{"map.vxl"});
}

// The new file keeps the old one's mode whoever writes it, and its owner and group where
// the writer may give them (root may).
TEST(WriteFileAtomically, ReplacementKeepsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another user need root";
  ScopedTempDir dir;
  chmod(dir.path.c_str(), 0777);
  struct Case {
    bool as_root;
    uid_t owner;  // expected afterwards
  };
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user nobody";
  const Case cases[] = {{true, 4321}, {false, nobody->pw_uid}};
  for (const Case& c : cases) {
    const std::string map = dir.path + (c.as_root ? "/root.vxl" : "/nobody.vxl");
    write_text(map, "old");
    ASSERT_EQ(chown(map.c_str(), 4321, 4321), 0);
    chmod(map.c_str(), c.as_root ? 0640 : 0666);
    const ino_t inode = inode_of(map);
    int status = in_child([&] {
      if (!c.as_root && !become_nobody()) return 77;
      std::string reason;
      return write_file_atomically(map, bytes_of("new"), &reason) ? 0 : 1;
    });
    ASSERT_EQ(status, 0) << map;
    struct stat st;
    ASSERT_EQ(stat(map.c_str(), &st), 0);
    EXPECT_EQ(read_text(map), "new");
    EXPECT_NE(st.st_ino, inode);  // a new file: hard links keep the old map
    EXPECT_EQ(st.st_uid, c.owner) << map;
    EXPECT_EQ(st.st_mode & 07777, c.as_root ? 0640u : 0666u) << map;
    if (c.as_root) {
      EXPECT_EQ(st.st_gid, 4321u);
    }
  }
  EXPECT_EQ(entries(dir.path), (std::set<std::string>{"nobody.vxl", "root.vxl"}));
}

TEST(WriteFileAtomically, EveryNameTheSystemAcceptsCanBeWritten) {
  ScopedTempDir dir;
  const std::string longest(NAME_MAX, 'm');
  std::string reason;
  ASSERT_TRUE(write_file_atomically(dir.path + "/" + longest, bytes_of("new"), &reason)) << reason;
  ASSERT_TRUE(write_file_atomically(dir.path + "/" + longest, bytes_of("newer"), &reason)) << reason;
  EXPECT_EQ(read_text(dir.path + "/" + longest), "newer");
  EXPECT_FALSE(write_file_atomically(dir.path + "/" + longest + "m", bytes_of("x"), &reason));
  EXPECT_EQ(reason, "File name too long");
  EXPECT_EQ(entries(dir.path), std::set<std::string>{longest});
}

TEST(WriteFileAtomically, NamedPipeWithoutAReaderFailsAtOnce) {
  ScopedTempDir dir;
  const std::string fifo = dir.path + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::string reason;
  EXPECT_FALSE(write_file_atomically(fifo, bytes_of("abc"), &reason));
  EXPECT_EQ(reason, "No such device or address");

  // With a reader it takes the whole output, more than a pipe holds at once. The reader's
  // end is open before the writer starts; poll waits for the first bytes (a pipe that has
  // never had a writer does not report its end), and the writer's close ends the input.
  const std::vector<uint8_t> big(1 << 20, 'p');
  const int in = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(in, 0);
  pid_t writer = fork();
  if (writer == 0) _exit(write_file_atomically(fifo, big, &reason) ? 0 : 1);
  size_t total = 0;
  char block[65536];
  for (;;) {
    pollfd ready = {in, POLLIN, 0};
    // A minute without a byte: the writer never came (a failure, not a wait to time).
    const int polled = poll(&ready, 1, 60000);
    if (polled == 0 || (polled < 0 && errno != EINTR)) break;
    const ssize_t n = read(in, block, sizeof block);
    if (n > 0) total += static_cast<size_t>(n);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
  }
  close(in);
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(total, big.size());
}

// Output made as it is written, in pieces of a few bytes: the numbers 0 .. pieces - 1 as
// text, one a line; a failing one stops after half of them with "no space".
struct PiecesOutput {
  int pieces;
  bool fails;
  int calls = 0;
};

std::string pieces_text(int pieces) {
  std::string text;
  for (int i = 0; i < pieces; ++i) text += std::to_string(i) + "\n";
  return text;
}

bool write_pieces(void* context, int fd) {
  PiecesOutput& output = *static_cast<PiecesOutput*>(context);
  ++output.calls;
  for (int i = 0; i < output.pieces; ++i) {
    if (output.fails && i == output.pieces / 2) {
      errno = ENOSPC;
      return false;
    }
    const std::string line = std::to_string(i) + "\n";
    if (!write_whole(fd, bytes_of(line))) return false;
  }
  return true;
}

// Streamed output lands as a whole output does: a new file, a replaced one (a new inode,
// the old mode), a dangling link's target and a pipe's reader all get every piece.
TEST(WriteFileAtomically, OutputMadeAsItIsWrittenReachesEveryKindOfTarget) {
  ScopedTempDir dir;
  const std::string text = pieces_text(5000);
  PiecesOutput output{5000, false};
  const OutputBytes bytes{text.size(), write_pieces, &output};
  std::string reason;

  ASSERT_TRUE(write_file_atomically(dir.path + "/new.vxl", bytes, &reason)) << reason;
  EXPECT_EQ(read_text(dir.path + "/new.vxl"), text);

  const std::string old = dir.path + "/old.vxl";
  write_text(old, "the old map");
  chmod(old.c_str(), 0640);
  struct stat before;
  stat(old.c_str(), &before);
  ASSERT_TRUE(write_file_atomically(old, bytes, &reason)) << reason;
  EXPECT_EQ(read_text(old), text);
  EXPECT_EQ(mode_of(old), 0640u);
  struct stat after;
  stat(old.c_str(), &after);
  EXPECT_NE(before.st_ino, after.st_ino);

  ASSERT_EQ(symlink("made.vxl", (dir.path + "/link.vxl").c_str()), 0);
  ASSERT_TRUE(write_file_atomically(dir.path + "/link.vxl", bytes, &reason)) << reason;
  EXPECT_EQ(read_text(dir.path + "/made.vxl"), text);
  EXPECT_EQ(output.calls, 3);
  EXPECT_EQ(entries(dir.path), (std::set<std::string>{"link.vxl", "made.vxl", "new.vxl", "old.vxl"}));
}

// Output that fails while it is made leaves the old file as it was, no temporary file,
// and the reason of the failed write.
TEST(WriteFileAtomically, OutputFailingAsItIsWrittenLeavesTheOldFile) {
  ScopedTempDir dir;
  const std::string path = dir.path + "/map.vxl";
  write_text(path, "the good map");
  PiecesOutput output{5000, true};
  const OutputBytes bytes{pieces_text(5000).size(), write_pieces, &output};
  std::string reason;
  EXPECT_FALSE(write_file_atomically(path, bytes, &reason));
  EXPECT_EQ(reason, "No space left on device");
  EXPECT_EQ(read_text(path), "the good map");
  EXPECT_EQ(entries(dir.path), std::set<std::string>{"map.vxl"});
}

// Several writers at once: each succeeds, the file is always one of the complete
// versions, and no temporary file stays.
TEST(WriteFileAtomically, ConcurrentWritersLeaveOneCompleteFile) {
  ScopedTempDir dir;
  const std::string map = dir.path + "/map.vxl";
  std::vector<pid_t> writers;
  for (int w = 0; w < 4; ++w) {
    pid_t pid = fork();
    if (pid == 0) {
      const std::vector<uint8_t> bytes(300000 + 1000 * w, static_cast<uint8_t>('a' + w));
      for (int i = 0; i < 10; ++i) {
        std::string reason;
        if (!write_file_atomically(map, bytes, &reason)) _exit(1);
      }
      _exit(0);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string contents = read_text(map);
  ASSERT_GE(contents.size(), 300000u);
  const int w = contents[0] - 'a';
  EXPECT_EQ(contents, std::string(300000 + 1000 * w, static_cast<char>('a' + w)));
  EXPECT_EQ(entries(dir.path), std::set<std::string>{"map.vxl"});
}

// A run killed while it writes leaves the old map and no temporary file: the new file
// has no name until it is complete.
TEST(WriteFileAtomically, KilledWriterLeavesNoTemporaryFile) {
  DefaultEndingSignals ending;
  ScopedTempDir dir;
  const std::string map = dir.path + "/map.vxl";
  write_text(map, "the good map");
  for (int signal_number : {SIGKILL, SIGTERM, SIGINT, SIGKILL, SIGTERM, SIGKILL}) {
    for (int delay_us : {0, 300, 2000, 8000}) {
      pid_t pid = fork();
      if (pid == 0) {
        const std::vector<uint8_t> bytes(8 << 20, 'n');
        for (;;) {
          std::string reason;
          write_file_atomically(dir.path + "/other.vxl", bytes, &reason);
        }
      }
      usleep(static_cast<useconds_t>(delay_us));
      kill(pid, signal_number);
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
      std::set<std::string> names = entries(dir.path);
      names.erase("other.vxl");
      // Only a kill between naming and renaming could leave one; that window is a few
      // microseconds, and the ending signals remove it even there.
      if (signal_number != SIGKILL) {
        EXPECT_EQ(names, std::set<std::string>{"map.vxl"});
      }
      for (const std::string& name : names) {
        if (name != "map.vxl") {
          EXPECT_EQ(name.rfind(".garagegen_tests-", 0), 0u) << name;  // the temporary names
          unlink((dir.path + "/" + name).c_str());
        }
      }
    }
  }
  EXPECT_EQ(read_text(map), "the good map");
}


// A system call that a child makes fail: call, when flags is not 0 only with one of
// those bits in the flags argument (args[flags_arg]), fails with error.
struct Refusal {
  int call;
  int flags_arg;
  uint32_t flags;
  int error;
};

// In a child: makes the calls of refusals fail as a file system or a folder would. False
// when the filter cannot be installed (or is not written for this machine).
bool refuse_calls(const std::vector<Refusal>& refusals) {
#if defined(__x86_64__)
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  for (const Refusal& r : refusals) {
    // Each rule: load the call number, skip the rule unless it matches, then (with
    // flags) load the argument and skip unless a bit is set, then fail the call.
    const unsigned char rest = r.flags != 0 ? 3 : 1;
    filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)));
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(r.call), 0, rest));
    if (r.flags != 0) {
      filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                                static_cast<uint32_t>(offsetof(struct seccomp_data, args) + 8 * r.flags_arg)));
      filter.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, r.flags, 0, 1));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(r.error) & SECCOMP_RET_DATA)));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  struct sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
  (void)refusals;
  return false;
#endif
}

// O_TMPFILE's own bit (the constant also holds O_DIRECTORY's).
constexpr uint32_t kTmpfileBit = 020000000;

// In a child: makes every openat with O_TMPFILE fail with EOPNOTSUPP, as on a file system
// without unnamed files.
bool refuse_unnamed_files() { return refuse_calls({{__NR_openat, 2, kTmpfileBit, EOPNOTSUPP}}); }

// The in-place rewrite, reached without root: the folder refuses every new file (O_TMPFILE
// and O_CREAT give "Permission denied"), and the file system answers the reservation of
// the new size as the case says, or a file-size limit (SIGXFSZ ignored, as the programs
// do) would stop the write part way. A refusal leaves the file exactly as it was.
TEST(WriteFileAtomically, RefusedReservationLeavesTheFileAsItWas) {
  ScopedTempDir dir;
  const std::string map = dir.path + "/map.vxl";
  const std::string old_map(3000, 'o');
  const std::string new_map(5000, 'n');
  struct Case {
    int reservation_error;  // 0: the reservation is granted
    rlim_t size_limit;      // RLIM_INFINITY: none
    const char* reason;     // empty: written
  };
  const Case cases[] = {
      {0, RLIM_INFINITY, ""},
      {0, 5000, ""},                                           // the new size just fits
      {EOPNOTSUPP, RLIM_INFINITY, "Operation not supported"},  // a file system without reservations
      {ENOSPC, RLIM_INFINITY, "No space left on device"},      // a full disk
      {EDQUOT, RLIM_INFINITY, "Disk quota exceeded"},
      {0, 4999, "File too large"},  // granted, but the write would stop at the limit: refused first
      {0, 1000, "File too large"},  // a limit below even the old file's size
  };
  for (const Case& c : cases) {
    write_text(map, old_map);
    const ino_t inode = inode_of(map);
    const bool written = c.reason[0] == '\0';
    const int status = in_child([&] {
      std::vector<Refusal> refusals = {{__NR_openat, 2, kTmpfileBit, EACCES}, {__NR_openat, 2, O_CREAT, EACCES}};
      if (c.reservation_error != 0) refusals.push_back({__NR_fallocate, 0, 0, c.reservation_error});
      if (!refuse_calls(refusals)) return 77;
      signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit = {c.size_limit, c.size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
      std::string reason;
      const bool ok = write_file_atomically(map, bytes_of(new_map), &reason);
      if (ok != written) return 1;
      return ok || reason == c.reason ? 0 : 2;
    });
    if (status == 77) GTEST_SKIP() << "cannot install a system-call filter here";
    const std::string name = std::string(c.reason) + " (limit " + std::to_string(c.size_limit) + ")";
    EXPECT_EQ(status, 0) << name;
    EXPECT_TRUE(read_text(map) == (written ? new_map : old_map)) << name;
    EXPECT_EQ(inode_of(map), inode) << name;  // rewritten in place or not at all
    EXPECT_EQ(entries(dir.path), std::set<std::string>{"map.vxl"}) << name;
  }
}

// The new file is given its whole size before it is written; where the file system
// refuses that (no support, a full disk as it answers, a size limit), the file is
// written all the same, unnamed or named, new or replacing an old one, and no temporary
// file stays.
TEST(WriteFileAtomically, RefusedReservationOfTheNewFileIsNoFailure) {
  ScopedTempDir dir;
  const std::string text = pieces_text(20000);
  struct Case {
    int reservation_error;
    bool unnamed;  // the file system has unnamed files (O_TMPFILE)
  };
  const Case cases[] = {{EOPNOTSUPP, true}, {EOPNOTSUPP, false}, {ENOSPC, true}, {EFBIG, false}};
  for (const Case& c : cases) {
    const std::string name = std::strerror(c.reservation_error) + std::string(c.unnamed ? ", unnamed" : ", named");
    const std::string fresh = dir.path + "/new.vxl";
    const std::string old = dir.path + "/old.vxl";
    unlink(fresh.c_str());
    write_text(old, "the old map");
    const ino_t inode = inode_of(old);
    const int status = in_child([&] {
      std::vector<Refusal> refusals = {{__NR_fallocate, 0, 0, c.reservation_error}};
      if (!c.unnamed) refusals.push_back({__NR_openat, 2, kTmpfileBit, EOPNOTSUPP});
      if (!refuse_calls(refusals)) return 77;
      std::string reason;
      PiecesOutput output{20000, false};
      const OutputBytes streamed{text.size(), write_pieces, &output};
      if (!write_file_atomically(fresh, bytes_of(text), &reason)) return 1;
      return write_file_atomically(old, streamed, &reason) ? 0 : 2;
    });
    if (status == 77) GTEST_SKIP() << "cannot install a system-call filter here";
    EXPECT_EQ(status, 0) << name;
    EXPECT_TRUE(read_text(fresh) == text) << name;
    EXPECT_TRUE(read_text(old) == text) << name;
    EXPECT_NE(inode_of(old), inode) << name;  // replaced, not rewritten in place
    EXPECT_EQ(entries(dir.path), (std::set<std::string>{"new.vxl", "old.vxl"})) << name;
  }
}

// How many of the file's pages are in the system's cache (mincore on a mapping of it);
// -1 when that cannot be told.
long cached_pages(const std::string& path, size_t size) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  void* mapping = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (mapping == MAP_FAILED) return -1;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((size + page - 1) / page);
  long count = -1;
  if (mincore(mapping, size, resident.data()) == 0) {
    count = 0;
    for (unsigned char r : resident) count += r & 1;
  }
  munmap(mapping, size);
  return count;
}

// A file about to be replaced has its cached pages dropped by growing ranges from its
// start, all of them (half a file's range alone leaves the piece of cache that crosses
// the middle), and keeps its bytes; what is not a regular file is never opened, and a
// missing one gives nothing.
TEST(ReplacedFile, DropsTheCachedPagesOfARegularFileAndNothingElse) {
  ScopedTempDir dir;
  const std::string map = dir.path + "/map.vxl";
  const std::string text = pieces_text(200000);  // about 1.2 MB
  write_text(map, text);
  {
    // On disk, as a map written before is: pages still to be written are not dropped.
    const int fd = open(map.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fsync(fd), 0);
    close(fd);
  }
  ASSERT_EQ(read_text(map), text);  // read, so that its pages are cached

  ReplacedFile file = open_replaced_file(map);
  ASSERT_GE(file.fd, 0);
  EXPECT_EQ(file.size, text.size());
  const long before = cached_pages(map, text.size());
  drop_cached_range(file, 0, file.size / 2);
  drop_cached_range(file, 0, 0);  // to the end
  const long after = cached_pages(map, text.size());
  // A file system that keeps its files in memory (tmpfs) keeps the pages: nothing to see.
  if (before > 0 && after < before) {
    EXPECT_EQ(after, 0);
  }
  close_replaced_file(file);
  EXPECT_EQ(file.fd, -1);
  close_replaced_file(file);  // twice is harmless
  EXPECT_EQ(read_text(map), text);

  const std::string pipe = dir.path + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(symlink("gone.vxl", (dir.path + "/dangling").c_str()), 0);
  for (const std::string& other : {pipe, dir.path + "/dangling", dir.path + "/missing.vxl", dir.path,
                                   std::string("/dev/null")}) {
    ReplacedFile none = open_replaced_file(other);  // a pipe without a writer: at once
    EXPECT_EQ(none.fd, -1) << other;
    drop_cached_range(none, 0, 0);
    close_replaced_file(none);
  }
}

// Several writers at once where the folder refuses new files: each rewrite in place
// waits for the one before it, so that the file is always one complete version, never
// one writer's bytes with the tail of a longer one that cut the file after them.
TEST(WriteFileAtomically, ConcurrentInPlaceRewritesLeaveOneCompleteFile) {
  ScopedTempDir dir;
  const std::string map = dir.path + "/map.vxl";
  write_text(map, "the first map");
  const ino_t inode = inode_of(map);
  constexpr int kWriters = 4;
  for (int round = 0; round < 20; ++round) {
    // The writers start together: each waits until the parent closes the pipe.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
      const pid_t pid = fork();
      if (pid == 0) {
        close(start[1]);
        if (!refuse_calls({{__NR_openat, 2, kTmpfileBit, EACCES}, {__NR_openat, 2, O_CREAT, EACCES}})) _exit(77);
        const std::vector<uint8_t> bytes(400000 - 50000 * w, static_cast<uint8_t>('a' + w));
        char go;
        if (read(start[0], &go, 1) != 0) _exit(2);
        std::string reason;
        _exit(write_file_atomically(map, bytes, &reason) ? 0 : 1);
      }
      writers.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    bool skipped = false;
    for (pid_t pid : writers) {
      int status = 0;
      waitpid(pid, &status, 0);
      if (WIFEXITED(status) && WEXITSTATUS(status) == 77) skipped = true;
      EXPECT_TRUE(skipped || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "round " << round;
    }
    if (skipped) GTEST_SKIP() << "cannot install a system-call filter here";
    const std::string contents = read_text(map);
    ASSERT_FALSE(contents.empty());
    const int w = contents[0] - 'a';
    ASSERT_TRUE(w >= 0 && w < kWriters) << "round " << round;
    ASSERT_TRUE(contents == std::string(400000 - 50000 * w, static_cast<char>('a' + w)))
        << "round " << round << ": " << contents.size() << " bytes, not one writer's " << 400000 - 50000 * w;
  }
  EXPECT_EQ(inode_of(map), inode);
  EXPECT_EQ(entries(dir.path), std::set<std::string>{"map.vxl"});
}

// The temporary name holds the program's name: a program file of the longest name the
// system accepts still writes, with its file unnamed until complete and with a named
// temporary file (where unnamed files are refused).
TEST(WriteFileAtomically, ProgramOfTheLongestNameCanWrite) {
  ScopedTempDir dir;
  const int status = in_child([&] {
    std::string program(NAME_MAX, 'p');
    program_invocation_short_name = program.data();
    std::string reason;
    if (!write_file_atomically(dir.path + "/unnamed.vxl", bytes_of("new"), &reason)) return 1;
    if (!refuse_calls({{__NR_openat, 2, kTmpfileBit, EOPNOTSUPP}})) return 77;
    return write_file_atomically(dir.path + "/named.vxl", bytes_of("new"), &reason) ? 0 : 2;
  });
  if (status == 77) GTEST_SKIP() << "cannot install a system-call filter here";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(entries(dir.path), (std::set<std::string>{"named.vxl", "unnamed.vxl"}));
  EXPECT_EQ(read_text(dir.path + "/named.vxl"), "new");
}

// Where the file system refuses unnamed files, the temporary file has a name while it is
// written: SIGINT, SIGTERM and SIGHUP remove it before the program dies of them. Only a
// SIGKILL leaves it, under its temporary name.
TEST(WriteFileAtomically, NamedTemporaryFileIsRemovedOnEndingSignals) {
  DefaultEndingSignals ending;
  ScopedTempDir dir;
  const std::string map = dir.path + "/map.vxl";
  write_text(map, "the good map");
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      if (!refuse_unnamed_files()) _exit(77);
      // Tell the parent when the first write is under way: a file-size limit slows
      // nothing, so each write takes long enough (64 MiB) for the signal to meet it.
      const std::vector<uint8_t> bytes(64 << 20, 'n');
      std::string reason;
      if (write(pipe_fds[1], "r", 1) != 1) _exit(1);
      for (;;) write_file_atomically(map, bytes, &reason);
    }
    close(pipe_fds[1]);
    char ready;
    ASSERT_EQ(read(pipe_fds[0], &ready, 1), 1);
    close(pipe_fds[0]);
    // Stop the writer at a moment when its temporary file exists, so that the signal
    // meets a named one whatever the machine's load: stopped, it cannot finish the write
    // and rename the file away before the signal comes.
    std::set<std::string> names;
    int status = 0;
    bool exited = false;
    for (int attempt = 0; attempt < 100000 && names.size() < 2 && !exited; ++attempt) {
      kill(pid, SIGSTOP);
      waitpid(pid, &status, WUNTRACED);
      exited = !WIFSTOPPED(status);
      names = entries(dir.path);
      if (names.size() < 2 && !exited) {
        kill(pid, SIGCONT);
        usleep(100);
      }
    }
    if (exited && WIFEXITED(status) && WEXITSTATUS(status) == 77) {
      GTEST_SKIP() << "cannot install a system-call filter";
    }
    ASSERT_FALSE(exited) << "the writer ended: status " << status;
    // Sent while it is stopped: a SIGKILL ends it at once, the others take their effect
    // when it goes on.
    kill(pid, signal_number);
    kill(pid, SIGCONT);
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << signal_number;
    ASSERT_EQ(names.size(), 2u) << "the writer never made its temporary file";
    names = entries(dir.path);
    names.erase("map.vxl");
    if (signal_number == SIGKILL) {
      ASSERT_EQ(names.size(), 1u);
      const std::string temporary = *names.begin();
      EXPECT_EQ(temporary.size(), std::string(".garagegen_tests-XXXXXX").size()) << temporary;
      EXPECT_EQ(temporary.rfind(".garagegen_tests-", 0), 0u) << temporary;
      unlink((dir.path + "/" + temporary).c_str());
    } else {
      EXPECT_TRUE(names.empty()) << signal_number << ": " << *names.begin();
    }
    const std::string kept = read_text(map);
    EXPECT_TRUE(kept == "the good map" || kept == std::string(64 << 20, 'n')) << signal_number;
  }
}

}  // namespace
}  // namespace garagegen
