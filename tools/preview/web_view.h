// The web view of a map: the page with the map, its walk analysis and its metadata choices.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/preview/page_analysis.h"
#include "world/voxel_world.h"

namespace garagegen {

// The analysis that the page shows for world (read from a map file named map_name), for the
// default start areas. Returns nothing when the analysis cannot be made. REQUIRES: an
// allocated world.
std::optional<PageAnalysis> analyse_for_page(const VoxelWorld& world, const std::string& map_name);

// The whole page for the map file's bytes map_bytes, read into world: page_template filled
// with the analysis, the map bytes and the place words. Returns empty when page_template
// holds no single marker, or with *no_memory set (may be null) when the memory cannot be
// had.
std::vector<uint8_t> make_web_page(std::string_view page_template, std::span<const uint8_t> map_bytes,
                                   const VoxelWorld& world, const std::string& map_name, bool* no_memory);

}  // namespace garagegen
