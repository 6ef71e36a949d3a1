#!/usr/bin/env bash
# Generates garage.vxl with the sample vehicles, then its preview pictures, its 3D page
# garage.html, its check report and the metadata file garage.txt that a server loads beside it.
set -euo pipefail
build=${1:-build}
seed=${2:-1337}
cd "$(dirname "$0")/.."
"$build/garagegen" -s "$seed" -o garage.vxl
if [ -x "$build/vxlpreview" ]; then
  "$build/vxlpreview" garage.vxl --storeys -o garage.png
  "$build/vxlpreview" garage.vxl --reach -o garage-reach.png
  "$build/vxlpreview" garage.vxl --web -o garage.html
  echo "Map:     $(pwd)/garage.vxl"
  echo "Preview: $(pwd)/garage.png"
  echo "Reach:   $(pwd)/garage-reach.png"
  echo "Page:    $(pwd)/garage.html (open it in a browser: the map in 3D, to look round and walk)"
fi
if [ -x "$build/vxlcheck" ]; then
  "$build/vxlcheck" garage.vxl --meta garage.txt
  echo "Metadata: $(pwd)/garage.txt (a server loads it beside garage.vxl)"
fi
