#include "support/file_access.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/deep_file_test_support.h"

namespace garagegen {
namespace {

using Paths = std::vector<std::string>;

// The bound the reading tests pass: far above their files.
constexpr int64_t kBound = int64_t{1} << 20;

// Removes the entry name under at_fd and everything below it, through descriptors so
// that trees deeper than PATH_MAX go too. Links are removed, never followed.
void remove_tree(int at_fd, const char* name) {
  struct stat info;
  if (fstatat(at_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    const int fd = openat(at_fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      if (DIR* dir = fdopendir(fd)) {
        std::vector<std::string> names;
        while (const dirent* entry = readdir(dir)) {
          if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.push_back(entry->d_name);
          }
        }
        for (const std::string& child : names) remove_tree(dirfd(dir), child.c_str());
        closedir(dir);
      } else {
        close(fd);
      }
    }
    unlinkat(at_fd, name, AT_REMOVEDIR);
  } else {
    unlinkat(at_fd, name, 0);
  }
}

// A temporary directory for one test, removed with everything in it at the end.
struct ScopedTempDir {
  std::string path;
  ScopedTempDir() {
    char pattern[] = "/tmp/file_access_test.XXXXXX";
    if (mkdtemp(pattern) != nullptr) path = pattern;
  }
  ~ScopedTempDir() {
    if (!path.empty()) remove_tree(AT_FDCWD, path.c_str());
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Runs the test's body in a directory and returns to the old one at the end.
struct ScopedWorkingDir {
  int old_fd;
  explicit ScopedWorkingDir(const std::string& path) : old_fd(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_EQ(chdir(path.c_str()), 0);
  }
  ~ScopedWorkingDir() {
    EXPECT_EQ(fchdir(old_fd), 0);
    close(old_fd);
  }
};

void write_file(const std::string& path, const std::string& contents) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
  close(fd);
}

void make_dir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }

void make_link(const std::string& target, const std::string& path) {
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

TEST(WildcardMatch, Table) {
  struct Case {
    const char* masks;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.kv6", "car.kv6", true},       // the vehicle mask
      {"*.kv6", "CAR.KV6", true},       // ASCII letters compare without case
      {"*.kv6", ".kv6", true},          // '*' covers the empty run
      {"*.kv6", "car.kv6.bak", false},  // the last segment must end the name
      {"*.kv6", "kv6", false},          // the name is shorter than the last segment
      {"*.txt;*.kv6", "a.kv6", true},   // the second mask decides
      {"*.txt;*.kv6", "a.doc", false},  // no mask matches
      {"a?c", "abc", true},             // '?' is one character
      {"a?c", "ac", false},             // '?' needs a character
      {"*?*", "", false},               // even between stars
      {"*", "", true},                  // a lone star covers the empty name
      {"**", "x", true},                // a run of stars is one star
      {"ab", "abc", false},             // no star: the mask covers the name exactly
      {"ab", "AB", true},               // exact, without case
      {"", "", true},                   // an empty mask matches the empty name
      {"", "a", false},                 // and nothing else
      {"x;", "", true},                 // the empty mask after ';'
      {";x", "x", true},                // an empty first mask does not end the list
      {"a*", "abc", true},              // a trailing star takes the rest
      {"a*", "ba", false},              // the head must start the name
      {"a*b*c", "aXbYc", true},         // segments sought left to right
      {"a*b*c", "aXcYb", false},        // the last segment must end the name
      {"*ab*ab", "ab", false},          // the middle segment used the only "ab"
      {"*ab*ab", "abab", true},         // leftmost middle, then the end
      {"*a*", "bbb", false},            // a middle segment not found
      {"\xC3\x89*", "\xC3\x89t\xC3\xA9", true},   // bytes past ASCII compare exactly
      {"\xC3\xA9*", "\xC3\x89t\xC3\xA9", false},  // no case folding for them
      {"[a]", "a", false},              // brackets are plain characters
      {"a\\b", "a\\b", true},           // so is the backslash
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcard_match(c.masks, c.name), c.matches) << "mask '" << c.masks << "' name '" << c.name << "'";
  }
}

TEST(ToForwardSlashes, TurnsEveryBackslash) {
  std::string text = "a\\b\\\\c/d\\";
  to_forward_slashes(text);
  EXPECT_EQ(text, "a/b//c/d/");
}

TEST(ReadWholeFile, ReadsBytesOfAnyValue) {
  ScopedTempDir dir;
  std::string contents("K\0v\xffl", 5);
  write_file(dir / "a.bin", contents);
  const auto bytes = read_whole_file(dir / "a.bin", kBound);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), contents);
}

