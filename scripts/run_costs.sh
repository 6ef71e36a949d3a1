#!/usr/bin/env bash
# What a run costs, as whole processes (start to exit) against the floor program
# build/cost_floor (allocate and first-touch a world of 16 MiB of flags and 64 MiB of
# colours, write 10,202,968 bytes of it to a file). Each run is timed in pairs with the
# floor, one right after the other, and the table gives the median of the pairs' ratios
# and the peak resident memory of the run. The goals are printed beside the figures (one
# row without a goal shows the default run writing to /dev/null, which a program writes
# directly: the run's cost without the temporary file, its flush to disk and the rename); the
# script is a measurement, not a check: it ends with status 0 whatever it measures (give
# it an idle machine for figures worth keeping).
#
# Usage: scripts/run_costs.sh [BUILD_DIR] [PAIRS]   (default build and 15 pairs)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
pairs=${2:-15}
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for program in cost_floor garagegen vxlcheck vxlpreview; do
  if [ ! -x "$build/$program" ]; then
    echo "run_costs.sh: $build/$program is not built (cmake --build $build)" >&2
    exit 1
  fi
done

python3 - "$build" "$top" "$scratch" "$pairs" "$(nproc)" <<'PY'
import os, statistics, subprocess, sys, time

build, top, scratch, pairs, cores = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
floor = [build + "/cost_floor", scratch + "/floor.out"]
garage = scratch + "/garage.vxl"

def run(command, cwd):
    """Seconds from start to exit and peak resident KiB of one whole process."""
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if child.returncode != 0:
        sys.exit("run_costs.sh: status %d from %s\n%s" % (child.returncode, " ".join(command), error))
    return seconds, usage.ru_maxrss

# Pairs run before each row's counted ones. On this virtual machine the first runs after a
# pause (the machine at rest, or the runs of another row) are slower for every program,
# the floor too, and unevenly so: the system takes memory back from what sat unused (DAMON
# reclaim), the host takes back what is left free, and the next runs pay to have it again.
WARM_PAIRS = 5

def paired(commands, cwd):
    """Median ratio to the floor over the pairs (each pair runs every command once, the
    floor before each), the median seconds of floor and run, and the largest peak."""
    for _ in range(WARM_PAIRS):
        for command in commands[:1]:
            run(floor, scratch)
            run(command, cwd)
    ratios, floors, runs, peak = [], [], [], 0
    for _ in range(pairs):
        for command in commands:
            f, _ = run(floor, scratch)
            r, kib = run(command, cwd)
            ratios.append(r / f)
            floors.append(f)
            runs.append(r)
            peak = max(peak, kib)
    return statistics.median(ratios), statistics.median(floors), statistics.median(runs), peak

run(floor, scratch)  # the first runs of all read their programs from disk
run([build + "/garagegen", "-s", "1337", "-o", garage], top)

def usage_text():
    run = subprocess.run([build + "/vxlpreview"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return run.stdout.decode(errors="replace")

rows = [
    ("`garagegen -s 1337 -o garage.vxl` (sample vehicles)", [[build + "/garagegen", "-s", "1337", "-o", garage]],
     top, 0.5, 40),
    ("`garagegen -s 1337 -o /dev/null` (the same, nothing made durable)",
     [[build + "/garagegen", "-s", "1337", "-o", "/dev/null"]], top, None, None),
    ("`garagegen -l varied`, seeds 1-20",
     [[build + "/garagegen", "-l", "varied", "-s", str(s), "-o", scratch + "/varied.vxl"] for s in range(1, 21)],
     top, 0.5, None),
    ("`vxlcheck garage.vxl --json out.json`", [[build + "/vxlcheck", garage, "--json", scratch + "/out.json"]],
     scratch, 1.5, 64),
]
for view in ("top", "storeys", "iso", "reach"):
    rows.append(("`vxlpreview garage.vxl --%s`" % view,
                 [[build + "/vxlpreview", garage, "--" + view, "-o", scratch + "/" + view + ".png"]], scratch, 1.0, 64))
if "--web" in usage_text():
    rows.append(("`vxlpreview garage.vxl --web`",
                 [[build + "/vxlpreview", garage, "--web", "-o", scratch + "/garage.html"]], scratch, 2.0, None))
else:
    rows.append(("`vxlpreview garage.vxl --web`", None, scratch, 2.0, None))

print("Whole runs against build/cost_floor, median of %d pairs, on %s cores" % (pairs, cores))
print()
print("| run | floor | run | ratio | wanted | peak memory | wanted |")
print("|---|---|---|---|---|---|---|")
for name, commands, cwd, ratio_goal, memory_goal in rows:
    memory_wanted = "<= %d MiB" % memory_goal if memory_goal else "-"
    ratio_wanted = "<= %.1f x" % ratio_goal if ratio_goal else "-"
    if commands is None:
        print("| %s | - | - | not built | %s | - | %s |" % (name, ratio_wanted, memory_wanted))
        continue
    ratio, f, r, peak = paired(commands, cwd)
    print("| %s | %.1f ms | %.1f ms | %.2f x | %s | %.1f MiB | %s |"
          % (name, 1000 * f, 1000 * r, ratio, ratio_wanted, peak / 1024, memory_wanted))
    sys.stdout.flush()
PY
