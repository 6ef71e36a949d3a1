// Runs the built program and checks what it prints, its exit status and the files it leaves.
#include "driver/entry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/options.h"
#include "support/deep_file_test_support.h"
#include "support/program_run.h"
#include "support/scoped_temp_dir.h"
#include "world/map_reader.h"

namespace garagegen {
namespace {

const std::string kProgram = GARAGEGEN_BINARY_DIR "/garagegen";

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

struct Outcome {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the program with arguments in directory cwd; its output goes through files in
// capture (a directory of its own, so that cwd holds only what the program made).
Outcome run(const std::vector<std::string>& arguments, const std::string& cwd) {
  ScopedTempDir capture;
  std::string out_path = capture.path + "/out", err_path = capture.path + "/err";
  std::vector<std::string> args = {kProgram};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(cwd.c_str()) != 0) _exit(127);
    execv(kProgram.c_str(), argv.data());
    _exit(127);
  }
  Outcome outcome;
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.out = read_file(out_path);
  outcome.err = read_file(err_path);
  return outcome;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The runs below take place in an empty directory, where the default vehicle folder is
// missing: each warns of it before anything else on standard error.
const std::string kNoVehicles =
    "garagegen: warning: no vehicle model loaded from 'pg_cars/1337101_rot90'; the map has no vehicles\n";

class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << "build the garagegen target first: " << kProgram;
    ASSERT_FALSE(dir_.path.empty());
  }
  ScopedTempDir dir_;
};

TEST(MapSizeWarning, OnlyPastTheLimit) {
  struct Case {
    int64_t bytes;
    const char* warning;
  };
  const Case cases[] = {
      {10202968, ""},  // the default map of seed 1337
      {10485760, ""},  // exactly the limit still fits
      {10485761, "garagegen: warning: 'm.vxl' is 10,485,761 bytes, over the 10,485,760 bytes some servers can re-save\n"},
      {11893680, "garagegen: warning: 'm.vxl' is 11,893,680 bytes, over the 10,485,760 bytes some servers can re-save\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(map_size_warning("m.vxl", c.bytes), c.warning) << c.bytes;
  EXPECT_EQ(map_size_warning("m\x1b[2J.vxl", 10485761),
            "garagegen: warning: 'm\\x1b[2J.vxl' is 10,485,761 bytes, over the 10,485,760 bytes some servers can "
            "re-save\n");
}

TEST_F(EntryTest, UsageTextEndsTheRun) {
  for (const std::vector<std::string>& line : {std::vector<std::string>{"-h"}, {"-d", "-h", "-s5"}, {"-?"}}) {
    Outcome o = run(line, dir_.path);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, usage_text(kProgram));
    EXPECT_EQ(o.err, "");
  }
  EXPECT_TRUE(entries(dir_.path).empty());  // nothing written
}

TEST_F(EntryTest, StartLineShowsPathAndSeed) {
  std::string path = dir_.path + "/map.vxl";
  struct Case {
    std::vector<std::string> seed_options;
    const char* seed;
  } cases[] = {
      {{"-s42"}, "42"},
      {{"-s", "42"}, "42"},
      {{"-s1", "-s2"}, "2"},                     // the last occurrence wins
      {{"-s", "abc"}, "0"},                      // no digits read as 0
      {{"-s", "99999999999"}, "2147483647"},     // saturates at the 32-bit limit
  };
  for (const Case& t : cases) {
    std::vector<std::string> line = t.seed_options;
    line.insert(line.end(), {"-o", path});
    Outcome o = run(line, dir_.path);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(first_line(o.out), "Generating to '" + path + "' using seed '" + t.seed + "'\n");
    EXPECT_TRUE(ends_with(o.out, "Finished\n")) << o.out;
    EXPECT_EQ(o.err, kNoVehicles);
  }
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  ReadProblem problem;
  EXPECT_TRUE(read_map_file(path, world, &problem)) << problem.reason;
  EXPECT_EQ(entries(dir_.path), std::set<std::string>{"map.vxl"});
}

TEST_F(EntryTest, OutputNamedLikeAnOption) {
  // -o -d writes to a file named -d (here in the working directory).
  Outcome o = run({"-s7", "-o", "-d"}, dir_.path);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(first_line(o.out), "Generating to '-d' using seed '7'\n");
  EXPECT_EQ(entries(dir_.path), std::set<std::string>{"-d"});
}

TEST_F(EntryTest, MissingParameterWritesNothing) {
  Outcome o = run({"-s", "5", "-o"}, dir_.path);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "garagegen: option '-o' needs a parameter\n");
  EXPECT_TRUE(entries(dir_.path).empty());
}

