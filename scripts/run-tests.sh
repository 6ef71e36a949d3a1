#!/usr/bin/env bash
# Runs the test suite through CTest, then says why each skipped test did not run: CTest
# lists skipped tests but not the reason that GTEST_SKIP gave, which is in its log; then the
# page's tests (scripts/run-web-tests.sh).
#
# Usage: scripts/run-tests.sh [BUILD_DIR] [JOBS]
set -uo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$build" || exit 1
build=$(pwd)
ctest --output-on-failure -j "$jobs"
status=$?
log=Testing/Temporary/LastTest.log
if [ -f "$log" ]; then
  reasons=$(awk '
    /^\[ RUN      \] / { name = substr($0, 14) }
    /: Skipped$/ { skipping = 1; reason = ""; next }
    skipping && /^\[  SKIPPED \] / {
      print "\t" name ": " (reason == "" ? "(no reason given)" : reason)
      skipping = 0
      next
    }
    skipping { reason = reason (reason == "" ? "" : " ") $0 }
  ' "$log")
  if [ -n "$reasons" ]; then
    echo "Why the skipped tests did not run:"
    echo "$reasons"
  fi
fi
bash "$root/scripts/run-web-tests.sh" "$build" || status=1
exit "$status"
