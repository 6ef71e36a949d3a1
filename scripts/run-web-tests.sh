#!/usr/bin/env bash
# Runs the page's tests: its modules' own tests in node's test runner, then the page itself
# in headless Chromium.
#
# Usage: scripts/run-web-tests.sh [BUILD_DIR]
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
build=${1:-build}
status=0
node --test web/test/ || status=1
# One page at a time: each already keeps SwiftShader's threads busy.
GARAGEGEN_BUILD="$build" node --test --test-concurrency=1 web/browser/ || status=1
exit "$status"