// An unknown layout ends the run before the start line, once every option has been read
// (so -h still prints the usage wherever it stands).
TEST_F(EntryTest, UnknownLayoutEndsTheRunBeforeTheStartLine) {
  struct Case {
    std::vector<std::string> line;
    const char* err;  // nullptr: the usage text on standard output, status 0
  } cases[] = {
      {{"-l", "Classic", "-o", "m.vxl"}, "garagegen: unknown layout 'Classic' (known: classic, varied)\n"},
      {{"-lc", "-o", "m.vxl"}, "garagegen: unknown layout 'c' (known: classic, varied)\n"},
      {{"-l", "-c", "-o", "m.vxl"}, "garagegen: unknown layout '-c' (known: classic, varied)\n"},
      {{"-o", "m.vxl", "-l", "bogus", "-s", "5"}, "garagegen: unknown layout 'bogus' (known: classic, varied)\n"},
      {{"-l", "bogus", "-h"}, nullptr},
      {{"-h", "-l", "bogus"}, nullptr},
      {{"-o", "m.vxl", "-l"}, "garagegen: option '-l' needs a parameter\n"},
  };
  for (const Case& t : cases) {
    Outcome o = run(t.line, dir_.path);
    if (t.err == nullptr) {
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.out, usage_text(kProgram));
      EXPECT_EQ(o.err, "");
    } else {
      EXPECT_EQ(o.status, 2);
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(o.err, t.err);
    }
  }
  EXPECT_TRUE(entries(dir_.path).empty());
}

// Paths and option values reach the terminal with their control bytes and the bytes that
// are no UTF-8 escaped, on standard output and standard error alike; the files keep their
// names.
TEST_F(EntryTest, MessagesShowControlBytesEscaped) {
  Outcome o = run({"-l", "\x1b[2J", "-o", "m.vxl"}, dir_.path);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "garagegen: unknown layout '\\x1b[2J' (known: classic, varied)\n");

  const std::string map = "red\x1b[31m\nmap.vxl";
  o = run({"-s1", "-n0", "-o", map, "-v", "cars\a"}, dir_.path);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "Generating to 'red\\x1b[31m\\nmap.vxl' using seed '1'\n"
                   "Found 0 vehicles in directory 'cars\\x07'\nFinished\n");
  EXPECT_EQ(o.err, "garagegen: warning: no vehicle model loaded from 'cars\\x07'; the map has no vehicles\n");
  EXPECT_EQ(entries(dir_.path), std::set<std::string>{map});

  ASSERT_EQ(mkdir((dir_.path + "/cars").c_str(), 0755), 0);
  std::FILE* model = std::fopen((dir_.path + "/cars/bad\x7f\xff.kv6").c_str(), "wb");
  ASSERT_NE(model, nullptr);
  std::fputs("no model", model);
  std::fclose(model);
  o = run({"-s1", "-n0", "-o", "missing\tfolder/m.vxl", "-v", "cars"}, dir_.path);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "Generating to 'missing\\tfolder/m.vxl' using seed '1'\n"
                   "Found 1 vehicle in directory 'cars'\n"
                   "Warning: couldn't read 'cars/bad\\x7f\\xff.kv6'\n");
  EXPECT_EQ(o.err, "garagegen: warning: no vehicle model loaded from 'cars'; the map has no vehicles\n"
                   "garagegen: cannot write 'missing\\tfolder/m.vxl': No such file or directory\n");
}

