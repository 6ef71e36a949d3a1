#!/bin/bash
# Times whole garagegen runs, classic against varied, over a range of seeds: each seed
# runs once with -l classic and once with -l varied (interleaved, so that load on the
# machine falls on both alike), writing to a temporary folder. Prints the median and the
# worst time of each layout and their ratios.
#   scripts/time_designs.sh [SEEDS [BUILD]]    (default 50 build)
set -u
seeds=${1:-50}
build=${2:-build}
cd "$(dirname "$0")/.." || exit 1
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
run_ms() {
  local start end
  start=$(date +%s%N)
  "$build/garagegen" -s "$1" -l "$2" -o "$out/map.vxl" > /dev/null 2>&1 || { echo "garagegen failed: -s $1 -l $2" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}
classic=() varied=()
for seed in $(seq 1 "$seeds"); do
  classic+=("$(run_ms "$seed" classic)")
  varied+=("$(run_ms "$seed" varied)")
done
summary() {  # median and worst of the microsecond times given, in milliseconds
  printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END {
    m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "%.1f %.1f", m / 1000, t[NR] / 1000 }'
}
read -r cm cw <<< "$(summary "${classic[@]}")"
read -r vm vw <<< "$(summary "${varied[@]}")"
echo "seeds 1 to $seeds, whole runs with the sample vehicles:"
echo "  classic: median $cm ms, worst $cw ms"
echo "  varied:  median $vm ms, worst $vw ms"
awk -v cm="$cm" -v cw="$cw" -v vm="$vm" -v vw="$vw" \
  'BEGIN { printf "  varied / classic: median %.2f, worst %.2f\n", vm / cm, vw / cw }'
