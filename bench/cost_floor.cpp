// The floor that whole runs are measured against: what a run of the plain design costs
// before it draws anything. It allocates a world of 16 MiB of solid flags and 64 MiB of
// colours, writes every byte of both (the first touch of every page) and writes as many
// bytes as the default map holds, 10,202,968, from one of them to a file.
//
// Usage: build/cost_floor OUTPUT
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  const size_t flag_bytes = size_t{16} << 20, colour_bytes = size_t{64} << 20, map_bytes = 10202968;
  unsigned char* flags = static_cast<unsigned char*>(std::calloc(flag_bytes, 1));
  unsigned char* colours = static_cast<unsigned char*>(std::calloc(colour_bytes, 1));
  if (!flags || !colours) {
    std::fprintf(stderr, "%s: not enough memory\n", argv[0]);
    return 1;
  }
  std::memset(flags, 1, flag_bytes);
  std::memset(colours, 0x80, colour_bytes);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  const bool written = std::fwrite(colours, 1, map_bytes, out) == map_bytes;
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  std::free(colours);
  std::free(flags);
  return 0;
}
