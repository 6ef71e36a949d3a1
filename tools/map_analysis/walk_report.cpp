/*
 * Turns the solid columns and the teams' start areas into place sets, then sums those sets up as
 * counts, storeys and islands. find_walk_sets comes first: it finds the places, cuts each area's
 * start places out of them and hands the spreading to one find_reaches call. make_walk_report
 * searches no moves itself; it combines the finished sets word by word, a word per column and a
 * bit per height. Teams are matched to areas by index alone, so both calls need the areas in the
 * same order.
 */
#include "tools/map_analysis/walk_report.h"

namespace garagegen {

namespace {

// Stops at the shorter of the two sets, so a set without words meets nothing.
bool meets(const PlaceSet& a, const PlaceSet& b) {
  for (size_t c = 0; c < a.words.size() && c < b.words.size(); ++c)
    if ((a.words[c] & b.words[c]) != 0) return true;
  return false;
}

// The places of all that none of the reaches holds.
PlaceSet reached_by_none(const PlaceSet& all, const std::vector<const PlaceSet*>& reaches) {
  // Starts from all and clears what each reach holds: a column word 1011 with reaches 0001 and
  // 1000 leaves 0010. Without reaches, every place is left. Each reach must hold at least as many
  // words as all, since the loop is bounded by left only.
  PlaceSet left = all;
  for (const PlaceSet* reach : reaches)
    for (size_t c = 0; c < left.words.size(); ++c) left.words[c] &= ~reach->words[c];
  return left;
}

}  // namespace

std::optional<WalkSets> find_walk_sets(std::span<const uint64_t> solid, const std::vector<StartArea>& areas,
                                       bool jumping, bool to_start, const SideWork* side) {
  WalkSets sets;
  sets.places = find_places(solid);
  if (sets.places.words.empty()) return std::nullopt;
  // Sized once, before the tasks below take pointers into its elements; growing it before
  // find_reaches returns would leave those pointers dangling.
  sets.teams.resize(areas.size());
  std::vector<ReachTask> reaches;
  for (size_t i = 0; i < areas.size(); ++i) {
    TeamReach& team = sets.teams[i];
    team.start = places_in_area(sets.places, areas[i]);
    // Every place reached walking is reached jumping, so the jumping reach spreads on from
    // the walking one: the same places, and only what jumps add is searched again. The
    // teams' reaches at the same time.
    reaches.push_back(ReachTask{&team.start, false, false, &team.walking, jumping ? &team.jumping : nullptr});
  }
  // The walks into each start area, taken backwards from it, need only the start places.
  if (to_start)
    for (TeamReach& team : sets.teams) reaches.push_back(ReachTask{&team.start, true, false, &team.to_start});
  if (!find_reaches(solid, reaches, side)) return std::nullopt;
  return sets;
}

PlaceSet reached_by_every_team_walking(const WalkSets& sets) {
  // Without teams there is no first set to narrow down, so the result is a set of full size with
  // no bit set.
  if (sets.teams.empty()) return PlaceSet{std::vector<uint64_t>(sets.places.words.size())};
  PlaceSet every = sets.teams[0].walking;
  for (size_t i = 1; i < sets.teams.size(); ++i) every = places_in_both(every, sets.teams[i].walking);
  return every;
}

std::optional<std::vector<int>> find_map_storeys(std::span<const uint64_t> solid,
                                                 const std::vector<StartArea>& areas) {
  // Storeys rest on the walking reach alone, so the jumping search is left out.
  std::optional<WalkSets> sets = find_walk_sets(solid, areas, false);
  if (!sets) return std::nullopt;
  return find_storeys(reached_by_every_team_walking(*sets));
}

std::optional<WalkReport> make_walk_report(const WalkSets& sets, const std::vector<StartArea>& areas,
                                           int max_islands) {
  if (sets.places.words.size() != kColumnCount || sets.teams.size() != areas.size()) return std::nullopt;
  // Sets found with jumping false stop here, as their jumping sets have no words.
  for (const TeamReach& team : sets.teams)
    if (team.jumping.words.size() != kColumnCount) return std::nullopt;
  WalkReport report;
  report.places = count_places(sets.places);
  report.places_at = count_places_by_height(sets.places);
  report.storeys = find_storeys(reached_by_every_team_walking(sets));

  std::vector<const PlaceSet*> walking, jumping;
  for (size_t i = 0; i < sets.teams.size(); ++i) {
    const TeamReach& reach = sets.teams[i];
    WalkTeam team;
    team.name = areas[i].name;
    team.start_places = count_places(reach.start);
    team.walking = count_places(reach.walking);
    team.jumping = count_places(reach.jumping);
    team.walking_at = count_places_by_height(reach.walking);
    team.jumping_at = count_places_by_height(reach.jumping);
    // The table need not be symmetric: a team that falls into another's area may have no way back
    // up.
    for (size_t other = 0; other < sets.teams.size(); ++other) {
      team.reaches_walking.push_back(meets(reach.walking, sets.teams[other].start));
      team.reaches_jumping.push_back(meets(reach.jumping, sets.teams[other].start));
    }
    report.teams.push_back(std::move(team));
    // Points into sets, which outlives the report's making, and not into team, which has just been
    // moved from.
    walking.push_back(&reach.walking);
    jumping.push_back(&reach.jumping);
  }
  report.unreached_walking = count_places(reached_by_none(sets.places, walking));
  PlaceSet unreached = reached_by_none(sets.places, jumping);
  report.unreached_jumping = count_places(unreached);
  std::optional<PlaceIslands> islands = find_place_islands(unreached, max_islands);
  if (!islands) return std::nullopt;
  report.islands = std::move(*islands);
  return report;
}

}  // namespace garagegen