TEST(ReadWholeFile, EmptyFileGivesNoBytes) {
  ScopedTempDir dir;
  write_file(dir / "empty", "");
  const auto bytes = read_whole_file(dir / "empty", kBound);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(bytes->empty());
}

TEST(ReadWholeFile, ReadsThroughLinkToFile) {
  ScopedTempDir dir;
  write_file(dir / "real", "abc");
  make_link("real", dir / "link");
  const auto bytes = read_whole_file(dir / "link", kBound);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 3u);
}

TEST(ReadWholeFile, GivesNothingForAnythingButARegularFile) {
  ScopedTempDir dir;
  make_dir(dir / "sub");
  ASSERT_EQ(mkfifo((dir / "pipe.kv6").c_str(), 0644), 0);
  make_link("pipe.kv6", dir / "link_to_pipe.kv6");
  make_link("missing", dir / "dangling.kv6");
  // No one writes to the pipe: opening or reading it would hang the test.
  EXPECT_FALSE(read_whole_file(dir / "missing", kBound));
  EXPECT_FALSE(read_whole_file(dir / "sub", kBound));
  EXPECT_FALSE(read_whole_file(dir / "pipe.kv6", kBound));
  EXPECT_FALSE(read_whole_file(dir / "link_to_pipe.kv6", kBound));
  EXPECT_FALSE(read_whole_file(dir / "dangling.kv6", kBound));
  EXPECT_FALSE(read_whole_file("/dev/null", kBound));  // a character device
  EXPECT_FALSE(read_whole_file("", kBound));
}

TEST(ReadWholeFile, RefusesFileOverItsBoundUnread) {
  ScopedTempDir dir;
  write_file(dir / "at_bound", std::string(1000, 'x'));
  // A sparse file of a terabyte: reading it would take far longer than the test.
  const int fd = open((dir / "huge").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, int64_t{1} << 40), 0);
  close(fd);
  ReadProblem problem;
  EXPECT_FALSE(read_whole_file(dir / "huge", 1000, &problem));
  EXPECT_EQ(problem.failure, ReadFailure::kTooLarge);
  const auto bytes = read_whole_file(dir / "at_bound", 1000);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 1000u);
}

TEST(ReadFileContents, RefusesFileThatShrankOrGrew) {
  ScopedTempDir dir;
  write_file(dir / "f", "0123456789");
  struct Case {
    int64_t length;  // the length taken before the read
    bool readable;
  };
  const Case cases[] = {
      {10, true},   // unchanged
      {11, false},  // the file shrank after its length was taken
      {9, false},   // the file grew
      {0, false},   // grew from nothing
  };
  for (const Case& c : cases) {
    const int fd = open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto bytes = read_file_contents(fd, c.length);
    close(fd);
    EXPECT_EQ(bytes.has_value(), c.readable) << "length " << c.length;
    if (bytes) {
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "0123456789");
    }
  }
}

TEST(FileLength, LeavesPositionWhereItWas) {
  ScopedTempDir dir;
  write_file(dir / "f", "0123456789");
  const int fd = open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, 3, SEEK_SET), 3);
  EXPECT_EQ(file_length(fd), 10);
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 3);
  close(fd);
  EXPECT_EQ(file_length(-1), -1);
}

