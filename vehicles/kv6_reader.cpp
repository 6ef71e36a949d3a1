#include "vehicles/kv6_reader.h"

#include <algorithm>
#include <bit>
#include <new>

#include "support/byte_coding.h"
#include "support/file_access.h"

namespace garagegen {

namespace {

constexpr size_t kHeaderBytes = 32;
constexpr size_t kRecordBytes = 8;

// REQUIRES: offset + 4 <= bytes.size().
uint32_t get_u32(std::span<const uint8_t> bytes, size_t offset) { return decode_fixed32(bytes.data() + offset); }

int32_t get_i32(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<int32_t>(get_u32(bytes, offset));
}

float get_f32(std::span<const uint8_t> bytes, size_t offset) { return std::bit_cast<float>(get_u32(bytes, offset)); }

// REQUIRES: offset + 2 <= bytes.size().
uint16_t get_u16(std::span<const uint8_t> bytes, size_t offset) { return decode_fixed16(bytes.data() + offset); }

// Where the parts of a sound file lie: sizes within the limits, and the file long enough
// for the header, the N records, the x-slice table and the column table.
struct Kv6Layout {
  Kv6Sizes sizes;
  int64_t record_count;
  size_t column_counts_at;
};

bool side_in_limits(int32_t side) { return side > 0 && side <= kMaxModelSide; }

std::optional<Kv6Layout> read_layout(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderBytes || get_u32(bytes, 0) != kKv6Magic) return std::nullopt;
  const Kv6Sizes sizes{get_i32(bytes, 4), get_i32(bytes, 8), get_i32(bytes, 12)};
  if (!side_in_limits(sizes.xsize) || !side_in_limits(sizes.ysize) || !side_in_limits(sizes.zsize)) {
    return std::nullopt;
  }
  if (int64_t{sizes.xsize} * sizes.ysize * sizes.zsize > kMaxModelCells) return std::nullopt;
  const int32_t record_count = get_i32(bytes, 28);
  // No sound model lists more voxels than it has cells.
  if (record_count < 0 || int64_t{record_count} > int64_t{sizes.xsize} * sizes.ysize * sizes.zsize) {
    return std::nullopt;
  }
  // At most 32 + 8 * (2^31 - 1) + 4 * 1024 + 2 * 1024 * 1024: no overflow in 64 bits.
  const uint64_t column_counts_at = kHeaderBytes + kRecordBytes * uint64_t(record_count) + 4 * uint64_t(sizes.xsize);
  const uint64_t end = column_counts_at + 2 * uint64_t(sizes.xsize) * uint64_t(sizes.ysize);
  if (end > bytes.size()) return std::nullopt;
  return Kv6Layout{sizes, record_count, static_cast<size_t>(column_counts_at)};
}

}  // namespace

std::optional<Kv6Sizes> read_kv6_sizes(std::span<const uint8_t> bytes) {
  const std::optional<Kv6Layout> layout = read_layout(bytes);
  if (!layout) return std::nullopt;
  return layout->sizes;
}

std::optional<VehicleModel> parse_kv6_model(std::span<const uint8_t> bytes, bool* no_memory) {
  const std::optional<Kv6Layout> layout = read_layout(bytes);
  if (!layout) return std::nullopt;
  VehicleModel model;
  model.xsize = layout->sizes.xsize;
  model.ysize = layout->sizes.ysize;
  model.zsize = layout->sizes.zsize;
  model.xpivot = get_f32(bytes, 16);
  model.ypivot = get_f32(bytes, 20);
  model.zpivot = get_f32(bytes, 24);
  model.voxels.reset(new (std::nothrow) VoxelColor[model_cell_count(model)]());
  if (!model.voxels) {
    if (no_memory) *no_memory = true;
    return std::nullopt;
  }

  const int zsize = model.zsize;
  int64_t records_left = layout->record_count;
  size_t record = kHeaderBytes;
  size_t count_at = layout->column_counts_at;
  for (int x = 0; x < model.xsize; ++x) {
    for (int y = 0; y < model.ysize; ++y, count_at += 2) {
      const int n = get_u16(bytes, count_at);
      // Counts summing past N would walk out of the records into the tables.
      if (n > records_left) return std::nullopt;
      records_left -= n;
      VoxelColor* column = &model.voxels[model_cell_index(model, x, y, 0)];
      for (int j = 0; j < n; ++j, record += kRecordBytes) {
        const uint8_t* r = bytes.data() + record;
        const VoxelColor colour = 0x80000000u | uint32_t{r[2]} << 16 | uint32_t{r[1]} << 8 | uint32_t{r[0]};
        const int top = r[4];
        const int bottom = (j < n - 1) ? r[kRecordBytes + 4] - 1 : r[4] + r[5];
        if (bottom < top) continue;  // sets nothing, not even its own cell
        if (bottom >= zsize) return std::nullopt;
        // File z counts down from the top; model z counts up from the bottom.
        std::fill(column + (zsize - 1 - bottom), column + (zsize - top), colour);
      }
    }
  }
  return model;
}

std::optional<VehicleModel> load_kv6_model(const std::string& path) {
  const std::optional<std::vector<uint8_t>> bytes = read_whole_file(path, kMaxKv6FileBytes);
  if (!bytes) return std::nullopt;
  return parse_kv6_model(*bytes);
}

}  // namespace garagegen
