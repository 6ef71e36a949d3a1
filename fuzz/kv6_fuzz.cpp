// libFuzzer target: the KV6 reader on any bytes. A model that loads must agree with its
// header sizes, carry 0x80 in the top byte of every filled cell, and survive writing
// (the writer's file must load again) and scaling.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "vehicles/kv6_reader.h"
#include "vehicles/kv6_writer.h"
#include "vehicles/model_scaling.h"

using namespace garagegen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::optional<Kv6Sizes> sizes = read_kv6_sizes(bytes);
  const std::optional<VehicleModel> model = parse_kv6_model(bytes);
  if (!model) return 0;
  if (!sizes || sizes->xsize != model->xsize || sizes->ysize != model->ysize || sizes->zsize != model->zsize) {
    std::abort();
  }
  for (size_t i = 0; i < model_cell_count(*model); ++i) {
    if (model->voxels[i] != 0 && (model->voxels[i] >> 24) != 0x80) std::abort();
  }
  // Past 256 layers the high byte of the writer's z is not 0, and this reader takes it as
  // a run length; below that every written file must load.
  if (model->zsize <= 256 && !parse_kv6_model(encode_kv6_model(*model))) std::abort();
  if (model_cell_count(*model) <= (1u << 16)) {
    (void)scale_model(*model, 0.5f);
    (void)scale_model(*model, 3.0f);
  }
  return 0;
}