TEST(ListDirectory, SortsNamesBytewise) {
  ScopedTempDir dir;
  for (const char* name : {"b.kv6", "B.kv6", "a.kv6", "A.kv6", "_x.kv6", "\xC3\xA9.kv6", "a.KV6"}) {
    write_file(dir / name, "");
  }
  // Upper case before '_' before lower case before bytes past ASCII, as memcmp orders them.
  EXPECT_EQ(list_directory(dir.path, false, "*.kv6"),
            (Paths{dir / "A.kv6", dir / "B.kv6", dir / "_x.kv6", dir / "a.KV6", dir / "a.kv6", dir / "b.kv6",
                   dir / "\xC3\xA9.kv6"}));
}

TEST(ListDirectory, SeparatesFilesFromDirectories) {
  ScopedTempDir dir;
  write_file(dir / "car.kv6", "");
  write_file(dir / "notes.txt", "");
  write_file(dir / ".x.kv6", "");
  make_dir(dir / "sub");
  make_dir(dir / ".hidden");
  make_link("sub", dir / "link_to_sub");
  make_link("sub", dir / ".link_to_sub");
  make_link("missing", dir / "dangling.kv6");
  make_link("car.kv6", dir / "link_to_car.kv6");
  ASSERT_EQ(mkfifo((dir / "x.kv6").c_str(), 0644), 0);
  // Files whose names begin with '.' are kept; a dangling link and a pipe count as files.
  EXPECT_EQ(list_directory(dir.path, false, "*.kv6"),
            (Paths{dir / ".x.kv6", dir / "car.kv6", dir / "dangling.kv6", dir / "link_to_car.kv6", dir / "x.kv6"}));
  EXPECT_EQ(list_directory(dir.path, false, std::nullopt),
            (Paths{dir / ".x.kv6", dir / "car.kv6", dir / "dangling.kv6", dir / "link_to_car.kv6",
                   dir / "notes.txt", dir / "x.kv6"}));
  // Directories whose names begin with '.' are skipped (".", ".." and ".hidden" too); a
  // link to a directory is one.
  EXPECT_EQ(list_directory(dir.path, true, std::nullopt), (Paths{dir / "link_to_sub", dir / "sub"}));
}

TEST(ListDirectory, ComposesPathsFromTheCallersPrefix) {
  ScopedTempDir dir;
  make_dir(dir / "dir");
  make_dir(dir / "dir/sub");
  write_file(dir / "dir/sub/a.kv6", "");
  write_file(dir / "top.kv6", "");
  ScopedWorkingDir here(dir.path);
  struct Case {
    const char* path;
    Paths expected;
  };
  const Case cases[] = {
      {"dir\\sub", {"dir/sub/a.kv6"}},      // '\' becomes '/', then '/' is appended
      {"dir/sub/", {"dir/sub/a.kv6"}},      // no second '/'
      {"./dir/sub", {"dir/sub/a.kv6"}},     // the leading "./" is dropped
      {"././dir/sub", {"./dir/sub/a.kv6"}}, // once only
      {".", {"top.kv6"}},                   // bare names
      {"", {"top.kv6"}},                    // the current directory, bare names
      {"missing", {}},                      // cannot be opened: empty
      {"top.kv6", {}},                      // not a directory: empty
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list_directory(c.path, false, "*.kv6"), c.expected) << "path '" << c.path << "'";
  }
}

