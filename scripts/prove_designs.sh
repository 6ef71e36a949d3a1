#!/bin/bash
# Proves the varied designs of a range of seeds with the tests' own proof
# (VariedDesign.IsProvenPlayable), in twenty shards run side by side:
#   scripts/prove_designs.sh [FIRST [LAST [BUILD]]]    (default 1 2000 build)
# Needs a built test binary (make test). Prints the failures, the largest balance ratios
# (attack, defence, capture) with their seeds, and a summary.
set -u
first=${1:-1}
last=${2:-2000}
build=${3:-build}
cd "$(dirname "$0")/.." || exit 1
if [ ! -x "$build/garagegen_tests" ]; then
  echo "prove_designs: build the tests first (make test)" >&2
  exit 2
fi
start=$(date +%s)
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
# Each shard writes a file of its own, so that the shards' lines do not interleave.
GARAGEGEN_PROOF_SEEDS="$first-$last" "$build/garagegen_tests" --gtest_list_tests --gtest_filter='Shards/VariedDesign.*' |
  sed -n 's/^  IsProvenPlayable\/\([A-Za-z0-9]*\).*/\1/p' |
  xargs -P "$(nproc)" -I{} sh -c 'GARAGEGEN_PROOF_SEEDS="$1-$2" GARAGEGEN_PROOF_REPORT=1 "$3/garagegen_tests" \
    --gtest_filter="Shards/VariedDesign.IsProvenPlayable/$4" --gtest_brief=1 > "$5/$4.out" 2>&1' sh \
    "$first" "$last" "$build" {} "$out"
status=$?
cat "$out"/*.out > "$out/all"
grep -v "^balance of seed" "$out/all" | grep -E "Failure|seed [0-9]+|FAILED|Expected|Which is|actual|ratio$" | head -60
awk '/^balance of seed/ {
    seeds++
    for (i = 0; i < 3; i++) {
      r = $(NF - 2 + i)
      if (r > worst[i]) { worst[i] = r; at[i] = $4 + 0 }
      if (r > 1.05) over[i]++
    }
  }
  END {
    if (seeds == 0) exit
    split("attack defence capture", name, " ")
    for (i = 0; i < 3; i++)
      printf "%s ratio: at most %.3f (seed %s), above 1.05 in %d of %d seeds\n", name[i + 1], worst[i], at[i], over[i], seeds
  }' "$out/all"
if [ $status -eq 0 ]; then
  echo "seeds $first to $last: every design proven ($(( $(date +%s) - start )) s)"
else
  echo "seeds $first to $last: some designs failed (above)"
fi
exit $status
