#include "tools/map_analysis/solid_parts.h"

#include <algorithm>
#include <bit>
#include <new>

#include "support/parallel_ranges.h"

namespace garagegen {

namespace {

// The solid runs of all columns, in column order and within a column from the ground up.
struct ColumnRuns {
  std::unique_ptr<int32_t[]> first;  // kColumnCount + 1 entries: runs of column c are first[c]..first[c+1]-1
  std::unique_ptr<uint8_t[]> z0;     // lowest voxel of each run
  std::unique_ptr<uint8_t[]> z1;     // highest voxel of each run
  int32_t count = 0;
};

int runs_in(uint64_t column) { return std::popcount(column & ~(column << 1)); }

bool collect_runs(const ColumnMasks& masks, ColumnRuns& runs) {
  runs.first.reset(new (std::nothrow) int32_t[kColumnCount + 1]);
  if (!runs.first) return false;
  // At most 32 runs per column, so the total stays below 2^23 and fits an int32.
  int32_t total = 0;
  for (int c = 0; c < kColumnCount; ++c) {
    runs.first[c] = total;
    total += runs_in(masks.bits[c]);
  }
  runs.first[kColumnCount] = total;
  runs.count = total;
  runs.z0.reset(new (std::nothrow) uint8_t[total + 1]);
  runs.z1.reset(new (std::nothrow) uint8_t[total + 1]);
  if (!runs.z0 || !runs.z1) return false;
  int32_t r = 0;
  for (int c = 0; c < kColumnCount; ++c) {
    uint64_t column = masks.bits[c];
    while (column != 0) {
      int low = std::countr_zero(column);
      int length = std::countr_one(column >> low);
      runs.z0[r] = static_cast<uint8_t>(low);
      runs.z1[r] = static_cast<uint8_t>(low + length - 1);
      ++r;
      column &= length + low >= 64 ? 0 : ~uint64_t{0} << (low + length);
    }
  }
  return true;
}

// Path halving keeps every parent at or below its child's index, which the relabelling
// pass in find_solid_parts relies on.
int32_t find_root(int32_t* parent, int32_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

void join(int32_t* parent, int32_t a, int32_t b) {
  a = find_root(parent, a);
  b = find_root(parent, b);
  if (a < b) parent[b] = a;
  else if (b < a) parent[a] = b;
}

// Joins every run of column a with each run of column b that shares a z with it.
void join_columns(const ColumnRuns& runs, int32_t* parent, int a, int b) {
  int32_t i = runs.first[a], i_end = runs.first[a + 1];
  int32_t j = runs.first[b], j_end = runs.first[b + 1];
  while (i < i_end && j < j_end) {
    if (runs.z0[i] <= runs.z1[j] && runs.z0[j] <= runs.z1[i]) join(parent, i, j);
    if (runs.z1[i] < runs.z1[j]) ++i;
    else ++j;
  }
}

// The joins of one range of x on a thread: the columns of one range hold their own runs,
// and every root is the lowest run of its set, so the ranges change disjoint parents. The
// joins across a range's last x wait for the seams.
struct JoinRun {
  const ColumnRuns* runs;
  int32_t* parent;
  bool* seam_after;  // per x: the joins to x + 1 were left for after the ranges
};

void join_rows(void* context, int begin, int end) {
  const JoinRun& run = *static_cast<const JoinRun*>(context);
  for (int x = begin; x < end; ++x) {
    for (int y = 0; y < kWorldY; ++y) {
      int c = column_mask_index(x, y);
      if (run.runs->first[c] == run.runs->first[c + 1]) continue;
      if (y + 1 < kWorldY) join_columns(*run.runs, run.parent, c, c + 1);
      if (x + 1 < end) join_columns(*run.runs, run.parent, c, c + kWorldY);
    }
  }
  run.seam_after[end - 1] = end < kWorldX;
}

}  // namespace

bool total_solid_parts(const ColumnMasks& masks, SolidPartTotals& totals) {
  totals = SolidPartTotals{};
  ColumnRuns runs;
  if (!collect_runs(masks, runs)) return false;
  std::unique_ptr<int32_t[]> parent(new (std::nothrow) int32_t[runs.count + 1]);
  if (!parent) return false;
  for (int32_t i = 0; i < runs.count; ++i) parent[i] = i;

  // Runs of one column never touch (a gap lies between them); only the neighbours at
  // x + 1 and y + 1 need joining, which covers every shared face once. The ranges of x
  // are joined at the same time, then the seams between them; the sets, and so the part
  // numbers below, are the same in any order of joins.
  bool seam_after[kWorldX] = {};
  JoinRun join{&runs, parent.get(), seam_after};
  run_in_ranges(kWorldX, join_rows, &join);
  for (int x = 0; x + 1 < kWorldX; ++x) {
    if (!seam_after[x]) continue;
    for (int y = 0; y < kWorldY; ++y) {
      int c = column_mask_index(x, y);
      if (runs.first[c] != runs.first[c + 1]) join_columns(runs, parent.get(), c, c + kWorldY);
    }
  }

  // In ascending order every parent is already a root (parents never point upward), so
  // one pass turns each entry into its root, and a second into a part number.
  int32_t part_count = 0;
  for (int32_t i = 0; i < runs.count; ++i) parent[i] = parent[parent[i]];
  for (int32_t i = 0; i < runs.count; ++i) parent[i] = parent[i] == i ? part_count++ : parent[parent[i]];

  std::unique_ptr<PartTotals[]> parts(new (std::nothrow) PartTotals[part_count + 1]);
  if (!parts) return false;
  for (int32_t p = 0; p < part_count; ++p) parts[p] = PartTotals{0, 512, 512, 64, -1, -1, -1};
  for (int x = 0; x < kWorldX; ++x) {
    for (int y = 0; y < kWorldY; ++y) {
      int c = column_mask_index(x, y);
      for (int32_t r = runs.first[c]; r < runs.first[c + 1]; ++r) {
        PartTotals& part = parts[parent[r]];
        part.voxels += runs.z1[r] - runs.z0[r] + 1;
        part.x0 = std::min<int16_t>(part.x0, x);
        part.x1 = std::max<int16_t>(part.x1, x);
        part.y0 = std::min<int16_t>(part.y0, y);
        part.y1 = std::max<int16_t>(part.y1, y);
        part.z0 = std::min<int16_t>(part.z0, runs.z0[r]);
        part.z1 = std::max<int16_t>(part.z1, runs.z1[r]);
      }
    }
  }

  totals.parts = std::move(parts);
  totals.part_count = part_count;
  return true;
}

SolidParts list_solid_parts(const SolidPartTotals& totals, int max_listed) {
  const PartTotals* parts = totals.parts.get();
  const int32_t part_count = totals.part_count;
  auto to_part = [&](int32_t p) {
    const PartTotals& t = parts[p];
    return SolidPart{t.voxels, VoxelBox{t.x0, t.y0, t.z0, t.x1, t.y1, t.z1}, t.z0 == 0};
  };
  // Part numbers follow the order of each part's first run, so the smaller number wins ties.
  auto larger = [&](int32_t a, int32_t b) {
    return parts[a].voxels != parts[b].voxels ? parts[a].voxels > parts[b].voxels : a < b;
  };

  SolidParts result;
  result.part_count = part_count;
  int32_t largest = -1;
  std::vector<int32_t> floating;
  for (int32_t p = 0; p < part_count; ++p) {
    if (largest < 0 || larger(p, largest)) largest = p;
    if (parts[p].z0 != 0) {
      ++result.floating_count;
      result.floating_voxels += parts[p].voxels;
      floating.push_back(p);
    }
  }
  if (largest >= 0) result.largest = to_part(largest);
  size_t listed = std::min(floating.size(), static_cast<size_t>(std::max(max_listed, 0)));
  std::partial_sort(floating.begin(), floating.begin() + listed, floating.end(), larger);
  for (size_t k = 0; k < listed; ++k) result.floating.push_back(to_part(floating[k]));
  return result;
}

std::optional<SolidParts> find_solid_parts(const ColumnMasks& masks, int max_listed) {
  SolidPartTotals totals;
  if (!total_solid_parts(masks, totals)) return std::nullopt;
  return list_solid_parts(totals, max_listed);
}

}  // namespace garagegen