// -l classic is the default garage, byte for byte; -l varied is another garage, the same
// on every run of a seed, and says what it is just before "Finished".
TEST_F(EntryTest, LayoutsClassicAndVaried) {
  const Outcome plain = run({"-s", "9", "-o", "plain.vxl"}, dir_.path);
  const Outcome classic = run({"-s", "9", "-l", "classic", "-o", "classic.vxl"}, dir_.path);
  const Outcome varied = run({"-s", "9", "-lvaried", "-o", "varied.vxl"}, dir_.path);
  const Outcome again = run({"-l", "varied", "-s9", "-o", "again.vxl"}, dir_.path);
  for (const Outcome* o : {&plain, &classic, &varied, &again}) {
    EXPECT_EQ(o->status, 0) << o->err;
    EXPECT_EQ(o->err,
              "garagegen: warning: no vehicle model loaded from 'pg_cars/1337101_rot90'; the map has no vehicles\n");
  }
  EXPECT_EQ(read_file(dir_.path + "/plain.vxl"), read_file(dir_.path + "/classic.vxl"));
  EXPECT_EQ(classic.out.find("Design:"), std::string::npos);
  EXPECT_NE(read_file(dir_.path + "/plain.vxl"), read_file(dir_.path + "/varied.vxl"));
  EXPECT_EQ(read_file(dir_.path + "/varied.vxl"), read_file(dir_.path + "/again.vxl"));
  const size_t design = varied.out.find("\nDesign: ");
  ASSERT_NE(design, std::string::npos) << varied.out;
  const std::string tail = varied.out.substr(design + 1);
  EXPECT_EQ(tail.substr(tail.find('\n') + 1), "Finished\n");
  EXPECT_TRUE(tail.find(" decks, ") != std::string::npos && tail.find(" bays\n") != std::string::npos) << tail;
}

TEST_F(EntryTest, OutputFailuresAreReported) {
  mkdir((dir_.path + "/sub").c_str(), 0755);
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir_.path + "/missing/map.vxl", "No such file or directory"},   // a missing directory
      {dir_.path + "/sub", "Is a directory"},                          // a directory in its place
      {"/dev/full", "No space left on device"},                        // a full device
      {kDefaultOutputPath, "No such file or directory"},               // the default path, without -o
  };
  for (const Case& t : cases) {
    std::vector<std::string> line = {"-s1"};
    if (t.path != kDefaultOutputPath) line.insert(line.end(), {"-o", t.path});
    Outcome o = run(line, dir_.path);
    EXPECT_EQ(o.status, 1) << t.path;
    EXPECT_EQ(first_line(o.out), "Generating to '" + t.path + "' using seed '1'\n");
    EXPECT_EQ(o.out.find("Finished"), std::string::npos);
    EXPECT_EQ(o.err, kNoVehicles + "garagegen: cannot write '" + t.path + "': " + t.reason + "\n");
  }
  EXPECT_EQ(entries(dir_.path), std::set<std::string>{"sub"});
  EXPECT_TRUE(entries(dir_.path + "/sub").empty());
}

// No options at all: the seed is the clock's time, the path the default one (which a
// Linux machine lacks, so the run ends with the write error).
TEST_F(EntryTest, NoOptionsTakeTheClockAndTheDefaultPath) {
  long long before = static_cast<long long>(time(nullptr));
  Outcome o = run({}, dir_.path);
  long long after = static_cast<long long>(time(nullptr));
  std::string start = "Generating to '" + std::string(kDefaultOutputPath) + "' using seed '";
  ASSERT_EQ(o.out.compare(0, start.size(), start), 0) << o.out;
  long long seed = std::stoll(o.out.substr(start.size()));
  EXPECT_GE(seed, before);
  EXPECT_LE(seed, after);
  EXPECT_EQ(o.status, 1);
}

