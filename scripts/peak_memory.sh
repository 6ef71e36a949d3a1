#!/usr/bin/env bash
# Runs the whole programs on the most demanding inputs there are and checks their peak
# memory (maximum resident size): garagegen on a vehicle tree of four models of the
# largest size (1024 x 1024 x 64 cells, every record listed: the library's whole cell
# budget) beside a 1 GiB file, under 2 GiB; vxlcheck and vxlpreview on inputs that never
# end (/dev/zero), under the map bound (135,266,304 bytes) plus what a valid map of that
# size needs (the peak of the same tool on the longest map there is, every column 516
# bytes). The model files are sparse: they cost no disk space; the longest map takes
# 129 MiB of it while the script runs.
#
# Usage: scripts/peak_memory.sh [BUILD_DIR]   (default build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Peak resident size in KiB of the command, which must exit with the given status.
peak_kib() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys
want, command = int(sys.argv[1]), sys.argv[2:]
run = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
if run.returncode != want:
    sys.stderr.write("unexpected status %d (wanted %d) from: %s\n%s"
                     % (run.returncode, want, " ".join(command), run.stderr.decode(errors="replace")))
    sys.exit(1)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
}

# A KV6 file of the largest grid, 2^26 records and every column count 0: a sound model.
largest_model() {
  python3 - "$1" <<'PY'
import struct, sys
records = 1 << 26
with open(sys.argv[1], "wb") as f:
    f.write(b"Kvxl" + struct.pack("<iiifffi", 1024, 1024, 64, 0.0, 0.0, 0.0, records))
    f.truncate(32 + 8 * records + 4 * 1024 + 2 * 1024 * 1024)
PY
}

status=0
check() {
  local what=$1 kib=$2 limit_kib=$3
  printf '%-48s %8d MiB peak (limit %d MiB)\n' "$what" $((kib / 1024)) $((limit_kib / 1024))
  if [ "$kib" -gt "$limit_kib" ]; then
    echo "  over the limit" >&2
    status=1
  fi
}

mkdir "$scratch/cars"
for name in a b c d; do largest_model "$scratch/cars/$name.kv6"; done
truncate -s 1G "$scratch/cars/e_sparse.kv6"
cd "$scratch"
kib=$(peak_kib 0 "$build/garagegen" -s 1 -v cars -o map.vxl)
check "garagegen, four largest models and a 1 GiB file" "$kib" $((2 * 1024 * 1024))

# The longest map the reader accepts: in every column each voxel alone in its own span,
# 64 spans of 8 bytes and the closing 4-byte header, 516 bytes, 135,266,304 in all.
python3 - longest.vxl <<'PY'
import sys
column = b"".join(bytes([2, z, z, z, 0, 0, 0, 0x80]) for z in range(64)) + bytes([0, 0x40, 0x3F, 0x40])
with open(sys.argv[1], "wb") as f:
    f.write(column * (512 * 512))
PY
bound_kib=$((135266304 / 1024))
valid=$(peak_kib 0 "$build/vxlcheck" longest.vxl)
kib=$(peak_kib 1 "$build/vxlcheck" /dev/zero)
check "vxlcheck /dev/zero (longest map: $((valid / 1024)) MiB)" "$kib" $((bound_kib + valid))
valid=$(peak_kib 0 "$build/vxlpreview" longest.vxl -o longest.png)
kib=$(peak_kib 1 "$build/vxlpreview" /dev/zero -o zero.png)
check "vxlpreview /dev/zero (longest map: $((valid / 1024)) MiB)" "$kib" $((bound_kib + valid))
exit "$status"
