#include "support/file_output.h"
#include "support/scoped_temp_dir.h"

#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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
