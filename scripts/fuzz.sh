#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each for a bounded time on a
# scratch copy of its seed corpus. Exits non-zero on any finding (crash, sanitizer report,
# timeout, memory limit); the input that found it is left in build-fuzz/.
#
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-fuzz"
seconds=${1:-60}
cd "$root"
bash scripts/install-fuzz-deps.sh
mkdir -p "$out"

fuzz_flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I "$root")

# The library sources of the given folders: every .cpp but the tests and main.cpp, so that a
# file added to a folder is linked without this script changing.
sources_of() {
  local folder file
  for folder in "$@"; do
    for file in "$folder"/*.cpp; do
      case "$file" in *_test.cpp | */main.cpp) ;; *) echo "$file" ;; esac
    done
  done
}

echo "building fuzz targets into $out"
# shellcheck disable=SC2046  # one word per source file
clang++ "${fuzz_flags[@]}" -o "$out/kv6_fuzz" fuzz/kv6_fuzz.cpp $(sources_of vehicles garage world support)
# shellcheck disable=SC2046
clang++ "${fuzz_flags[@]}" -o "$out/map_fuzz" fuzz/map_fuzz.cpp $(sources_of world support)
# shellcheck disable=SC2046
clang++ -std=c++20 -O2 -I "$root" -o "$out/make_seed_corpus" fuzz/make_seed_corpus.cpp \
  $(sources_of vehicles garage world support)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r fuzz/corpus/kv6 "$scratch/kv6"
cp -r fuzz/corpus/map "$scratch/map"
mkdir "$scratch/whole_maps"
# Whole valid maps are 1 MiB and more: made here rather than kept in the repository.
"$out/make_seed_corpus" --full-maps "$scratch/whole_maps"

run_target() {
  local target=$1 max_len=$2
  shift 2
  echo "fuzzing $target (inputs up to $max_len bytes) for ${seconds}s"
  "$out/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -artifact_prefix="$out/$target-" -print_final_stats=1 "$@"
}

status=0
run_target kv6_fuzz 65536 "$scratch/kv6" || status=1
# Decoding a whole map stores 16 million voxels, about half a second per input under the
# sanitizers, so the map reader is fuzzed twice: on map starts (many columns' rules, fast),
# then from whole maps (the last column, bytes after it), with the starts as further seeds.
run_target map_fuzz 65536 "$scratch/map" || status=1
run_target map_fuzz 2200000 "$scratch/whole_maps" "$scratch/map" || status=1
if [ "$status" -ne 0 ]; then
  echo "fuzzing found a fault; see the inputs in $out" >&2
fi
exit "$status"