// A file system too small for the map: the good map there stays byte for byte.
TEST_F(EntryTest, FullFileSystemKeepsTheOldMap) {
  std::string small = dir_.path + "/small";
  mkdir(small.c_str(), 0755);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  std::string path = small + "/map.vxl";
  std::string old(100000, 'm');
  {
    std::ofstream out(path, std::ios::binary);
    out << old;
  }
  Outcome o = run({"-s1", "-o", path}, dir_.path);
  std::string kept = read_file(path);
  std::set<std::string> left = entries(small);
  umount(small.c_str());
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, kNoVehicles + "garagegen: cannot write '" + path + "': No space left on device\n");
  EXPECT_FALSE(ends_with(o.out, "Finished\n"));
  EXPECT_TRUE(kept == old);
  EXPECT_EQ(left, std::set<std::string>{"map.vxl"});
}

TEST_F(EntryTest, WritingThroughALinkReplacesTheFileItPointsTo) {
  mkdir((dir_.path + "/real").c_str(), 0755);
  std::string target = dir_.path + "/real/map.vxl", link = dir_.path + "/link.vxl";
  {
    std::ofstream out(target, std::ios::binary);
    out << "old";
  }
  ASSERT_EQ(symlink("real/map.vxl", link.c_str()), 0);
  Outcome o = run({"-s1", "-o", link}, dir_.path);
  EXPECT_EQ(o.status, 0) << o.err;
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_GE(read_file(target).size(), 4u * kColumnCount);  // a whole map replaced "old"
  EXPECT_EQ(entries(dir_.path + "/real"), std::set<std::string>{"map.vxl"});
}


// The map may not replace a vehicle model: refused right after loading, nothing drawn,
// the model untouched, loaded or not.
TEST_F(EntryTest, OutputThatIsAVehicleModelIsRefused) {
  const std::string cars = dir_.path + "/cars";
  mkdir(cars.c_str(), 0755);
  std::filesystem::copy_file(GARAGEGEN_SOURCE_DIR "/pg_cars/1337101_rot90/coupe.kv6", cars + "/coupe.kv6");
  {
    std::ofstream out(cars + "/broken.kv6", std::ios::binary);
    out << "not a model";
  }
  ASSERT_EQ(link((cars + "/coupe.kv6").c_str(), (dir_.path + "/other_name.vxl").c_str()), 0);
  const std::string coupe = read_file(cars + "/coupe.kv6");
  for (const std::string& output : {cars + "/coupe.kv6", cars + "/broken.kv6", dir_.path + "/other_name.vxl"}) {
    Outcome o = run({"-s1", "-v", cars, "-o", output}, dir_.path);
    EXPECT_EQ(o.status, 1) << output;
    EXPECT_EQ(o.out, "Generating to '" + output + "' using seed '1'\n"
                     "Found 2 vehicles in directory '" + cars + "'\n"
                     "Warning: couldn't read '" + cars + "/broken.kv6'\n");
    EXPECT_EQ(o.err, "garagegen: cannot write '" + output + "': it is one of the vehicle models read\n");
  }
  EXPECT_EQ(read_file(cars + "/coupe.kv6"), coupe);
  EXPECT_EQ(read_file(cars + "/broken.kv6"), "not a model");
}

