// Every varied design is a garage that plays: for each seed the run holds together, is
// the same every time, keeps every column's bottom voxel, fits the servers' 10 MiB, lets
// both teams walk to each other and onto every deck, and parks every sample vehicle in
// every bay. The optimised build proves seeds 1 to 200 in shards of ten; the sanitizer
// build, about twenty times slower, proves seeds 1 to 20 in shards of one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "driver/generation.h"
#include "driver/options.h"
#include "garage/garage_builder.h"
#include "garage/garage_design.h"
#include "garage/garage_dimensions.h"
#include "garage/varied_plan.h"
#include "tools/check/map_check.h"
#include "tools/map_analysis/balance.h"
#include "tools/map_analysis/column_masks.h"
#include "tools/map_analysis/map_metadata.h"
#include "tools/map_analysis/solid_parts.h"
#include "tools/map_analysis/walk_analysis.h"
#include "vehicles/placement.h"
#include "world/map_reader.h"
#include "world/map_writer.h"
#include "world/start_areas.h"

namespace garagegen {
namespace {

constexpr int kShards = 20;

struct SeedRange {
  int first, last;
};

// Seeds 1 to 200, or 1 to 20 under the sanitizers; GARAGEGEN_PROOF_SEEDS=FIRST-LAST
// proves another range (scripts/prove_designs.sh runs 1-2000 that way).
SeedRange proof_seeds() {
#if defined(__SANITIZE_ADDRESS__)
  SeedRange range{1, 20};
#else
  SeedRange range{1, 200};
#endif
  if (const char* text = std::getenv("GARAGEGEN_PROOF_SEEDS")) {
    int first = 0, last = 0;
    if (std::sscanf(text, "%d-%d", &first, &last) == 2 && first <= last) range = {first, last};
  }
  return range;
}

// The seeds of shard i: the range cut into kShards runs of nearly equal length.
SeedRange shard_seeds(int i) {
  const SeedRange all = proof_seeds();
  const int64_t count = int64_t{all.last} - all.first + 1;
  const int first = static_cast<int>(all.first + count * i / kShards);
  const int end = static_cast<int>(all.first + count * (i + 1) / kShards);
  return {first, end - 1};
}

const std::string kVehicleDir = GARAGEGEN_SOURCE_DIR "/pg_cars/1337101_rot90";

struct Walk {
  std::vector<int> storeys;
  bool blue_reaches_green = false, green_reaches_blue = false;
  std::set<int> storeys_in_start_areas[2];  // storeys holding places of blue's, green's area
};

Walk walk(const VoxelWorld& world) {
  Walk result;
  const ColumnMasks masks = make_column_masks(world);
  const std::span<const uint64_t> solid(masks.bits.get(), kColumnCount);
  const PlaceSet places = find_places(solid);
  const std::vector<StartArea> areas = default_start_areas();
  const PlaceSet blue_start = places_in_area(places, areas[0]), green_start = places_in_area(places, areas[1]);
  const PlaceSet blue = reach_from(solid, blue_start, false), green = reach_from(solid, green_start, false);
  result.storeys = find_storeys(places_in_both(blue, green));
  result.blue_reaches_green = count_places(places_in_both(blue, green_start)) > 0;
  result.green_reaches_blue = count_places(places_in_both(green, blue_start)) > 0;
  for (int team = 0; team < 2; ++team) {
    const std::array<int64_t, kWorldZ> by_height = count_places_by_height(team == 0 ? blue_start : green_start);
    for (int z : result.storeys) {
      if (by_height[z] > 0) result.storeys_in_start_areas[team].insert(z);
    }
  }
  return result;
}

bool worlds_equal(const VoxelWorld& a, const VoxelWorld& b) {
  if (!std::ranges::equal(solid_columns(a), solid_columns(b))) return false;
  for (int x = 0; x < kWorldX; ++x)
    for (int y = 0; y < kWorldY; ++y)
      for (int z = 0; z < kWorldZ; ++z)
        if (voxel_color(a, x, y, z) != voxel_color(b, x, y, z)) return false;
  return true;
}

bool in_box(const BlockedBox& b, int x, int y, int z) {
  return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1 && z >= b.z0 && z <= b.z1;
}

// A whole run of the seed's design with the sample vehicles, as garagegen -l varied makes
// it; scale, when given, is the -r option's text.
void generate(VoxelWorld& world, GarageLists& lists, int seed, const GarageDesign& design,
              const char* scale = nullptr) {
  OptionTable options;
  options.entries[static_cast<unsigned char>('v')] = kVehicleDir;
  if (scale) options.entries[static_cast<unsigned char>('r')] = scale;
  RandomState random;
  random_seed(random, seed);
  FILE* quiet = std::fopen("/dev/null", "w");
  ASSERT_NE(quiet, nullptr);
  run_generation(world, lists, random, options, 0, quiet, quiet, {}, design);
  std::fclose(quiet);
}

// Measured when this test was written: 205 of the classic garage's 828 bays lie so
// close to one of its 81 columns that some sample vehicle, one way round or the other,
// would overlap the column's blocked box (placement skips it there). Every other item of
// the list holds for the classic garage.
constexpr int kClassicBaysNotHoldingEveryVehicle = 205;

// The lowest solid voxel of column (x, y) above the floor that a vehicle standing from
// z upward meets: the solid voxels from z up (a ramp rising under the vehicle) are
// passed, then the first solid voxel after air. kWorldZ when there is none.
int ceiling_above(const VoxelWorld& world, int x, int y, int z) {
  while (z < kWorldZ && is_solid(world, x, y, z)) ++z;
  while (z < kWorldZ && !is_solid(world, x, y, z)) ++z;
  return z;
}

// Whether column (x, y) lies on the ring of a classic column's spiral stair.
bool on_classic_stair(int x, int y) {
  const GarageDimensions& d = kClassicDimensions;
  for (int p = 0; p < d.column_count; ++p) {
    for (int q = 0; q < d.column_count; ++q) {
      const int X = d.column_x[p], Y = d.column_y[q];
      if (x >= X - 6 && x <= X + 5 && y >= Y - 6 && y <= Y + 5) return true;
    }
  }
  return false;
}

// The most that one team's figure of the balance may exceed the other's, as a ratio.
constexpr double kFairRatio = 1.10;

// The balance of meta on the map solid: every spawn walks to the enemy flag and each team
// carries it home, and, when limited, each ratio is at most kFairRatio. Prints the figures
// when not limited, or when GARAGEGEN_PROOF_REPORT is set (scripts/prove_designs.sh sums
// them up).
void expect_fair(std::span<const uint64_t> solid, const MapMetadata& meta, int seed, bool limited = true) {
  const std::optional<MapBalance> balance = find_map_balance(solid, meta, false);
  ASSERT_TRUE(balance);
  EXPECT_TRUE(is_winnable(*balance));
  const std::pair<const char*, std::optional<double>> ratios[] = {
      {"attack", balance->attack_ratio}, {"defence", balance->defence_ratio}, {"capture", balance->capture_ratio}};
  for (const auto& [name, ratio] : ratios) {
    ASSERT_TRUE(ratio) << name;
    if (limited) {
      EXPECT_LE(*ratio, kFairRatio) << name << " ratio";
    }
  }
  if (!limited || std::getenv("GARAGEGEN_PROOF_REPORT")) {
    const TeamBalance &blue = balance->teams[0], &green = balance->teams[1];
    std::printf("balance of seed %d: attack %d / %d, defence %d / %d, capture %d / %d; ratios %.3f %.3f %.3f\n",
                seed, blue.to_enemy_flag.median, green.to_enemy_flag.median, blue.to_own_flag.median,
                green.to_own_flag.median, blue.capture, green.capture, *balance->attack_ratio,
                *balance->defence_ratio, *balance->capture_ratio);
  }
}

// The check of the map bytes, read back as vxlcheck reads them, finds no problem and no
// floating part: what --strict demands.
void expect_strict_pass(std::span<const uint8_t> bytes) {
  VoxelWorld world = make_voxel_world();
  ASSERT_TRUE(world_allocated(world));
  std::string reason;
  ASSERT_TRUE(read_map(bytes, world, &reason)) << reason;
  const std::optional<CheckReport> report = make_check_report(world, bytes, default_start_areas(), &reason);
  ASSERT_TRUE(report) << reason;
  for (const CheckFinding& problem : report->problems) ADD_FAILURE() << problem.kind << ": " << problem.message;
  EXPECT_EQ(report->parts.floating_count, 0);
}

// Proves the garage of seed and design. The classic garage is held to the same list but
// for what its drawing leaves as it is: air under its ground-deck rails, its top deck's
// headroom (53 + 10 passes the voxels that vehicles fill), and its stairs, which are no
// blocked boxes; its ramp bays slope, so a vehicle there sinks into the ramp and only
// its top is held to stay below the ramp above.
void prove_garage(int seed, const GarageDesign& design) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  const bool classic = design == kClassicDesign;
  const VariedPlan plan = classic ? VariedPlan{} : plan_varied_garage(design);

