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

echo "building fuzz targets into $out"
clang++ "${fuzz_flags[@]}" -o "$out/kv6_fuzz" fuzz/kv6_fuzz.cpp \
  vehicles/kv6_reader.cpp vehicles/kv6_writer.cpp vehicles/model_scaling.cpp \
  support/file_access.cpp support/file_output.cpp
clang++ "${fuzz_flags[@]}" -o "$out/map_fuzz" fuzz/map_fuzz.cpp \
  world/map_reader.cpp world/map_spans.cpp world/voxel_world.cpp support/file_access.cpp
clang++ -std=c++20 -O2 -I "$root" -o "$out/make_seed_corpus" fuzz/make_seed_corpus.cpp \
  vehicles/kv6_writer.cpp world/map_writer.cpp world/voxel_world.cpp support/file_output.cpp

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
