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
mkdir -p "$out"

fuzz_flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I "$root")

echo "building fuzz targets into $out"
clang++ "${fuzz_flags[@]}" -o "$out/kv6_fuzz" fuzz/kv6_fuzz.cpp \
  vehicles/kv6_reader.cpp vehicles/kv6_writer.cpp vehicles/model_scaling.cpp \
  support/file_access.cpp support/file_output.cpp
clang++ "${fuzz_flags[@]}" -o "$out/map_fuzz" fuzz/map_fuzz.cpp \
  world/map_reader.cpp world/voxel_world.cpp
clang++ -std=c++20 -O2 -I "$root" -o "$out/make_seed_corpus" fuzz/make_seed_corpus.cpp \
  vehicles/kv6_writer.cpp world/map_writer.cpp world/voxel_world.cpp support/file_output.cpp

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r fuzz/corpus/kv6 "$scratch/kv6"
cp -r fuzz/corpus/map "$scratch/map"
# Whole valid maps are 1 MiB and more: made here rather than kept in the repository.
"$out/make_seed_corpus" --full-maps "$scratch/map"

run_target() {
  local target=$1 corpus=$2 max_len=$3
  echo "fuzzing $target for ${seconds}s"
  "$out/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -artifact_prefix="$out/$target-" -print_final_stats=1 "$corpus"
}

status=0
run_target kv6_fuzz "$scratch/kv6" 65536 || status=1
# A map must be allowed to be longer than a whole valid map.
run_target map_fuzz "$scratch/map" 4194304 || status=1
if [ "$status" -ne 0 ]; then
  echo "fuzzing found a fault; see the inputs in $out" >&2
fi
exit "$status"
