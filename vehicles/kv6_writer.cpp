// The writer lists each column's surface cells, from the top of the model down: a cell is
// on the surface when one of its six face neighbours is empty, the outside of the grid
// counting as empty. Each record carries the cell's colour (blue, green, red, 128), its z
// counted from the top as 16 bits, its visible-face bits and normal index 0; the x-slice
// and column counts follow, and the pivots are copied bit for bit. The layout is the one
// described in kv6_reader.h.
//
// Reading such a file back fills each column from its first record down to its last, each
// record's colour down to the cell above the next record. So the model comes back exactly
// when each of its columns is one solid run whose hidden cells have the colour of the
// surface cell above them (and zsize <= 256, where the high byte of z is 0).
#include "vehicles/kv6_writer.h"

#include <bit>

#include "support/byte_coding.h"
#include "support/file_output.h"
#include "vehicles/kv6_reader.h"

namespace garagegen {

namespace {

bool is_solid(const VehicleModel& model, int x, int y, int z) {
  if (x < 0 || y < 0 || z < 0 || x >= model.xsize || y >= model.ysize || z >= model.zsize) return false;
  return model.voxels[model_cell_index(model, x, y, z)] != 0;
}

// The visible-face bits of a solid cell: 1 = -x, 2 = +x, 4 = -y, 8 = +y, 16 = air above,
// 32 = air below. 0 for a hidden cell.
uint8_t visible_faces(const VehicleModel& model, int x, int y, int z) {
  uint8_t faces = 0;
  if (!is_solid(model, x - 1, y, z)) faces |= 1;
  if (!is_solid(model, x + 1, y, z)) faces |= 2;
  if (!is_solid(model, x, y - 1, z)) faces |= 4;
  if (!is_solid(model, x, y + 1, z)) faces |= 8;
  if (!is_solid(model, x, y, z + 1)) faces |= 16;
  if (!is_solid(model, x, y, z - 1)) faces |= 32;
  return faces;
}

}  // namespace

std::vector<uint8_t> encode_kv6_model(const VehicleModel& model) {
  std::vector<uint8_t> records;
  std::vector<uint32_t> slice_counts(static_cast<size_t>(model.xsize), 0);
  std::vector<uint16_t> column_counts;
  column_counts.reserve(static_cast<size_t>(model.xsize) * static_cast<size_t>(model.ysize));
  for (int x = 0; x < model.xsize; ++x) {
    for (int y = 0; y < model.ysize; ++y) {
      uint16_t count = 0;
      for (int z = model.zsize - 1; z >= 0; --z) {
        const VoxelColor colour = model.voxels[model_cell_index(model, x, y, z)];
        if (colour == 0) continue;
        const uint8_t faces = visible_faces(model, x, y, z);
        if (faces == 0) continue;
        const uint32_t file_z = static_cast<uint32_t>(model.zsize - 1 - z);
        records.push_back(static_cast<uint8_t>(colour));        // blue
        records.push_back(static_cast<uint8_t>(colour >> 8));   // green
        records.push_back(static_cast<uint8_t>(colour >> 16));  // red
        records.push_back(128);
        put_fixed16(records, static_cast<uint16_t>(file_z));
        records.push_back(faces);
        records.push_back(0);  // normal index
        ++count;
      }
      column_counts.push_back(count);
      slice_counts[static_cast<size_t>(x)] += count;
    }
  }

  std::vector<uint8_t> out;
  out.reserve(32 + records.size() + 4 * slice_counts.size() + 2 * column_counts.size());
  put_fixed32(out, kKv6Magic);
  put_fixed32(out, static_cast<uint32_t>(model.xsize));
  put_fixed32(out, static_cast<uint32_t>(model.ysize));
  put_fixed32(out, static_cast<uint32_t>(model.zsize));
  put_fixed32(out, std::bit_cast<uint32_t>(model.xpivot));
  put_fixed32(out, std::bit_cast<uint32_t>(model.ypivot));
  put_fixed32(out, std::bit_cast<uint32_t>(model.zpivot));
  put_fixed32(out, static_cast<uint32_t>(records.size() / 8));
  out.insert(out.end(), records.begin(), records.end());
  for (uint32_t count : slice_counts) put_fixed32(out, count);
  for (uint16_t count : column_counts) put_fixed16(out, count);
  return out;
}

bool save_kv6_model(const VehicleModel& model, const std::string& path, std::string* reason) {
  const std::vector<uint8_t> bytes = encode_kv6_model(model);
  return write_file_atomically(path, bytes, reason);
}

}  // namespace garagegen