// What happens when standard output cannot take the lines: the usage is an error, the
// progress lines are not (the map is the product), and a reader that went away costs
// nothing.
TEST_F(EntryTest, StandardOutputThatCannotBeWritten) {
  const std::string program = "'" + kProgram + "'";
  ProgramRun usage = run_program(dir_.path, program + " -h >/dev/full");
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(usage.err, "garagegen: cannot write the usage: No space left on device\n");

  ProgramRun full = run_program(dir_.path, program + " -s1 -o full.vxl >/dev/full");
  EXPECT_EQ(full.status, 0) << full.err;
  // The reader of the pipe is gone before the program starts: every line meets a broken pipe.
  EXPECT_EQ(run_into_closed_pipe(dir_.path, program + " -s1 -o piped.vxl 2>/dev/null"), 0);
  // A reader that takes the first line and goes.
  ProgramRun headed = run_program(dir_.path, "{ " + program + " -s1 -o headed.vxl; echo $? >status; } | head -1");
  EXPECT_EQ(headed.out, "Generating to 'headed.vxl' using seed '1'\n");
  EXPECT_EQ(read_file(dir_.path + "/status"), "0\n");
  for (const char* map : {"/full.vxl", "/piped.vxl", "/headed.vxl"}) {
    ReadProblem problem;
    VoxelWorld world = make_voxel_world();
    ASSERT_TRUE(world_allocated(world));
    EXPECT_TRUE(read_map_file(dir_.path + map, world, &problem)) << map << ": " << problem.reason;
  }
}

// A file-size limit (the stand-in for a full disk) and a named pipe nobody reads: a
// clear message, status 1, the old map whole and no stray file.
TEST_F(EntryTest, OutputsThatRefuseTheMap) {
  const std::string program = "'" + kProgram + "'";
  {
    std::ofstream out(dir_.path + "/map.vxl", std::ios::binary);
    out << "the good map";
  }
  ProgramRun limited = run_program(dir_.path, "ulimit -f 1024; " + program + " -s1 -o map.vxl");
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.err, kNoVehicles + "garagegen: cannot write 'map.vxl': File too large\n");
  EXPECT_EQ(read_file(dir_.path + "/map.vxl"), "the good map");
  ASSERT_EQ(mkfifo((dir_.path + "/fifo").c_str(), 0644), 0);
  ProgramRun fifo = run_program(dir_.path, program + " -s1 -o fifo");
  EXPECT_EQ(fifo.status, 1);
  EXPECT_EQ(fifo.err, kNoVehicles + "garagegen: cannot write 'fifo': No such device or address\n");
  EXPECT_EQ(entries(dir_.path), (std::set<std::string>{"fifo", "map.vxl"}));
}

// A folder the user may not search is named on standard error; the models found
// elsewhere still count. Run as an unprivileged user from a copy of the program in a
// folder of its own (the build folder may be out of that user's reach).
TEST_F(EntryTest, FoldersThatCannotBeSearchedAreNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "running as another user needs root (CI runs as root)";
  if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
  chmod(dir_.path.c_str(), 0755);
  const std::string copy = dir_.path + "/garagegen";
  std::filesystem::copy_file(kProgram, copy);
  const std::string cars = dir_.path + "/cars";
  mkdir(cars.c_str(), 0755);
  mkdir((cars + "/locked").c_str(), 0);
  std::filesystem::copy_file(GARAGEGEN_SOURCE_DIR "/pg_cars/1337101_rot90/coupe.kv6", cars + "/coupe.kv6");
  const std::string work = dir_.path + "/work";
  mkdir(work.c_str(), 0755);
  chmod(work.c_str(), 0777);
  ProgramRun run = run_program(work, "setpriv --reuid=nobody --regid=nogroup --clear-groups '" + copy +
                                         "' -s1 -v ../cars -o map.vxl");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Found 1 vehicle in directory '../cars'\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "Warning: couldn't search '../cars/locked': Permission denied\n");
}


