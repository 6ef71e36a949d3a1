/*
 * Turns one decoded map and its file's bytes, or facts already gathered from them, into a report
 * of counts, column lists, solid parts, walking reach and metadata. The bytes are walked only for
 * the span maximum and to prove the file whole. Everything else comes from one set of column masks
 * built from the world, which the later analyses share. Judging runs last, because it derives the
 * problems and notes purely from what the report already holds.
 */
#include "tools/check/map_check.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "support/number_format.h"
#include "tools/map_analysis/column_masks.h"
#include "world/map_spans.h"

namespace garagegen {

bool count_column_spans(std::span<const uint8_t> bytes, int* max_spans, ColumnPlace* at) {
  size_t offset = 0;
  int most = 0;
  ColumnPlace most_at{0, 0};
  for (int y = 0; y < kWorldY; ++y) {
    for (int x = 0; x < kWorldX; ++x) {
      const int spans = skip_column(bytes, &offset);
      if (spans == 0) return false;
      // Strictly greater keeps the first column in file order on a tie: with 3 spans at (7, 3), a
      // later column of 3 leaves the place alone.
      if (spans > most) {
        most = spans;
        most_at = ColumnPlace{x, y};
      }
    }
  }
  // Bytes left over after the last column also fail the file. The outputs are written only past
  // this point, so a failed call leaves the caller's values untouched.
  if (offset != bytes.size()) return false;
  *max_spans = most;
  *at = most_at;
  return true;
}

namespace {

std::string column_list(const ColumnSet& set) {
  std::string text;
  for (const ColumnPlace& place : set.first) {
    text += text.empty() ? "" : " ";
    char pair[32];
    std::snprintf(pair, sizeof pair, "(%d, %d)", place.x, place.y);
    text += pair;
  }
  // The list is capped but the count is not: a count of 7 with five places listed ends in " ...".
  if (set.count > static_cast<int64_t>(set.first.size())) text += " ...";
  return text;
}

// The solid parts' totals, found on a thread beside the walk reaches.
struct PartsJob {
  const ColumnMasks* masks;
  SolidPartTotals totals;
  bool ran;   // total_parts has run
  bool done;  // and had its memory
};

// Takes an untyped context so that it can be passed as side work; the context must point to a
// PartsJob that outlives the call.
void total_parts(void* context) {
  PartsJob& job = *static_cast<PartsJob*>(context);
  job.done = total_solid_parts(*job.masks, job.totals);
  job.ran = true;
}

// "1 empty column", "2 empty columns".
std::string columns_text(int64_t count, const char* kind) { return counted(count, std::string(kind) + "column"); }

}  // namespace

void judge_check_report(CheckReport& report) {
  report.problems.clear();
  report.notes.clear();
  // A file of exactly 10,485,760 bytes passes; one byte more is a problem.
  if (report.file_size > kMapSizeLimit) {
    report.problems.push_back(CheckFinding{
        "file_too_large", "the file is " + counted(report.file_size, "byte") + ", over 10 MiB (" +
                              counted(kMapSizeLimit, "byte") +
                              "): one widely used server's re-save buffer cannot hold it"});
  }
  const std::vector<WalkTeam>& teams = report.walk.teams;
  // Each ordered pair is judged by itself, since A may reach B while B cannot reach A; two teams
  // can give two problems.
  for (size_t i = 0; i < teams.size(); ++i) {
    for (size_t other = 0; other < teams.size(); ++other) {
      if (other == i || teams[i].reaches_walking[other]) continue;
      report.problems.push_back(CheckFinding{"start_area_unreachable", teams[i].name + " cannot reach " +
                                                                           teams[other].name +
                                                                           "'s start area walking"});
    }
  }
  if (report.balance) {
    for (BalanceFinding& problem : balance_problems(*report.balance))
      report.problems.push_back(CheckFinding{std::move(problem.kind), std::move(problem.message)});
  }
  if (report.empty_columns.count > 0) {
    report.notes.push_back(CheckFinding{"empty_columns", columns_text(report.empty_columns.count, "empty ") +
                                                             " (nothing solid): " + column_list(report.empty_columns)});
  }
  if (report.bottomless_columns.count > 0) {
    report.notes.push_back(CheckFinding{"columns_without_bottom_voxel",
                                        columns_text(report.bottomless_columns.count, "") +
                                            " with air at the bottom (z = 0): " +
                                            column_list(report.bottomless_columns)});
  }
}

std::optional<CheckReport> make_check_report(const VoxelWorld& world, std::span<const uint8_t> bytes,
                                             const std::vector<StartArea>& areas, std::string* reason,
                                             bool* no_memory) {
  MapFileFacts facts;
  facts.file_bytes = static_cast<int64_t>(bytes.size());
  ColumnPlace at{0, 0};
  if (!count_column_spans(bytes, &facts.max_spans, &at)) {
    if (reason) *reason = "the file does not hold 512 x 512 whole columns";
    return std::nullopt;
  }
  facts.max_spans_x = at.x;
  facts.max_spans_y = at.y;
  return make_check_report(world, facts, areas, no_memory);
}

std::optional<CheckReport> make_check_report(const VoxelWorld& world, const MapFileFacts& facts,
                                             const std::vector<StartArea>& areas, bool* no_memory) {
  CheckReport report;
  report.file_size = facts.file_bytes;
  report.max_spans = facts.max_spans;
  report.max_spans_at = ColumnPlace{facts.max_spans_x, facts.max_spans_y};
  ColumnMasks masks = make_column_masks(world);
  if (!masks.bits) {
    // The flag is only ever set, not cleared, so the caller must start it at false.
    if (no_memory) *no_memory = true;
    return std::nullopt;
  }

  // The counts in the words' own order, x outer; the columns listed come in file order, y
  // outer, which reads the words 4 KiB apart, so only as far as the lists need.
  for (int x = 0; x < kWorldX; ++x) {
    for (int y = 0; y < kWorldY; ++y) {
      uint64_t column = masks.bits[column_mask_index(x, y)];
      report.solid_voxels += std::popcount(column);
      report.surface_voxels += std::popcount(surface_bits(masks, x, y));
      // The two kinds are disjoint: bit 0 is z = 0, and a column with no bits at all counts as
      // empty, not as bottomless.
      if (column == 0) ++report.empty_columns.count;
      else if ((column & 1) == 0) ++report.bottomless_columns.count;
    }
  }
  // A list is complete at the smaller of its count and the cap: 2 places for a count of 2, 5 for a
  // count of 7. A count of 0 is complete at once, so a map with neither kind skips the second
  // walk. This needs the final counts from the loop above.
  const auto listed = [](const ColumnSet& set) {
    return static_cast<int64_t>(set.first.size()) == std::min<int64_t>(set.count, kListedColumns);
  };
  for (int y = 0; y < kWorldY && !(listed(report.empty_columns) && listed(report.bottomless_columns)); ++y) {
    for (int x = 0; x < kWorldX; ++x) {
      uint64_t column = masks.bits[column_mask_index(x, y)];
      // A column with a solid bottom also selects the bottomless set here; the test below keeps it
      // from being added.
      ColumnSet& set = column == 0 ? report.empty_columns : report.bottomless_columns;
      if ((column == 0 || (column & 1) == 0) && !listed(set)) set.first.push_back(ColumnPlace{x, y});
    }
  }

  for (const StartArea& area : areas) report.start_areas.push_back(find_standing_places(masks, area));
  // This view borrows the mask words, so masks must stay alive through the metadata choice below.
  std::span<const uint64_t> solid(masks.bits.get(), kColumnCount);
  // The walks into the start areas that the metadata's choice needs are searched with the
  // reaches, and the solid parts, which need only the masks, are totalled beside them: all
  // at the same time.
  PartsJob parts{&masks, {}, false, false};
  const SideWork side{total_parts, &parts};
  std::optional<WalkSets> sets = find_walk_sets(solid, areas, true, true, &side);
  // If the side work was not run, the parts are totalled here on the calling thread, so done is
  // meaningful in the check below.
  if (!parts.ran) parts.done = total_solid_parts(masks, parts.totals);
  std::optional<WalkReport> walk = sets ? make_walk_report(*sets, areas, kListedIslands) : std::nullopt;
  // A missing walk covers failed sets too, so sets can be dereferenced after this check.
  if (!walk || !parts.done) {
    if (no_memory) *no_memory = true;
    return std::nullopt;
  }
  report.parts = list_solid_parts(parts.totals, kListedFloatingParts);
  report.walk = std::move(*walk);
  MapBalance balance;
  report.metadata = choose_map_metadata(solid, areas, &*sets, &balance);
  // Without chosen metadata the balance stays unset, and the judging then adds no balance
  // problems.
  if (report.metadata) report.balance = std::move(balance);
  judge_check_report(report);
  return report;
}

}  // namespace garagegen
