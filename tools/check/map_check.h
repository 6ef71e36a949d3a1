// The check of one map: what it holds, what could keep a loader from taking it, which
// parts float, and where players can stand in the start areas.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/map_analysis/balance.h"
#include "tools/map_analysis/map_metadata.h"
#include "tools/map_analysis/solid_parts.h"
#include "tools/map_analysis/standing_places.h"
#include "tools/map_analysis/walk_report.h"
#include "world/map_reader.h"
#include "world/map_writer.h"
#include "world/voxel_world.h"

namespace garagegen {

inline constexpr int kListedColumns = 5;          // places given for each kind of column
inline constexpr int kListedFloatingParts = 1000;  // floating parts kept, largest first

struct ColumnPlace {
  int x, y;
};

// A set of columns: how many, and the first few in file order (y outer, x inner).
struct ColumnSet {
  int64_t count = 0;
  std::vector<ColumnPlace> first;  // at most kListedColumns
};

// One problem or note: a code name for scripts and a line for people.
struct CheckFinding {
  std::string kind;
  std::string message;
};

struct CheckReport {
  int64_t file_size = 0;       // bytes
  int64_t solid_voxels = 0;
  int64_t surface_voxels = 0;  // solid voxels with an air face neighbour (is_surface_voxel)
  int max_spans = 0;           // the most spans in one column of the file
  ColumnPlace max_spans_at{};  // the first column (file order) with that many
  ColumnSet empty_columns;     // columns with nothing solid
  ColumnSet bottomless_columns;  // columns with something solid but air at z = 0
  SolidParts parts;
  std::vector<AreaPlaces> start_areas;
  WalkReport walk;                     // where each team can walk from its start area
  std::optional<MapMetadata> metadata;  // what the metadata file holds; none unless two start areas
  std::optional<MapBalance> balance;    // the balance of its flags and bases, without routes
  std::vector<CheckFinding> problems;  // what a demanding loader refuses or mishandles
  std::vector<CheckFinding> notes;     // what loads everywhere but may surprise
};

// Walks the columns of a VXL file and gives the largest number of spans in one column and
// the first column (file order) that has it. Returns false when the bytes end inside a
// column or hold more or fewer than 512 x 512 columns.
bool count_column_spans(std::span<const uint8_t> bytes, int* max_spans, ColumnPlace* at);

// Fills problems and notes from the counts of report, replacing any it held.
void judge_check_report(CheckReport& report);

// Checks the map whose file is bytes and whose decoded world (drawing order, as read_map
// gives it) is world, for the given start areas. Returns nothing, with *reason set, when
// the bytes are not a whole map, or with *no_memory set (when given) when the working
// memory cannot be had. The metadata is chosen from the walk analysis' own place sets.
std::optional<CheckReport> make_check_report(const VoxelWorld& world, std::span<const uint8_t> bytes,
                                             const std::vector<StartArea>& areas, std::string* reason,
                                             bool* no_memory = nullptr);

// The same for a map whose file was read in pieces: facts (as read_map_in_pieces gives
// them) stand for the bytes.
std::optional<CheckReport> make_check_report(const VoxelWorld& world, const MapFileFacts& facts,
                                             const std::vector<StartArea>& areas, bool* no_memory = nullptr);

}  // namespace garagegen