  // The garage without vehicles (-n 0): the same stream, the garage alone.
  VoxelWorld bare = make_voxel_world();
  ASSERT_TRUE(world_allocated(bare));
  GarageLists garage;
  FloorShadeField field;
  RandomState random;
  random_seed(random, seed);
  build_garage(bare, garage, field, random, design);

  VoxelWorld full = make_voxel_world();
  ASSERT_TRUE(world_allocated(full));
  GarageLists used;
  generate(full, used, seed, design);
  {
    VoxelWorld again = make_voxel_world();
    ASSERT_TRUE(world_allocated(again));
    GarageLists lists;
    generate(again, lists, seed, design);
    EXPECT_TRUE(worlds_equal(full, again)) << "a second run differs";
  }

  // At least 300 bays, each holding every sample vehicle either way round, below
  // anything above it and clear of every blocked box.
  const std::vector<ParkingSpace>& bays = garage.parking_spaces;
  EXPECT_GE(bays.size(), 300u);
  GeneratorSettings settings;
  settings.vehicle_dir = kVehicleDir;
  FILE* quiet = std::fopen("/dev/null", "w");
  ASSERT_NE(quiet, nullptr);
  const VehicleLibrary library = load_vehicle_library(settings, quiet);
  std::fclose(quiet);
  ASSERT_EQ(library.models.size(), 12u);
  int failures = 0, failing_bays = 0;
  for (const ParkingSpace& bay : bays) {
    const int failures_before = failures;
    for (size_t m = 0; m < library.models.size(); ++m) {
      for (int flip : {0, 2}) {
        const VehicleModel& model = library.models[m];
        const FootprintBox box =
            vehicle_footprint(model, bay.x, bay.y, bay.z + 1, bay.facing + flip + library.rotations[m]);
        bool fits = find_blocking_box(garage.blocked_boxes, box) < 0;
        if (classic) {
          for (int x = box.x0; fits && x <= box.x1 && box.z1 < kWorldZ - 1; ++x) {
            for (int y = box.y0; fits && y <= box.y1; ++y) {
              fits = on_classic_stair(x, y) || ceiling_above(bare, x, y, box.z0) > box.z1;
            }
          }
        } else {
          fits = fits && box.z1 <= 62;
          for (int x = box.x0; fits && x <= box.x1; ++x) {
            for (int y = box.y0; fits && y <= box.y1; ++y) {
              fits = x >= 0 && x < kWorldX && y >= 0 && y < kWorldY && is_solid(bare, x, y, bay.z);
              for (int z = box.z0; fits && z <= box.z1; ++z) fits = !is_solid(bare, x, y, z);
            }
          }
        }
        if (!fits && classic) {
          ++failures;
          continue;
        }
        if (!fits && ++failures <= 3) {
          ADD_FAILURE() << "bay (" << bay.x << ", " << bay.y << ", " << bay.z << ") facing " << bay.facing
                        << " does not hold model " << m << " turned " << flip;
        }
      }
    }
    failing_bays += failures > failures_before ? 1 : 0;
  }
  if (classic) {
    std::printf("classic garage, seed %d: %d of %zu bays do not hold every sample vehicle\n", seed, failing_bays,
                bays.size());
    EXPECT_EQ(failing_bays, kClassicBaysNotHoldingEveryVehicle);
  }

