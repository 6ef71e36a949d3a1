// make_sample_vehicles [directory]: writes the sample vehicles as .kv6 files into
// directory (default "pg_cars/1337101_rot90", made if missing).
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "support/file_output.h"
#include "support/number_format.h"
#include "support/shown_text.h"
#include "tools/sample_vehicles/sample_vehicles.h"

static const char kUsage[] =
    "Usage: make_sample_vehicles [directory]\n"
    "Writes the sample vehicles as .kv6 files into directory (default \"pg_cars/1337101_rot90\").\n";

namespace {

int run_sample_vehicles(int argc, char** argv) {
  // A name that begins with '-' is taken as a request for help, never as a folder to fill.
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    bool help = argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help");
    std::fputs(kUsage, help ? stdout : stderr);
    return help ? 0 : 2;
  }
  const std::string directory = argc > 1 ? argv[1] : "pg_cars/1337101_rot90";
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    std::fprintf(stderr, "make_sample_vehicles: cannot make '%s': %s\n", garagegen::shown_text(directory).c_str(),
                 error.message().c_str());
    return 1;
  }
  std::string reason;
  if (!garagegen::write_sample_vehicles(directory, &reason)) {
    std::fprintf(stderr, "make_sample_vehicles: %s\n", garagegen::shown_text(reason).c_str());
    return 1;
  }
  const size_t written = garagegen::make_sample_vehicles().size();
  std::printf("Wrote %zu %s to '%s'\n", written, garagegen::noun_for(static_cast<int64_t>(written), "vehicle").c_str(),
              garagegen::shown_text(directory).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit gives "File too large" rather than killing the run mid-write.
  signal(SIGXFSZ, SIG_IGN);
  // The one exception handler: memory for strings and vectors that the system refuses
  // ends the run here (large buffers are checked where they are made).
  try {
    return run_sample_vehicles(argc, argv);
  } catch (const std::bad_alloc&) {
    garagegen::remove_temporary_files();
    std::fputs("make_sample_vehicles: not enough memory\n", stderr);
    return 1;
  }
}