TEST(ListFilesRecursive, FilesFirstThenSubtreesInOrder) {
  ScopedTempDir dir;
  make_dir(dir / "cars");
  write_file(dir / "cars/z.kv6", "");
  write_file(dir / "cars/a.kv6", "");
  write_file(dir / "cars/readme.txt", "");
  make_dir(dir / "cars/big");
  write_file(dir / "cars/big/van.kv6", "");
  make_dir(dir / "cars/big/deeper");
  write_file(dir / "cars/big/deeper/bus.kv6", "");
  make_dir(dir / "cars/Small");
  write_file(dir / "cars/Small/mini.kv6", "");
  make_dir(dir / "cars/.hidden");
  write_file(dir / "cars/.hidden/secret.kv6", "");
  make_dir(dir / "cars/x.kv6");  // a directory matching the mask is entered, not listed
  write_file(dir / "cars/x.kv6/in.kv6", "");
  ScopedWorkingDir here(dir.path);
  const Paths expected = {"cars/a.kv6",          "cars/z.kv6",        "cars/Small/mini.kv6",
                          "cars/big/van.kv6",    "cars/big/deeper/bus.kv6", "cars/x.kv6/in.kv6"};
  EXPECT_EQ(list_files_recursive("cars", "*.kv6"), expected);
  EXPECT_EQ(list_files_recursive("./cars/", "*.kv6"), expected);
  EXPECT_EQ(list_files_recursive("cars\\big", "*.kv6"), (Paths{"cars/big/van.kv6", "cars/big/deeper/bus.kv6"}));
  EXPECT_EQ(list_files_recursive(".", "bus.kv6"), (Paths{"cars/big/deeper/bus.kv6"}));
  EXPECT_EQ(list_files_recursive("", "mini.*"), (Paths{"cars/Small/mini.kv6"}));
  EXPECT_EQ(list_files_recursive("missing", "*.kv6"), Paths{});
}

TEST(ListFilesRecursive, EntersEachDirectoryOnceThroughLinks) {
  ScopedTempDir dir;
  make_dir(dir / "a");
  write_file(dir / "a/car.kv6", "");
  make_link("..", dir / "a/loop");        // a link loop back to the top
  make_link(".", dir / "a/self");         // and to itself
  make_dir(dir / "b");
  write_file(dir / "b/bus.kv6", "");
  make_link("../b", dir / "a/also_b");    // a second way into b, met first
  make_link("missing", dir / "a/gone.kv6");
  ASSERT_EQ(mkfifo((dir / "a/x.kv6").c_str(), 0644), 0);
  const Paths found = list_files_recursive(dir.path, "*.kv6");
  EXPECT_EQ(found, (Paths{dir / "a/car.kv6", dir / "a/gone.kv6", dir / "a/x.kv6", dir / "a/also_b/bus.kv6"}));
  // The pipe and the dangling link are listed, and reading them gives nothing at once.
  EXPECT_FALSE(read_whole_file(dir / "a/x.kv6", kBound));
  EXPECT_FALSE(read_whole_file(dir / "a/gone.kv6", kBound));
}

TEST(ListFilesRecursive, FollowsPathsLongerThanThePlatformLimit) {
  ScopedTempDir dir;
  // 24 levels of 200-character names: about 4,800 characters, past PATH_MAX (4096).
  const std::optional<std::string> below = write_deep_file(dir.path, 24, "deep.kv6", "Kvxl");
  ASSERT_TRUE(below);
  const std::string expected = dir.path + *below;
  ASSERT_GT(expected.size(), 4096u);
  EXPECT_EQ(list_files_recursive(dir.path, "*.kv6"), Paths{expected});
  // The file found is also the file read, one folder at a time.
  const auto bytes = read_whole_file(expected, kBound);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "Kvxl");
  EXPECT_TRUE(file_identity(expected));
}

