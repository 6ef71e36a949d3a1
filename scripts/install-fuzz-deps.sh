#!/usr/bin/env bash
# Installs the fuzzing toolchain, which only the fuzz step needs: clang, then the runtime
# libraries (libFuzzer and the sanitizers) of the clang major version that came with it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh clang
major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\)\..*/\1/p' | head -1)
if [ -z "$major" ]; then
  echo "cannot read the version of clang" >&2
  exit 1
fi
bash scripts/install-deps.sh "libclang-rt-$major-dev"
