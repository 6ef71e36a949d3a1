// Runs the real garagegen executable on real files and checks what it prints and writes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/scoped_temp_dir.h"

namespace {

using garagegen::ProgramRun;
using garagegen::run_program;
using garagegen::ScopedTempDir;

const std::string kBinary = GARAGEGEN_BINARY_DIR "/garagegen";
const std::string kSource = GARAGEGEN_SOURCE_DIR;
const std::string kSamples = GARAGEGEN_SOURCE_DIR "/pg_cars/1337101_rot90";

// Runs garagegen with arguments in the repository's top directory, where the default
// vehicle directory resolves.
ProgramRun run_garagegen(const std::string& arguments) { return run_program(kSource, "'" + kBinary + "' " + arguments); }

std::string no_vehicles(const std::string& dir) {
  return "garagegen: warning: no vehicle model loaded from '" + dir + "'; the map has no vehicles\n";
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint64_t fnv1a64(const std::vector<uint8_t>& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string generating(const std::string& out, int seed) {
  return "Generating to '" + out + "' using seed '" + std::to_string(seed) + "'\n";
}

TEST(EndToEnd, DefaultRunIsReproducibleAndPinned) {
  ScopedTempDir dir;
  const std::string a = dir.path + "/a.vxl", b = dir.path + "/b.vxl";
  const ProgramRun first = run_garagegen("-s 1337 -o " + a);
  const ProgramRun second = run_garagegen("-s1337 -o" + b);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, generating(a, 1337) + "Found 12 vehicles in directory 'pg_cars/1337101_rot90'\n" +
                           "Attempting to occupy 300 of 828 spaces\nPlaced 257 cars\nFinished\n");
  EXPECT_EQ(first.err, "");  // 10,202,968 bytes: under the size limit
  const std::vector<uint8_t> bytes = read_file(a);
  EXPECT_EQ(bytes, read_file(b));
  // The whole map of seed 1337 with the sample vehicles. A commit that changes the
  // output on purpose updates this figure and says why in its message.
  EXPECT_EQ(bytes.size(), 10202968u);
  EXPECT_EQ(fnv1a64(bytes), 0xe58d932ecc0864a0ull);
}

TEST(EndToEnd, OptionsReachTheGeneration) {
  ScopedTempDir dir;
  struct Case {
    std::string arguments;  // after -o
    std::string lines;      // between the start line and "Finished"
    std::string err = "";   // standard error
  };
  const std::string found = "Found 12 vehicles in directory 'pg_cars/1337101_rot90'\n";
  const Case cases[] = {
      // Small count, one-car groups, half size, recoloured, debug regions.
      {"-s 7 -n 5 -g 1 -r 50 -c -d", found + "Attempting to occupy 5 of 828 spaces\nPlaced 5 cars\n"},
      // A count past every space tries them all; the number reader saturates.
      // The map passes the size limit: written, and warned of.
      {"-s 7 -n 99999999999 -r 99999999999", found + "Attempting to occupy 828 of 828 spaces\nPlaced 317 cars\n",
       "garagegen: warning: '" + dir.path + "/m.vxl' is 10,606,528 bytes, over the 10,485,760 bytes some servers "
       "can re-save\n"},
      // A negative count is passed on: no attempt.
      {"-s 7 -n -3", found + "Attempting to occupy -3 of 828 spaces\nPlaced 0 cars\n"},
      // No vehicle directory: the garage alone.
      {"-s 7 -v " + dir.path + "/missing", "Found 0 vehicles in directory '" + dir.path + "/missing'\n",
       no_vehicles(dir.path + "/missing")},
  };
  for (const Case& c : cases) {
    const std::string map = dir.path + "/m.vxl";
    const ProgramRun run = run_garagegen("-o " + map + " " + c.arguments);
    EXPECT_EQ(run.status, 0) << c.arguments;
    EXPECT_EQ(run.out, generating(map, 7) + c.lines + "Finished\n") << c.arguments;
    EXPECT_EQ(run.err, c.err) << c.arguments;
    EXPECT_GT(read_file(map).size(), 0u) << c.arguments;
    std::filesystem::remove(map);
  }
}

TEST(EndToEnd, BadFilesAreWarnedAndTheOthersUsed) {
  ScopedTempDir dir;
  const std::string cars = dir.path + "/cars";
  std::filesystem::create_directories(cars + "/big_rot180");
  std::filesystem::create_directories(cars + "/small_rot270");
  std::filesystem::create_directories(dir.path + "/empty");
  std::filesystem::copy_file(kSamples + "/saloon.kv6", cars + "/a_saloon.kv6");
  ASSERT_EQ(symlink("gone.kv6", (cars + "/b_dangling.kv6").c_str()), 0);
  ASSERT_EQ(mkfifo((cars + "/c_fifo.kv6").c_str(), 0600), 0);
  std::ofstream(cars + "/d_notes.kv6") << "not a model\n";
  std::filesystem::copy_file(kSamples + "/van.kv6", cars + "/big_rot180/van.kv6");
  std::filesystem::copy_file(kSamples + "/city_car.kv6", cars + "/small_rot270/city_car.kv6");
  const std::string map = dir.path + "/m.vxl";
  const ProgramRun run = run_garagegen("-s 3 -o " + map + " -v " + cars);
  EXPECT_EQ(run.out, generating(map, 3) + "Found 6 vehicles in directory '" + cars + "'\n" +
                         "Warning: couldn't read '" + cars + "/b_dangling.kv6'\n" + "Warning: couldn't read '" +
                         cars + "/c_fifo.kv6'\n" + "Warning: couldn't read '" + cars + "/d_notes.kv6'\n" +
                         "Attempting to occupy 300 of 828 spaces\nPlaced 279 cars\nFinished\n");
  EXPECT_EQ(run.err, "");
  EXPECT_GT(read_file(map).size(), 0u);

  const ProgramRun empty = run_garagegen("-s 3 -o " + map + " -v " + dir.path + "/empty");
  EXPECT_EQ(empty.out, generating(map, 3) + "Found 0 vehicles in directory '" + dir.path + "/empty'\nFinished\n");
  EXPECT_EQ(empty.err, no_vehicles(dir.path + "/empty"));
  EXPECT_EQ(empty.status, 0);
  EXPECT_GT(read_file(map).size(), 0u);

  // Files found, none of them a model: each is warned of, then the folder.
  const std::string bad = dir.path + "/bad";
  std::filesystem::create_directories(bad);
  std::ofstream(bad + "/notes.kv6") << "not a model\n";
  std::filesystem::copy_file(kSamples + "/van.kv6", bad + "/van.kv6.txt");  // not a .kv6 name
  const ProgramRun unreadable = run_garagegen("-s 3 -o " + map + " -v " + bad + "/");
  EXPECT_EQ(unreadable.out, generating(map, 3) + "Found 1 vehicle in directory '" + bad + "/'\n" +
                                "Warning: couldn't read '" + bad + "/notes.kv6'\nFinished\n");
  EXPECT_EQ(unreadable.err, no_vehicles(bad + "/"));
  EXPECT_EQ(unreadable.status, 0);
}

}  // namespace
