// garagegen with too little memory, at every step from 16 MiB to 400 MiB.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "support/byte_coding.h"
#include "support/program_run.h"

#include "support/memory_limit_test_support.h"

namespace garagegen {
namespace {

TEST(MemoryLimits, GaragegenEndsCleanly) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit (prlimit --as)";
  // In the repository's top folder, where the sample vehicles are the default.
  expect_clean_ends_under_memory_limits(GARAGEGEN_BINARY_DIR "/garagegen", "garagegen", {"-s", "1337"},
                                        {{"-o", "map.vxl"}}, GARAGEGEN_SOURCE_DIR);
}

// The largest model there can be (1024 x 1024 x 64 cells, every record listed) in a
// sparse file: with too little memory for its bytes the run stops and names the model,
// rather than warn and write a map without it.
TEST(MemoryLimits, ModelWithoutMemoryStopsTheRun) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit (prlimit --as)";
  ScopedTempDir dir;
  const std::string cars = dir.path + "/cars";
  ASSERT_EQ(mkdir(cars.c_str(), 0755), 0);
  std::vector<uint8_t> header = {'K', 'v', 'x', 'l'};
  for (int32_t v : {1024, 1024, 64, 0, 0, 0, 1 << 26}) put_fixed32(header, static_cast<uint32_t>(v));
  const int fd = open((cars + "/big.kv6").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, header.data(), header.size()), static_cast<ssize_t>(header.size()));
  ASSERT_EQ(ftruncate(fd, 32 + 8 * (int64_t{1} << 26) + 4 * 1024 + 2 * 1024 * 1024), 0);
  close(fd);
  std::ofstream(dir.path + "/map.vxl") << "old map";
  const ProgramRun run = run_program(dir.path, "prlimit --as=" + std::to_string(300 << 20) + " '" GARAGEGEN_BINARY_DIR
                                               "/garagegen' -s1 -v cars -o map.vxl");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Generating to 'map.vxl' using seed '1'\nFound 1 vehicle in directory 'cars'\n");
  EXPECT_EQ(run.err, "garagegen: not enough memory for the model 'cars/big.kv6'\n");
  EXPECT_EQ(read_whole_text(dir.path + "/map.vxl"), "old map");
}

}  // namespace
}  // namespace garagegen
