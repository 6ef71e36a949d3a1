/*
 * Turns a finished CheckReport into an ordered JSON document, and that document into text.
 * check_report_json gathers the lists of parts and areas, then hands the sections to small helpers
 * that each return a value; they only read the report and share no state. Keys come out in the
 * order the braces give them, so moving an entry in the code moves it in the output. A value that
 * does not exist is written as null under its key, not left out.
 */
#include "tools/check/check_json.h"

namespace garagegen {

namespace {

using json = nlohmann::ordered_json;  // keeps the keys in the order written

// The braces decide the shape: nlohmann takes a list made up of pairs that start with a string as
// an object, and plain numbers as an array. A box of x 40-44, y 200-202, z 30-33 becomes {"min":
// [40, 200, 30], "max": [44, 202, 33]}.
json box_json(const VoxelBox& box) {
  return json{{"min", {box.x0, box.y0, box.z0}}, {"max", {box.x1, box.y1, box.z1}}};
}

json part_json(const SolidPart& part) {
  return json{{"voxels", part.voxels}, {"box", box_json(part.box)}, {"reaches_ground", part.reaches_ground}};
}

json column_set_json(const ColumnSet& set) {
  // A default json value is null, so a set without columns would print null; json::array() makes
  // it []. The other lists here start the same way for the same reason.
  json first = json::array();
  for (const ColumnPlace& place : set.first) first.push_back({place.x, place.y});
  return json{{"count", set.count}, {"first", first}};
}

json findings_json(const std::vector<CheckFinding>& list) {
  json out = json::array();
  for (const CheckFinding& finding : list) out.push_back({{"kind", finding.kind}, {"message", finding.message}});
  return out;
}

json area_json(const AreaPlaces& area) {
  json groups = json::array();
  for (const PlaceGroup& group : area.groups) {
    // The group marked other has no single height to give, so its height is null. Both branches
    // are wrapped in json because nullptr and a number have no common type.
    groups.push_back({{"height", group.other ? json(nullptr) : json(group.height)},
                      {"places", group.places},
                      {"box", box_json(group.box)},
                      {"centre", {group.centre.x, group.centre.y, group.centre.z}},
                      {"open_to_sky", group.open_to_sky},
                      {"under_cover", group.under_cover}});
  }
  const StartArea& a = area.area;
  return json{{"name", a.name},
              {"columns", {{"min", {a.x0, a.y0}}, {"max", {a.x1, a.y1}}}},
              {"places", area.places},
              {"groups", groups}};
}

// Whether team i reaches a place of every other team's start area.
bool reaches_others(const WalkReport& walk, size_t i, bool jumping) {
  const std::vector<bool>& reaches = jumping ? walk.teams[i].reaches_jumping : walk.teams[i].reaches_walking;
  // Team i's own entry is skipped, so its value never matters. With reaches {true, false}, team 0
  // gets false and team 1 gets true; where there is no other entry the result is true.
  for (size_t other = 0; other < reaches.size(); ++other)
    if (other != i && !reaches[other]) return false;
  return true;
}

json walk_json(const WalkReport& walk) {
  json teams = json::array();
  // The index is needed beside the team, since reaches_others uses it to find the team and to skip
  // its own start area.
  for (size_t i = 0; i < walk.teams.size(); ++i) {
    const WalkTeam& team = walk.teams[i];
    json by_height = json::array();
    // Heights without a place are dropped, so a row's position is not its height: each row starts
    // with z, then the places there and those the team reaches walking and jumping. Places at z 1
    // and 33 alone give two rows. The arrays must hold kWorldZ entries.
    for (int z = 0; z < kWorldZ; ++z) {
      if (walk.places_at[z] > 0) by_height.push_back({z, walk.places_at[z], team.walking_at[z], team.jumping_at[z]});
    }
    teams.push_back({{"name", team.name},
                     {"start_places", team.start_places},
                     {"reach", {{"walking", team.walking}, {"jumping", team.jumping}}},
                     {"reaches_other_start_area",
                      {{"walking", reaches_others(walk, i, false)}, {"jumping", reaches_others(walk, i, true)}}},
                     {"by_height", by_height}});
  }
  json islands = json::array();
  for (const PlaceIsland& island : walk.islands.largest)
    islands.push_back({{"places", island.places}, {"box", box_json(island.box)}});
  // The movement limits go out with the counts, so a script can tell which rules the counts rest
  // on.
  return json{{"rules",
               {{"headroom", kWalkHeadroom},
                {"step_up", kWalkStepUp},
                {"jump_up", kWalkJumpUp},
                {"jump_headroom", kWalkJumpHeadroom},
                {"max_drop", kWalkMaxDrop}}},
              {"places", walk.places},
              {"storeys", walk.storeys},
              {"teams", teams},
              {"unreached",
               {{"walking", walk.unreached_walking},
                {"jumping", walk.unreached_jumping},
                {"island_count", walk.islands.count},
                {"islands", islands}}}};
}

json optional_place_json(const std::optional<MetaPlace>& place) {
  return place ? json::array({place->x, place->y, place->z}) : json(nullptr);
}

json walks_json(const SpawnWalks& walks) {
  // True when at least one spawn has a walk. With 8 spawns and 8 unreached, or with no spawns (0 <
  // 0), it is false and min, median and max become null, while unreached is still written.
  const bool any = walks.unreached < walks.spawns;
  return json{{"min", any ? json(walks.min) : json(nullptr)},
              {"median", any ? json(walks.median) : json(nullptr)},
              {"max", any ? json(walks.max) : json(nullptr)},
              {"unreached", walks.unreached}};
}

json ratio_json(const std::optional<double>& ratio) { return ratio ? json(*ratio) : json(nullptr); }

json balance_json(const CheckReport& report) {
  // Both must be present, though only the balance is read below: a report without metadata gives
  // null for the whole section.
  if (!report.balance || !report.metadata) return json(nullptr);
  const MapBalance& balance = *report.balance;
  json teams = json::array();
  for (const TeamBalance& team : balance.teams) {
    // A capture equal to kNoWalk becomes null, so that a script never takes the marker for a
    // distance.
    teams.push_back({{"name", team.name},
                     {"flag", optional_place_json(team.flag)},
                     {"base", optional_place_json(team.base)},
                     {"spawns", team.to_enemy_flag.spawns},
                     {"to_enemy_flag", walks_json(team.to_enemy_flag)},
                     {"to_own_flag", walks_json(team.to_own_flag)},
                     {"capture", team.capture == kNoWalk ? json(nullptr) : json(team.capture)}});
  }
  // The warnings and the winnable flag are not stored in the report; they are worked out here from
  // the balance.
  json warnings = json::array();
  for (const BalanceFinding& warning : balance_warnings(balance))
    warnings.push_back({{"kind", warning.kind}, {"message", warning.message}});
  return json{{"winnable", is_winnable(balance)},
              {"teams", teams},
              {"ratios",
               {{"to_enemy_flag", ratio_json(balance.attack_ratio)},
                {"to_own_flag", ratio_json(balance.defence_ratio)},
                {"capture", ratio_json(balance.capture_ratio)}}},
              {"warnings", warnings}};
}

}  // namespace

// map_name is stored byte for byte, and invalid UTF-8 matters only once the document is dumped.
// The largest part is null when part_count is 0, as there is then no part to describe.
json check_report_json(const CheckReport& report, const std::string& map_name) {
  const SolidParts& parts = report.parts;
  json floating = json::array();
  for (const SolidPart& part : parts.floating) floating.push_back(part_json(part));
  json areas = json::array();
  for (const AreaPlaces& area : report.start_areas) areas.push_back(area_json(area));
  return json{
      {"map", map_name},
      {"file_size", report.file_size},
      {"size_limit", kMapSizeLimit},
      {"voxels", {{"solid", report.solid_voxels}, {"surface", report.surface_voxels}}},
      {"columns",
       {{"max_spans", {{"count", report.max_spans}, {"at", {report.max_spans_at.x, report.max_spans_at.y}}}},
        {"empty", column_set_json(report.empty_columns)},
        {"without_bottom_voxel", column_set_json(report.bottomless_columns)}}},
      {"problems", findings_json(report.problems)},
      {"notes", findings_json(report.notes)},
      {"parts",
       {{"count", parts.part_count},
        {"largest", parts.part_count > 0 ? part_json(parts.largest) : json(nullptr)},
        {"floating_count", parts.floating_count},
        {"floating_voxels", parts.floating_voxels},
        {"floating", floating}}},
      {"start_areas", areas},
      {"walk", walk_json(report.walk)},
      {"balance", balance_json(report)},
  };
}

std::string check_json_text(const nlohmann::ordered_json& document) {
  // The replace handler keeps dump from throwing on a file name that is not UTF-8.
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace garagegen
