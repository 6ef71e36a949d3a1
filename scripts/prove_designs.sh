#!/bin/bash
# Proves the varied designs of a range of seeds with the tests' own proof
# (VariedDesign.IsProvenPlayable), in twenty shards run side by side:
#   scripts/prove_designs.sh [FIRST [LAST [BUILD]]]    (default 1 2000 build)
# Needs a built test binary (make test). Prints each shard's result and a summary.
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
GARAGEGEN_PROOF_SEEDS="$first-$last" "$build/garagegen_tests" --gtest_list_tests --gtest_filter='Shards/VariedDesign.*' |
  sed -n 's/^  \(IsProvenPlayable\/[A-Za-z0-9]*\).*/\1/p' |
  xargs -P "$(nproc)" -I{} env GARAGEGEN_PROOF_SEEDS="$first-$last" \
    "$build/garagegen_tests" --gtest_filter='Shards/VariedDesign.{}' --gtest_brief=1 > /tmp/prove_designs.$$ 2>&1
status=$?
grep -E "Failure|seed [0-9]+|FAILED|Expected|Which is|actual" /tmp/prove_designs.$$ | head -60
rm -f /tmp/prove_designs.$$
if [ $status -eq 0 ]; then
  echo "seeds $first to $last: every design proven ($(( $(date +%s) - start )) s)"
else
  echo "seeds $first to $last: some designs failed (above)"
fi
exit $status
