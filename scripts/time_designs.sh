#!/bin/bash
# Times whole garagegen runs, classic against varied, over a range of seeds: each seed
# runs with -l classic and with -l varied, writing to a temporary folder, in ROUNDS
# rounds over all the seeds (classic and varied interleaved, so that load on the machine
# falls on both alike). A seed's time is its fastest round, so that a burst of another
# process's work does not pass for the seed's own. Prints the median and the worst of
# those times for each layout and their ratios.
#   scripts/time_designs.sh [SEEDS [BUILD [ROUNDS]]]    (default 50 build 3)
set -u
seeds=${1:-50}
build=${2:-build}
rounds=${3:-3}
cd "$(dirname "$0")/.." || exit 1
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
run_us() {
  local start end
  start=$(date +%s%N)
  "$build/garagegen" -s "$1" -l "$2" -o "$out/map.vxl" > /dev/null 2>&1 || { echo "garagegen failed: -s $1 -l $2" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}
classic=() varied=()
for round in $(seq 1 "$rounds"); do
  for seed in $(seq 1 "$seeds"); do
    for layout in classic varied; do
      t=$(run_us "$seed" "$layout") || exit 1
      if [ "$layout" = classic ]; then
        [ "$round" = 1 ] || [ "$t" -lt "${classic[seed]}" ] && classic[seed]=$t
      else
        [ "$round" = 1 ] || [ "$t" -lt "${varied[seed]}" ] && varied[seed]=$t
      fi
    done
  done
done
summary() {  # median and worst of the microsecond times given, in milliseconds
  printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END {
    m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "%.1f %.1f", m / 1000, t[NR] / 1000 }'
}
read -r cm cw <<< "$(summary "${classic[@]}")"
read -r vm vw <<< "$(summary "${varied[@]}")"
echo "seeds 1 to $seeds, whole runs with the sample vehicles, each seed's fastest of $rounds:"
echo "  classic: median $cm ms, worst $cw ms"
echo "  varied:  median $vm ms, worst $vw ms"
awk -v cm="$cm" -v cw="$cw" -v vm="$vm" -v vw="$vw" \
  'BEGIN { printf "  varied / classic: median %.2f, worst %.2f\n", vm / cm, vw / cw }'