  // No vehicle voxel in a blocked box or on a stair's ring.
  std::vector<BlockedBox> keep_out = garage.blocked_boxes;
  for (const PlanStair& s : plan.stairs) keep_out.push_back({s.x - 6, s.y - 6, 0, s.x + 5, s.y + 5, kWorldZ - 1});
  int64_t intruding = 0;
  for (int x = 0; x < kWorldX; ++x) {
    for (int y = 0; y < kWorldY; ++y) {
      if (!classic) {
        EXPECT_TRUE(is_solid(full, x, y, 0)) << "air at the bottom of (" << x << ", " << y << ")";
      }
      for (int z = 0; z < kWorldZ; ++z) {
        if (is_solid(full, x, y, z) == is_solid(bare, x, y, z) &&
            voxel_color(full, x, y, z) == voxel_color(bare, x, y, z))
          continue;
        for (const BlockedBox& b : keep_out) intruding += in_box(b, x, y, z) ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(intruding, 0);

  // Nothing floats.
  const ColumnMasks masks = make_column_masks(full);
  const std::optional<SolidParts> parts = find_solid_parts(masks, 4);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->floating_count, 0);

  // Every deck a storey, the same with vehicles as without; each team walks to the
  // other's start area; each start area holds places on every storey (no storey is one
  // team's alone).
  const Walk with = walk(full), without = walk(bare);
  std::vector<int> decks;
  for (const PlanDeck& deck : plan.decks) decks.push_back(deck.top);
  if (classic) decks = {2, 19, 36, 53};
  EXPECT_EQ(with.storeys, decks);
  EXPECT_EQ(without.storeys, decks);
  EXPECT_TRUE(with.blue_reaches_green);
  EXPECT_TRUE(with.green_reaches_blue);
  const std::set<int> every_deck(decks.begin(), decks.end());
  EXPECT_EQ(with.storeys_in_start_areas[0], every_deck) << "blue's start area";
  EXPECT_EQ(with.storeys_in_start_areas[1], every_deck) << "green's start area";

  // The metadata file spawns each team on every storey; the game can be won, and the
  // two teams walk alike.
  const std::span<const uint64_t> solid(masks.bits.get(), kColumnCount);
  const std::optional<MapMetadata> meta = choose_map_metadata(solid, default_start_areas());
  ASSERT_TRUE(meta);
  ASSERT_EQ(meta->teams.size(), 2u);
  for (const TeamMetadata& team : meta->teams) {
    SCOPED_TRACE(team.name);
    EXPECT_EQ(team.storeys, decks);
    for (int z : team.storeys) {
      bool spawned = false;
      for (const MetaPlace& p : team.spawns) spawned = spawned || p.z == z;
      EXPECT_TRUE(spawned) << "no spawn on storey " << z;
    }
  }
  expect_fair(solid, *meta, seed);

  // Under the 10 MiB that servers re-save, and the check passes as vxlcheck --strict
  // judges it, on the map read back.
  const std::vector<uint8_t> bytes = encode_map(full);
  ASSERT_FALSE(bytes.empty());
  EXPECT_LT(static_cast<int64_t>(bytes.size()), kMapSizeLimit);
  expect_strict_pass(bytes);
}

class VariedDesign : public ::testing::TestWithParam<int> {};

TEST_P(VariedDesign, IsProvenPlayable) {
  const SeedRange seeds = shard_seeds(GetParam());
  const SeedRange all = proof_seeds();
#if defined(__SANITIZE_ADDRESS__)
  std::printf("sanitizer build: seeds %d to %d, the optimised build 1 to 200; this shard proves seeds %d to %d\n",
              all.first, all.last, seeds.first, seeds.last);
#else
  std::printf("proving seeds %d to %d of %d to %d\n", seeds.first, seeds.last, all.first, all.last);
#endif
  for (int seed = seeds.first; seed <= seeds.last; ++seed) {
    const GarageDesign design = choose_varied_design(seed);
    EXPECT_NE(design, kClassicDesign);
    prove_garage(seed, design);
  }
}

// The classic garage on the same list, for a few seeds (only its floor shade and its
// vehicles change with the seed).
// The design kept for a seed whose draws never fit is proven as well.
TEST(FallbackVariedDesign, IsProvenPlayable) {
  EXPECT_TRUE(varied_design_fits(kFallbackVariedDesign));
  prove_garage(3, kFallbackVariedDesign);
}

TEST(ClassicDesign, IsProvenPlayable) {
  for (int seed : {1, 1337}) prove_garage(seed, kClassicDesign);
}

// With vehicles three times their size (-r 300) the classic garage still passes the strict
// check and can be won; the enlarged vehicles may tilt its balance, so its figures are
// printed rather than held to kFairRatio.
TEST(ClassicDesign, PassesTheStrictCheckWithEnlargedVehicles) {
  for (int seed : {1, 1337}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    VoxelWorld full = make_voxel_world();
    ASSERT_TRUE(world_allocated(full));
    GarageLists lists;
    generate(full, lists, seed, kClassicDesign, "300");
    const ColumnMasks masks = make_column_masks(full);
    const std::span<const uint64_t> solid(masks.bits.get(), kColumnCount);
    const std::optional<MapMetadata> meta = choose_map_metadata(solid, default_start_areas());
    ASSERT_TRUE(meta);
    std::printf("classic garage, -r 300, ");
    expect_fair(solid, *meta, seed, false);
    const std::vector<uint8_t> bytes = encode_map(full);
    ASSERT_FALSE(bytes.empty());
    expect_strict_pass(bytes);
  }
}

std::string shard_name(const ::testing::TestParamInfo<int>& info) {
  const SeedRange seeds = shard_seeds(info.param);
  if (seeds.first > seeds.last) return "NoSeeds" + std::to_string(info.param);
  return "Seeds" + std::to_string(seeds.first) + "To" + std::to_string(seeds.last);
}

INSTANTIATE_TEST_SUITE_P(Shards, VariedDesign, ::testing::Range(0, kShards), shard_name);

// The seed chooses among many designs, drawn without generating any map.
TEST(ChooseVariedDesign, GivesManyDifferentDesignsOverOneHundredSeeds) {
  std::vector<GarageDesign> seen;
  for (int seed = 1; seed <= 100; ++seed) {
    const GarageDesign d = choose_varied_design(seed);
    bool known = false;
    for (const GarageDesign& s : seen) known = known || s == d;
    if (!known) seen.push_back(d);
  }
  std::printf("%zu different designs over seeds 1 to 100\n", seen.size());
  EXPECT_GE(seen.size(), 50u);
}

// The seed changes the building itself: the solid voxels of the garage alone (as with
// -n 0) differ from seed to seed.
TEST(ChooseVariedDesign, GivesManyBuildingShapesOverFortySeeds) {
  std::set<uint64_t> shapes;
  for (int seed = 1; seed <= 40; ++seed) {
    VoxelWorld world = make_voxel_world();
    ASSERT_TRUE(world_allocated(world));
    GarageLists lists;
    FloorShadeField field;
    RandomState random;
    random_seed(random, seed);
    build_garage(world, lists, field, random, choose_varied_design(seed));
    uint64_t hash = 14695981039346656037ull;  // FNV-1a over the columns' solid flags
    for (uint64_t column : solid_columns(world)) hash = (hash ^ column) * 1099511628211ull;
    shapes.insert(hash);
  }
  std::printf("%zu different building shapes over seeds 1 to 40\n", shapes.size());
  EXPECT_GE(shapes.size(), 20u);
}

}  // namespace
}  // namespace garagegen
