// The choice of flags and bases: so that the game can be won, and as fair as the options
// allow.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "tools/map_analysis/balance.h"
#include "tools/map_analysis/map_metadata.h"

namespace garagegen {

inline constexpr double kFairRatio = 1.10;  // today's choice stands when no ratio is above this

// Sets the flags and bases of metadata's two teams (their names and spawns set) from
// options (per team, entity_options): a choice takes one flag per team and one of that
// flag's bases. A choice holds when is_winnable gives true for its balance. Today's choice
// (each team's first flag and first base) stands when it holds and none of its three ratios
// is above kFairRatio. Otherwise every choice is scored, and the one taken holds if any
// does, with the smallest largest ratio among those that hold, then the smallest sum of
// the three ratios, then the first in the order blue flag, blue base, green flag, green
// base (each in its options' order). When none holds, the one with the fewest failings
// (spawns that cannot walk to the enemy flag, and teams that cannot capture), then as
// above. Sets metadata.winnable and, when it is false, metadata.unwinnable. Returns the
// balance of the choice, without routes; nothing when solid is not a whole map or the teams
// are not two.
std::optional<MapBalance> choose_entities(std::span<const uint64_t> solid, MapMetadata& metadata,
                                          const EntityOptions options[2]);

}  // namespace garagegen
