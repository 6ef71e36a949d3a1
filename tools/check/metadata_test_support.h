// For the tests: runs a written metadata file in python3 through metadata_test_harness.py
// and reads back what its functions returned.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/program_run.h"
#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/walk_analysis.h"
#include "world/map_reader.h"
#include "world/start_areas.h"
#include "world/voxel_world.h"

namespace garagegen {

// A place as the file gives it: z counts down from the top (0).
struct FileTriple {
  int x, y, z;
};

struct HarnessCall {
  std::string team;    // the team id passed, as text
  std::string entity;  // the entity id passed (get_entity_location only)
  std::optional<FileTriple> place;  // none: None returned
};

struct HarnessResult {
  ProgramRun run;  // python3's status and output
  bool ascii = false;
  std::string modules;                        // the modules imported, space separated
  std::map<std::string, std::string> strings;  // name -> ascii() of the value, or "MISSING"
  std::vector<HarnessCall> spawns;
  std::vector<HarnessCall> entities;
};

inline std::optional<FileTriple> read_triple(std::istringstream& words) {
  std::string first;
  words >> first;
  if (first == "None" || first.empty()) return std::nullopt;
  FileTriple t{0, 0, 0};
  std::istringstream(first) >> t.x;
  words >> t.y >> t.z;
  return t;
}

// Runs the harness on the file at meta_path with calls calls per team.
inline HarnessResult run_metadata_harness(const std::string& meta_path, int calls) {
  HarnessResult result;
  result.run = run_program(".", "python3 '" GARAGEGEN_SOURCE_DIR "/tools/check/metadata_test_harness.py' '" +
                                    meta_path + "' " + std::to_string(calls));
  std::istringstream lines(result.run.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "ascii") {
      std::string answer;
      words >> answer;
      result.ascii = answer == "yes";
    } else if (kind == "modules") {
      std::getline(words >> std::ws, result.modules);
    } else if (kind == "string") {
      std::string key, value;
      words >> key;
      std::getline(words >> std::ws, value);
      result.strings[key] = value;
    } else if (kind == "spawn") {
      HarnessCall call;
      words >> call.team;
      call.place = read_triple(words);
      result.spawns.push_back(call);
    } else if (kind == "entity") {
      HarnessCall call;
      words >> call.team >> call.entity;
      call.place = read_triple(words);
      result.entities.push_back(call);
    }
  }
  return result;
}

// What the map at map_path offers each team, worked out from the map read back: its
// candidates (places of its start area that the other team reaches walking and that lead
// walking into the other team's start area) and its storeys: the map's storeys (1% of the
// places both teams reach walking) that hold one of them.
struct TeamTruth {
  PlaceSet candidates;
  std::set<int> storeys;  // drawing heights
  bool has(const FileTriple& t) const {
    if (t.x < 0 || t.x >= kWorldX || t.y < 0 || t.y >= kWorldY || t.z < 0 || t.z >= kWorldZ) return false;
    return (candidates.words[static_cast<size_t>(column_mask_index(t.x, t.y))] >> (kWorldZ - 1 - t.z)) & 1;
  }
};

inline std::array<TeamTruth, 2> team_truths(const std::string& map_path) {
  std::array<TeamTruth, 2> truths;
  VoxelWorld world = make_voxel_world();
  EXPECT_TRUE(world_allocated(world));
  ReadProblem problem;
  EXPECT_TRUE(read_map_file(map_path, world, &problem)) << problem.reason;
  const ColumnMasks masks = make_column_masks(world);
  const std::span<const uint64_t> solid(masks.bits.get(), kColumnCount);
  const PlaceSet places = find_places(solid);
  const std::vector<StartArea> areas = default_start_areas();
  PlaceSet start[2], reach[2], to_start[2];
  for (int i = 0; i < 2; ++i) {
    start[i] = places_in_area(places, areas[static_cast<size_t>(i)]);
    reach[i] = reach_from(solid, start[i], false);
    to_start[i] = reaching_to(solid, start[i], false);
  }
  // The map's storeys: the heights holding 1% of the places that both teams reach walking.
  const std::array<int64_t, kWorldZ> both_by_height = count_places_by_height(places_in_both(reach[0], reach[1]));
  int64_t both = 0;
  for (int64_t n : both_by_height) both += n;
  for (int i = 0; i < 2; ++i) {
    TeamTruth& truth = truths[static_cast<size_t>(i)];
    truth.candidates = places_in_both(places_in_both(start[i], reach[1 - i]), to_start[1 - i]);
    const std::array<int64_t, kWorldZ> by_height = count_places_by_height(truth.candidates);
    for (int z = 0; z < kWorldZ; ++z) {
      const size_t at = static_cast<size_t>(z);
      if (both_by_height[at] > 0 && 100 * both_by_height[at] >= both && by_height[at] > 0) truth.storeys.insert(z);
    }
  }
  return truths;
}