// Only the caller's text has its '\' turned into '/': a folder named "a\b" on disk is
// listed by its own name, not as the folder "a/b" beside it.
TEST(ListFilesRecursive, NamesFoundOnDiskKeepTheirBytes) {
  ScopedTempDir dir;
  make_dir(dir / "top");
  make_dir(dir / "top/a\\b");
  write_file(dir / "top/a\\b/real.kv6", "in a-backslash-b");
  make_dir(dir / "top/a");
  make_dir(dir / "top/a/b");
  write_file(dir / "top/a/b/other.kv6", "in a/b");
  ScopedWorkingDir here(dir.path);
  const Paths found = list_files_recursive("top", "*.kv6");
  EXPECT_EQ(found, (Paths{"top/a/b/other.kv6", "top/a\\b/real.kv6"}));
  for (const std::string& path : found) EXPECT_TRUE(read_whole_file(path, kBound)) << path;
  EXPECT_EQ(list_files_recursive("top\\a", "*.kv6"), Paths{"top/a/b/other.kv6"});  // the user's text
}

// A folder that cannot be searched is reported with the system's reason; the files found
// elsewhere still count. A path that does not exist is no failure.
TEST(ListFilesRecursive, ReportsFoldersThatCannotBeSearched) {
  ScopedTempDir dir;
  chmod(dir.path.c_str(), 0755);
  make_dir(dir / "cars");
  write_file(dir / "cars/a.kv6", "");
  make_dir(dir / "cars/locked");
  write_file(dir / "cars/locked/b.kv6", "");
  chmod((dir / "cars/locked").c_str(), 0);
  for (int level = 0; level < 6; ++level) {
    std::string deep = dir / "cars/deep";
    for (int i = 0; i < level; ++i) deep += "/d";
    make_dir(deep);
  }
  std::vector<SearchFailure> failures;
  EXPECT_TRUE(list_files_recursive(dir / "missing", "*.kv6", &failures).empty());
  EXPECT_TRUE(failures.empty());
  // As another user (root reads any folder), and with few descriptors to open folders with.
  const pid_t child = fork();
  if (child == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() == 0 && (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) _exit(77);
    if (geteuid() == 0) _exit(77);
    // Standard input, output and error, the test's own, and three folders at a time.
    int lowest_free = open("/dev/null", O_RDONLY);
    struct rlimit limit = {static_cast<rlim_t>(lowest_free + 3), static_cast<rlim_t>(lowest_free + 3)};
    close(lowest_free);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(78);
    std::vector<SearchFailure> found_failures;
    const Paths found = list_files_recursive(dir / "cars", "*.kv6", &found_failures);
    if (found != Paths{dir / "cars/a.kv6"}) _exit(1);
    if (found_failures.size() != 2) _exit(2);
    if (found_failures[0].path != dir / "cars/deep/d/d" || found_failures[0].reason != "Too many open files") _exit(3);
    if (found_failures[1].path != dir / "cars/locked" || found_failures[1].reason != "Permission denied") _exit(4);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  chmod((dir / "cars/locked").c_str(), 0755);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot become an unprivileged user";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
}

TEST(PathsNameOneFile, SeesOneFileThroughAnyOfItsNames) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path.empty());
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
  write_file(dir / "a", "a");
  write_file(dir / "b", "b");
  ASSERT_EQ(symlink((dir / "a").c_str(), (dir / "to_a").c_str()), 0);
  ASSERT_EQ(link((dir / "a").c_str(), (dir / "hard_a").c_str()), 0);
  struct Case {
    std::string first, second;
    bool one_file;
  };
  const Case cases[] = {
      {dir / "a", dir / "a", true},
      {dir / "a", dir / "to_a", true},                // a symbolic link to it
      {dir / "a", dir / "hard_a", true},              // a hard link
      {dir / "a", dir / "sub/../a", true},            // another spelling
      {dir / "a", dir / "b", false},                  // two files
      {dir / "new", dir / "./new", true},             // not there yet, one place
      {dir / "new", dir / "sub/../new", true},
      {dir / "new", dir / "sub/new", false},
      {dir / "new", dir / "a", false},                // one there, one not
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paths_name_one_file(c.first, c.second), c.one_file) << c.first << " and " << c.second;
  }
}

}  // namespace
}  // namespace garagegen