// The cases that once cut maps short: a folder that refuses new files, on a disk too full
// for the new map or under a file-size limit below it. The run fails and the old map
// stays whole; with room it is rewritten in place. Run as an unprivileged user (root is never refused a new file) from a copy of
// the program in a folder of its own.
TEST_F(EntryTest, FolderRefusingNewFilesOnAFullDiskKeepsTheOldMap) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs and running as another user need root (CI runs as root)";
  if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
  chmod(dir_.path.c_str(), 0755);
  const std::string copy = dir_.path + "/garagegen";
  std::filesystem::copy_file(kProgram, copy);
  struct Case {
    const char* size;    // of the tmpfs
    int old_mib;         // the old map's size
    const char* limits;  // shell commands before the run
    int status;
    const char* reason;  // for status 1
  };
  // The new map takes about 9.2 MB: more than the whole of an 8 MiB disk, and more than a
  // file-size limit of 4 MiB lets a write reach, on a disk with room. (A reservation
  // inside an old file longer than the new one is never checked against the limit.)
  const Case cases[] = {
      {"size=8m", 1, "", 1, "No space left on device"},
      {"size=24m", 10, "ulimit -f 4096; ", 1, "File too large"},
      {"size=24m", 1, "ulimit -f 4096; ", 1, "File too large"},
      {"size=24m", 1, "", 0, ""},
  };
  for (const Case& c : cases) {
    const std::string disk = dir_.path + "/disk";
    mkdir(disk.c_str(), 0755);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, c.size) != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string folder = disk + "/maps";
    mkdir(folder.c_str(), 0755);
    const std::string map = folder + "/map.vxl";
    const std::string old(static_cast<size_t>(c.old_mib) << 20, 'm');
    std::ofstream(map, std::ios::binary) << old;
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(map.c_str(), 65534, 65534), 0);
    chmod(folder.c_str(), 0555);  // its owner may write the map, but make no file beside it
    struct stat before;
    stat(map.c_str(), &before);
    ProgramRun run = run_program(folder, std::string(c.limits) + "setpriv --reuid=nobody --regid=nogroup --clear-groups '" +
                                             copy + "' -s1 -v /nonexistent -o map.vxl");
    struct stat after;
    stat(map.c_str(), &after);
    const std::string kept = read_file(map);
    const std::set<std::string> names = entries(folder);
    umount(disk.c_str());
    EXPECT_EQ(run.status, c.status) << c.size << " " << c.limits << ": " << run.err;
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(names, std::set<std::string>{"map.vxl"});
    if (c.status == 1) {
      EXPECT_NE(run.err.find("garagegen: cannot write 'map.vxl': " + std::string(c.reason) + "\n"), std::string::npos)
          << run.err;
      EXPECT_TRUE(kept == old);
    } else {
      ReadProblem problem;
      VoxelWorld world = make_voxel_world();
      ASSERT_TRUE(world_allocated(world));
      std::ofstream(dir_.path + "/rewritten.vxl", std::ios::binary) << kept;
      EXPECT_TRUE(read_map_file(dir_.path + "/rewritten.vxl", world, &problem)) << problem.reason;
    }
  }
}


// A model deeper than PATH_MAX is found and loaded, through each folder in turn.
TEST_F(EntryTest, ModelsDeeperThanThePathLimitAreLoaded) {
  const std::string cars = dir_.path + "/cars";
  mkdir(cars.c_str(), 0755);
  const std::string model = read_file(GARAGEGEN_SOURCE_DIR "/pg_cars/1337101_rot90/coupe.kv6");
  // 22 levels: about 4,400 characters.
  const std::optional<std::string> below = write_deep_file(cars, 22, "coupe.kv6", model);
  ASSERT_TRUE(below);
  const std::string deep = "cars" + *below;
  ASSERT_GT(deep.size(), 4096u);
  Outcome o = run({"-s1", "-n5", "-v", "cars", "-o", "map.vxl"}, dir_.path);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_NE(o.out.find("Found 1 vehicle in directory 'cars'\n"), std::string::npos);
  EXPECT_EQ(o.out.find("Warning"), std::string::npos) << o.out.substr(0, 300);
  EXPECT_NE(o.out.find("Placed "), std::string::npos);
  EXPECT_EQ(o.out.find("Placed 0 cars"), std::string::npos);
}

}  // namespace
}  // namespace garagegen