// Checks every call that the harness made against the map at map_path: spawns are
// candidates of the asking team on its storeys, at most 1,024 of them, every storey among
// them; each entity a candidate of its team on its storeys, the same for every call, flag
// and base at least 16 apart; None for other teams and ids, and for a team without
// candidates. calls: the calls per team that the harness made. REQUIRES: a map where each
// team with candidates has one 16 or more from its flag (so that it has a base).
inline void expect_metadata_answers_from_the_map(const std::string& map_path, const HarnessResult& result, int calls) {
  const std::array<TeamTruth, 2> truths = team_truths(map_path);
  ASSERT_EQ(result.run.status, 0) << result.run.err << " (python3 is needed: make test installs it)";
  EXPECT_TRUE(result.ascii);
  EXPECT_EQ(result.modules, "random");
  std::set<std::tuple<int, int, int>> drawn[2];
  int answered[2] = {0, 0};
  for (const HarnessCall& call : result.spawns) {
    const int team = call.team == "0" ? 0 : call.team == "1" ? 1 : -1;
    if (team < 0 || truths[static_cast<size_t>(team)].storeys.empty()) {
      EXPECT_FALSE(call.place) << "a spawn for team " << call.team;
      continue;
    }
    ASSERT_TRUE(call.place) << "no spawn for team " << call.team;
    const FileTriple& t = *call.place;
    EXPECT_TRUE(truths[static_cast<size_t>(team)].has(t)) << t.x << " " << t.y << " " << t.z << " for team " << team;
    EXPECT_EQ(truths[static_cast<size_t>(team)].storeys.count(kWorldZ - 1 - t.z), 1u) << t.z;
    drawn[team].insert({t.x, t.y, t.z});
    ++answered[team];
  }
  for (int team = 0; team < 2; ++team) {
    const TeamTruth& truth = truths[static_cast<size_t>(team)];
    if (truth.storeys.empty()) continue;
    EXPECT_EQ(answered[team], calls) << team;
    EXPECT_LE(drawn[team].size(), 1024u) << team;
    std::set<int> heights;
    for (const auto& [x, y, z] : drawn[team]) heights.insert(kWorldZ - 1 - z);
    EXPECT_EQ(heights, truth.storeys) << "team " << team << " spawns on every storey";
  }
  std::map<std::string, std::set<std::tuple<int, int, int>>> entity_answers;
  for (const HarnessCall& call : result.entities) {
    const bool known = call.entity == "0" || call.entity == "1" || call.entity == "2" || call.entity == "3";
    const int owner = known ? (call.entity[0] - '0') % 2 : -1;
    if (!known || truths[static_cast<size_t>(owner)].storeys.empty()) {
      EXPECT_FALSE(call.place) << "entity " << call.entity;
      continue;
    }
    ASSERT_TRUE(call.place) << "entity " << call.entity;
    const FileTriple& t = *call.place;
    EXPECT_TRUE(truths[static_cast<size_t>(owner)].has(t)) << "entity " << call.entity;
    EXPECT_EQ(truths[static_cast<size_t>(owner)].storeys.count(kWorldZ - 1 - t.z), 1u) << "entity " << call.entity;
    entity_answers[call.entity].insert({t.x, t.y, t.z});
  }
  for (const auto& [entity, answers] : entity_answers) EXPECT_EQ(answers.size(), 1u) << "entity " << entity;
  for (const char* flag : {"0", "1"}) {
    const std::string base(1, static_cast<char>(flag[0] + 2));
    if (!entity_answers.count(flag) || !entity_answers.count(base)) continue;
    const auto [fx, fy, fz] = *entity_answers[flag].begin();
    const auto [bx, by, bz] = *entity_answers[base].begin();
    EXPECT_GE((fx - bx) * (fx - bx) + (fy - by) * (fy - by), 256) << "flag " << flag << " and its base";
  }
}

}  // namespace garagegen
