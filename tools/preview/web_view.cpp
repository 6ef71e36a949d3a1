#include "tools/preview/web_view.h"

#include "tools/map_analysis/balance.h"
#include "tools/map_analysis/map_metadata.h"
#include "tools/map_analysis/walk_report.h"
#include "tools/preview/web_page.h"
#include "tools/preview/zlib_stream.h"
#include "world/start_areas.h"

namespace garagegen {

namespace {

// The walk sets of world for the default start areas, and the world's solid flags.
struct PageWalk {
  std::span<const uint64_t> solid;
  std::vector<StartArea> areas;
  std::optional<WalkSets> sets;
};

// The walk of world's solid flags (its own column words, not a copy of them). Nothing when
// the walk finds no result.
std::optional<PageWalk> walk_for_page(const VoxelWorld& world) {
  PageWalk walk;
  walk.solid = solid_columns(world);
  walk.areas = default_start_areas();
  // The walks into each start area that the metadata's choice needs are searched beside the
  // reaches, on threads of their own, rather than after them.
  walk.sets = find_walk_sets(walk.solid, walk.areas, true, true);
  if (!walk.sets) return std::nullopt;
  return walk;
}

// The rest of the analysis: the walk report, the metadata choices and the balance's routes.
std::optional<PageAnalysis> analyse_walk(const PageWalk& walk, const std::string& map_name) {
  const std::optional<WalkReport> report = make_walk_report(*walk.sets, walk.areas, kListedIslands);
  if (!report) return std::nullopt;
  PageAnalysis analysis;
  analysis.map_name = map_name;
  analysis.storeys = report->storeys;
  analysis.areas = walk.areas;
  analysis.islands = report->islands;
  // The choice of flags and bases hands back its balance; only the routes are searched for.
  MapBalance balance;
  const std::optional<MapMetadata> metadata = choose_map_metadata(walk.solid, walk.areas, &*walk.sets, &balance);
  if (!metadata) return std::nullopt;
  add_balance_routes(walk.solid, *metadata, balance);
  if (balance.teams.size() != metadata->teams.size()) return std::nullopt;
  for (size_t i = 0; i < metadata->teams.size(); ++i) {
    const TeamMetadata& team = metadata->teams[i];
    analysis.teams.push_back(PageTeam{team.name, team.spawns, team.flag, team.base, balance.teams[i].attack_route,
                                      balance.teams[i].capture_route});
  }
  return analysis;
}

}  // namespace

std::optional<PageAnalysis> analyse_for_page(const VoxelWorld& world, const std::string& map_name) {
  const std::optional<PageWalk> walk = walk_for_page(world);
  if (!walk) return std::nullopt;
  return analyse_walk(*walk, map_name);
}

std::vector<uint8_t> make_web_page(std::string_view page_template, std::span<const uint8_t> map_bytes,
                                   const VoxelWorld& world, const std::string& map_name, bool* no_memory) {
  if (no_memory) *no_memory = false;
  if (!page_template_fits(page_template)) return {};
  // The map is packed on threads of its own from the start, the place words as soon as the
  // walk has found them, while this thread goes on with the analysis; the handles wait for
  // their threads however this scope is left.
  ZlibPackingHandle map_packing = start_zlib_packing(map_bytes, kPageZlibLevel);
  const std::optional<PageWalk> walk = walk_for_page(world);
  std::vector<uint8_t> place_words;
  if (walk) place_words = page_place_words(*walk->sets, nullptr);
  PageData data;
  if (!place_words.empty()) {
    ZlibPackingHandle places_packing = start_zlib_packing(place_words, kPageZlibLevel);
    const std::optional<PageAnalysis> analysis = analyse_walk(*walk, map_name);
    if (analysis) data.analysis_json = page_analysis_json(*analysis);
    data.places_zlib = finish_zlib_packing(std::move(places_packing), nullptr);
    data.map_zlib = finish_zlib_packing(std::move(map_packing), nullptr);
  }
  std::vector<uint8_t> page;
  if (!data.analysis_json.empty() && !data.places_zlib.empty() && !data.map_zlib.empty())
    page = compose_page(page_template, data, nullptr);
  // With a template that fits, every failure is a want of memory.
  if (no_memory) *no_memory = page.empty();
  return page;
}

}  // namespace garagegen
