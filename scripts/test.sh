#!/usr/bin/env bash
# Sets everything up and runs every test: the normal build, the sanitizer build and the bounded
# fuzz run. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

bash scripts/build.sh release
bash scripts/build.sh asan

status=0
echo "== tests (release build)"
bash scripts/with-display.sh ctest --test-dir build --output-on-failure -j "$(nproc)" || status=1
echo "== tests (address and undefined-behaviour sanitizers)"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  bash scripts/with-display.sh ctest --test-dir build-asan --output-on-failure -j "$(nproc)" || status=1

if [ -f fuzz/CMakeLists.txt ]; then
  echo "== fuzz run"
  bash scripts/build.sh fuzz
  bash scripts/fuzz.sh "${PEXAMON_FUZZ_SECONDS:-60}" || status=1
fi
exit $status
