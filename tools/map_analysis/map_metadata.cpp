#include "tools/map_analysis/map_metadata.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "tools/map_analysis/balance.h"
#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/entity_choice.h"

namespace garagegen {

namespace {

// The places of set at each of heights (each 0 to 63), a list per height in file order (y
// outer, x inner). Words are kept x outer, so file order reads them 512 words apart: the
// rows are read once for all heights, and only across the box of the columns that hold
// any of them (a team's candidates stand in its start area).
std::vector<std::vector<MetaPlace>> places_at_heights(const PlaceSet& set, const std::vector<int>& heights) {
  std::vector<std::vector<MetaPlace>> found(heights.size());
  int list_of[kWorldZ];  // the list of each height; -1 for none
  std::fill_n(list_of, kWorldZ, -1);
  uint64_t wanted = 0;
  for (size_t i = 0; i < heights.size(); ++i) {
    const int z = heights[i];
    if (z < 0 || z >= kWorldZ || list_of[z] >= 0) continue;
    list_of[z] = static_cast<int>(i);
    wanted |= uint64_t{1} << z;
  }
  int x0 = kWorldX, x1 = -1, y0 = kWorldY, y1 = -1;
  for (int x = 0; x < kWorldX; ++x) {
    for (int y = 0; y < kWorldY; ++y) {
      if ((set.words[static_cast<size_t>(column_mask_index(x, y))] & wanted) == 0) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x);
      y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      for (uint64_t bits = set.words[static_cast<size_t>(column_mask_index(x, y))] & wanted; bits != 0;
           bits &= bits - 1) {
        const int z = std::countr_zero(bits);
        found[static_cast<size_t>(list_of[z])].push_back({x, y, z});
      }
    }
  }
  // A height given twice gets the same list both times.
  for (size_t i = 0; i < heights.size(); ++i) {
    const int z = heights[i];
    if (z >= 0 && z < kWorldZ && list_of[z] != static_cast<int>(i)) found[i] = found[static_cast<size_t>(list_of[z])];
  }
  return found;
}

int64_t squared(int64_t v) { return v * v; }

// A coordinate's distance from the nearer edge of the world: the same for v and 511 - v, so
// that cells counted by it are laid alike in a building and in its mirror or half-turn image.
int folded(int v) { return std::min(v, kWorldX - 1 - v); }

// The cells of side `side` in one quarter of the world, along x or y.
size_t cells_across(int side) { return static_cast<size_t>((kWorldX / 2 + side - 1) / side); }

// The cell of side `side` that place p falls in: counted on folded coordinates within each
// quarter of the world (x and y below or above the middle), so that a cell never holds a
// column and its mirror image.
size_t cell_of(const MetaPlace& p, int side) {
  const size_t across = cells_across(side);
  const size_t quarter = (p.x < kWorldX / 2 ? 0 : 1) + (p.y < kWorldY / 2 ? 0 : 2);
  return (quarter * across + static_cast<size_t>(folded(p.y) / side)) * across + static_cast<size_t>(folded(p.x) / side);
}

// The smallest side of cells of which at most share hold any of places. Each place's
// quarter and folded coordinates are worked out once for all the sides tried, and a side
// is given up as soon as more than share cells are counted.
int smallest_fitting_side(const std::vector<MetaPlace>& places, size_t share) {
  std::vector<uint32_t> folds(places.size());  // quarter << 16 | folded y << 8 | folded x
  for (size_t i = 0; i < places.size(); ++i) {
    const MetaPlace& p = places[i];
    const uint32_t quarter = (p.x < kWorldX / 2 ? 0 : 1) + (p.y < kWorldY / 2 ? 0 : 2);
    folds[i] = quarter << 16 | static_cast<uint32_t>(folded(p.y)) << 8 | static_cast<uint32_t>(folded(p.x));
  }
  std::vector<uint16_t> counted_by(4 * cells_across(1) * cells_across(1));  // the last side that counted a cell
  for (int side = 1;; ++side) {
    size_t part[kWorldX / 2];  // a folded coordinate's cell along x or y
    for (int v = 0; v < kWorldX / 2; ++v) part[v] = static_cast<size_t>(v / side);
    const size_t across = cells_across(side);
    size_t count = 0;
    for (uint32_t f : folds) {
      const size_t c = ((f >> 16) * across + part[(f >> 8) & 0xff]) * across + part[f & 0xff];
      if (counted_by[c] == side) continue;
      counted_by[c] = static_cast<uint16_t>(side);
      if (++count > share) break;
    }
    // At side 256 a quarter is one cell, and share is at least 16 (64 storeys at most).
    if (count <= share || side >= kWorldX / 2) return side;
  }
}

// One place of each cell of side `side` that holds any: the one with the smallest folded y,
// then the smallest folded x. In file order.
std::vector<MetaPlace> one_a_cell(const std::vector<MetaPlace>& places, int side) {
  std::vector<int> chosen(4 * cells_across(side) * cells_across(side), -1);
  for (size_t i = 0; i < places.size(); ++i) {
    const size_t c = cell_of(places[i], side);
    const MetaPlace& p = places[i];
    if (chosen[c] < 0) {
      chosen[c] = static_cast<int>(i);
      continue;
    }
    const MetaPlace& q = places[static_cast<size_t>(chosen[c])];
    if (std::pair(folded(p.y), folded(p.x)) < std::pair(folded(q.y), folded(q.x))) chosen[c] = static_cast<int>(i);
  }
  std::vector<MetaPlace> picked;
  for (size_t i = 0; i < places.size(); ++i)
    if (chosen[cell_of(places[i], side)] == static_cast<int>(i)) picked.push_back(places[i]);
  return picked;
}

// The first of places nearest (in x and y) to the point (cx2 / 2, cy2 / 2), among those
// that far_from allows; nothing when it allows none. Halves are kept as doubled integers,
// so the comparison is exact.
template <typename Allowed>
std::optional<MetaPlace> nearest_to(const std::vector<MetaPlace>& places, int64_t cx2, int64_t cy2, Allowed allowed) {
  std::optional<MetaPlace> best;
  int64_t best_distance = 0;
  for (const MetaPlace& p : places) {
    if (!allowed(p)) continue;
    const int64_t distance = squared(2 * int64_t{p.x} - cx2) + squared(2 * int64_t{p.y} - cy2);
    // Strictly nearer only: of equals the first in file order stays.
    if (!best || distance < best_distance) {
      best = p;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace

std::vector<int> spawn_storeys(const std::vector<int>& map_storeys, const PlaceSet& candidates) {
  const std::array<int64_t, kWorldZ> counts = count_places_by_height(candidates);
  std::vector<int> storeys;
  for (int z : map_storeys)
    if (z >= 0 && z < kWorldZ && counts[static_cast<size_t>(z)] > 0) storeys.push_back(z);
  return storeys;
}

PlaceSet team_candidates(const PlaceSet& own_start, const PlaceSet& other_reach, const PlaceSet& to_other_start) {
  PlaceSet candidates;
  const size_t size = own_start.words.size();
  if (other_reach.words.size() != size || to_other_start.words.size() != size) return candidates;
  // One pass, without the set of the first two alone.
  candidates.words.resize(size);
  for (size_t c = 0; c < size; ++c)
    candidates.words[c] = own_start.words[c] & other_reach.words[c] & to_other_start.words[c];
  return candidates;
}

std::vector<MetaPlace> pick_spawns(const PlaceSet& candidates, const std::vector<int>& storeys) {
  std::vector<MetaPlace> spawns;
  if (storeys.empty() || candidates.words.size() != kColumnCount) return spawns;
  const size_t share = kMaxSpawns / storeys.size();
  for (const std::vector<MetaPlace>& at : places_at_heights(candidates, storeys)) {
    for (const MetaPlace& p : one_a_cell(at, smallest_fitting_side(at, share))) spawns.push_back(p);
  }
  return spawns;
}

namespace {

// The doubled middle of the box of places, which is not empty.
std::pair<int64_t, int64_t> doubled_middle(const std::vector<MetaPlace>& places) {
  int x0 = places[0].x, x1 = x0, y0 = places[0].y, y1 = y0;
  for (const MetaPlace& p : places) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {int64_t{x0} + x1, int64_t{y0} + y1};
}

}  // namespace

EntityOptions entity_options(const TeamMetadata& team, const PlaceSet& candidates) {
  EntityOptions options;
  if (candidates.words.size() != kColumnCount || team.storeys.empty()) return options;
  const std::vector<std::vector<MetaPlace>> at = places_at_heights(candidates, team.storeys);
  const size_t last = team.storeys.size() - 1;
  const std::vector<size_t> flag_storeys = last == 0 ? std::vector<size_t>{0} : std::vector<size_t>{0, last};
  for (size_t s : flag_storeys) {
    if (at[s].empty()) continue;
    const auto [cx2, cy2] = doubled_middle(at[s]);
    const std::optional<MetaPlace> flag = nearest_to(at[s], cx2, cy2, [](const MetaPlace&) { return true; });
    const auto far_enough = [&flag](const MetaPlace& p) {
      return squared(int64_t{p.x} - flag->x) + squared(int64_t{p.y} - flag->y) >= squared(kEntitySpacing);
    };
    std::vector<MetaPlace> bases;
    for (size_t b = team.storeys.size(); b-- > 0 && bases.empty();) {
      if (const std::optional<MetaPlace> base = nearest_to(at[b], cx2, cy2, far_enough)) bases.push_back(*base);
    }
    const std::optional<MetaPlace> low = nearest_to(at[0], cx2, cy2, far_enough);
    if (low && !bases.empty() && (low->x != bases[0].x || low->y != bases[0].y || low->z != bases[0].z))
      bases.push_back(*low);
    options.flags.push_back(*flag);
    options.bases.push_back(std::move(bases));
  }
  return options;
}

void pick_entities(TeamMetadata& team, const PlaceSet& candidates) {
  const EntityOptions options = entity_options(team, candidates);
  team.flag.reset();
  team.base.reset();
  if (options.flags.empty()) return;
  team.flag = options.flags[0];
  if (!options.bases[0].empty()) team.base = options.bases[0][0];
}

std::optional<MapMetadata> choose_map_metadata(std::span<const uint64_t> solid, const std::vector<StartArea>& areas,
                                               const WalkSets* walk, MapBalance* balance) {
  if (areas.size() != 2) return std::nullopt;
  if (walk && walk->teams.size() != 2) return std::nullopt;
  PlaceSet own_start[2], own_reach[2], own_to_start[2];
  const PlaceSet* start[2];
  const PlaceSet* reach[2];
  const PlaceSet* to_start[2];
  PlaceSet places;
  if (!walk) {
    places = find_places(solid);
    if (places.words.empty()) return std::nullopt;
  }
  std::vector<ReachTask> reaches;  // all at the same time
  for (int i = 0; i < 2; ++i) {
    if (walk) {
      start[i] = &walk->teams[static_cast<size_t>(i)].start;
      reach[i] = &walk->teams[static_cast<size_t>(i)].walking;
    } else {
      own_start[i] = places_in_area(places, areas[static_cast<size_t>(i)]);
      start[i] = &own_start[i];
      reach[i] = &own_reach[i];
      reaches.push_back(ReachTask{&own_start[i], false, false, &own_reach[i]});
    }
    // The walk sets' own walks into the start areas when they hold them (find_walk_sets'
    // to_start).
    to_start[i] = &own_to_start[i];
    if (walk && walk->teams[static_cast<size_t>(i)].to_start.words.size() == kColumnCount)
      to_start[i] = &walk->teams[static_cast<size_t>(i)].to_start;
    else
      reaches.push_back(ReachTask{start[i], true, false, &own_to_start[i]});
  }
  if (!find_reaches(solid, reaches)) return std::nullopt;
  for (int i = 0; i < 2; ++i) {
    if (start[i]->words.size() != kColumnCount || reach[i]->words.size() != kColumnCount ||
        to_start[i]->words.size() != kColumnCount)
      return std::nullopt;
  }
  const std::vector<int> map_storeys = find_storeys(places_in_both(*reach[0], *reach[1]));
  MapMetadata metadata;
  EntityOptions options[2];
  for (int i = 0; i < 2; ++i) {
    const int other = 1 - i;
    const PlaceSet candidates = team_candidates(*start[i], *reach[other], *to_start[other]);
    TeamMetadata team;
    team.name = areas[static_cast<size_t>(i)].name;
    team.candidates = count_places(candidates);
    team.storeys = spawn_storeys(map_storeys, candidates);
    team.spawns = pick_spawns(candidates, team.storeys);
    options[i] = entity_options(team, candidates);
    metadata.teams.push_back(std::move(team));
  }
  std::optional<MapBalance> chosen = choose_entities(solid, metadata, options);
  if (!chosen) return std::nullopt;
  if (balance) *balance = std::move(*chosen);
  return metadata;
}

}  // namespace garagegen
