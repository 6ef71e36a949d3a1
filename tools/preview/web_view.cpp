#include "tools/preview/web_view.h"

#include "tools/map_analysis/balance.h"
#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/map_metadata.h"
#include "tools/map_analysis/walk_report.h"
#include "tools/preview/web_page.h"
#include "tools/preview/zlib_stream.h"
#include "world/start_areas.h"

namespace garagegen {

namespace {

// The analysis and the place words for the page, from one walk analysis.
struct PageFindings {
  PageAnalysis analysis;
  std::vector<uint8_t> place_words;
};

std::optional<PageFindings> find_for_page(const VoxelWorld& world, const std::string& map_name, bool* no_memory) {
  *no_memory = false;
  const ColumnMasks masks = make_column_masks(world);
  if (!masks.bits) {
    *no_memory = true;
    return std::nullopt;
  }
  const std::span<const uint64_t> solid(masks.bits.get(), kColumnCount);
  const std::vector<StartArea> areas = default_start_areas();
  const std::optional<WalkSets> sets = find_walk_sets(solid, areas);
  const std::optional<WalkReport> walk = sets ? make_walk_report(*sets, areas, kListedIslands) : std::nullopt;
  if (!walk) return std::nullopt;
  PageFindings found;
  found.place_words = page_place_words(*sets, no_memory);
  if (found.place_words.empty()) return std::nullopt;
  PageAnalysis& analysis = found.analysis;
  analysis.map_name = map_name;
  analysis.storeys = walk->storeys;
  analysis.areas = areas;
  analysis.islands = walk->islands;
  const std::optional<MapMetadata> metadata = choose_map_metadata(solid, areas, &*sets);
  if (!metadata) return std::nullopt;
  const std::optional<MapBalance> balance = find_map_balance(solid, *metadata, true);
  if (!balance || balance->teams.size() != metadata->teams.size()) return std::nullopt;
  for (size_t i = 0; i < metadata->teams.size(); ++i) {
    const TeamMetadata& team = metadata->teams[i];
    analysis.teams.push_back(PageTeam{team.name, team.spawns, team.flag, team.base, balance->teams[i].attack_route,
                                      balance->teams[i].capture_route});
  }
  return found;
}

}  // namespace

std::optional<PageAnalysis> analyse_for_page(const VoxelWorld& world, const std::string& map_name,
                                             bool* no_memory) {
  bool short_of_memory = false;
  std::optional<PageFindings> found = find_for_page(world, map_name, &short_of_memory);
  if (no_memory) *no_memory = short_of_memory;
  if (!found) return std::nullopt;
  return std::move(found->analysis);
}

std::vector<uint8_t> make_web_page(std::string_view page_template, std::span<const uint8_t> map_bytes,
                                   const VoxelWorld& world, const std::string& map_name, bool* no_memory) {
  if (no_memory) *no_memory = false;
  if (!page_template_fits(page_template)) return {};
  bool short_of_memory = false;
  std::optional<PageFindings> found = find_for_page(world, map_name, &short_of_memory);
  PageData data;
  if (found) {
    data.analysis_json = page_analysis_json(found->analysis);
    data.places_zlib = zlib_compress(found->place_words, kPageZlibLevel, nullptr);
  }
  if (!data.places_zlib.empty()) data.map_zlib = zlib_compress(map_bytes, kPageZlibLevel, nullptr);
  std::vector<uint8_t> page;
  if (!data.places_zlib.empty() && !data.map_zlib.empty()) page = compose_page(page_template, data, nullptr);
  // With a template that fits, every failure is a want of memory.
  if (no_memory) *no_memory = page.empty();
  return page;
}

}  // namespace garagegen
