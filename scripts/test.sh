#!/usr/bin/env bash
# Sets everything up and runs every test: the normal build, the address/undefined-behaviour
# sanitizer build, the thread sanitizer build of the threaded parts and the bounded fuzz run.
# Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

bash scripts/build.sh release
bash scripts/build.sh asan
bash scripts/build.sh tsan

status=0
echo "== include lines keep to their floors"
bash scripts/check-floors.sh || status=1
echo "== tests (release build)"
bash scripts/with-display.sh ctest --test-dir build --output-on-failure -j "$(nproc)" || status=1
# The tests against a real sound server once more with PipeWire serving the protocol, as most
# desktops do today: the release build's sound programs and the GUI programs that play, record
# or kill and freeze the server (pulseaudio serves every other pass).
# Every test, the three that compare each sample played with the monitor's recording included:
# the periods of the graph those once lost were the kernel's realtime throttling, set off when the
# GUI test programs ran their window threads at realtime priority beside them.
echo "== sound tests against PipeWire (release build)"
PEXAMON_TEST_SOUND_SERVER=pipewire \
  bash scripts/with-display.sh ctest --test-dir build --output-on-failure -j "$(nproc)" \
  -R '^test_(platform_sound|sound_sound|mixer_sound|mixer_gui|app_gui|app_program_gui)(/[0-9]+)?$' || status=1
# Leaks are checked too; what the libraries we do not own keep is left out by tests/lsan.supp,
# which the sanitizer build's tests name themselves.
echo "== tests (address and undefined-behaviour sanitizers)"
ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  bash scripts/with-display.sh ctest --test-dir build-asan --output-on-failure -j "$(nproc)" || status=1
# The wave devices, the engine with its ring, and the refresh thread with the view; any report
# outside the suppressed libraries fails the program (exit code 66).
echo "== tests (thread sanitizer)"
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp exitcode=66" \
  bash scripts/with-display.sh ctest --test-dir build-tsan -R '^test_(platform_sound|sound|sound_sound|app|app_document)(/[0-9]+)?$' \
  --output-on-failure -j "$(nproc)" || status=1

if [ -f fuzz/CMakeLists.txt ]; then
  echo "== fuzz run"
  bash scripts/build.sh fuzz
  bash scripts/fuzz.sh "${PEXAMON_FUZZ_SECONDS:-60}" || status=1
fi
exit $status
