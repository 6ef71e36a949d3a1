#!/bin/bash
# Measures the page that vxlpreview --web writes, on the default map and on a varied design:
# its file size, the triangles it draws and the time to viewerReady in headless Chromium
# (SwiftShader), each the median of ROUNDS openings (web/browser/measure_page.mjs). Exits 1
# when a figure is over its goal (2.5 MB, 1,000,000 triangles, 3 s).
#   scripts/measure_page.sh [BUILD [ROUNDS [VARIED_SEED]]]    (default build 5 7)
set -u
build=${1:-build}
rounds=${2:-5}
seed=${3:-7}
cd "$(dirname "$0")/.." || exit 1
out=$(mktemp -d) || exit 1
trap 'rm -rf "$out"' EXIT
"$build/garagegen" -s 1337 -o "$out/garage.vxl" > /dev/null || exit 1
"$build/garagegen" -s "$seed" -l varied -o "$out/varied.vxl" > /dev/null || exit 1
node web/browser/measure_page.mjs "$build" "$rounds" "default=$out/garage.vxl" "varied-$seed=$out/varied.vxl"
