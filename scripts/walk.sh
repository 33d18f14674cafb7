#!/usr/bin/env bash
# Walks one seed at random through the running program for as many steps as asked, against the
# model of what the user keeps: scripts/walk.sh [STEPS] [SEED] (a violation prints the seed and
# the numbered steps; the same seed walks them again).
set -euo pipefail
cd "$(dirname "$0")/.."
steps=${1:-1000}
seed=${2:-$(date +%s)}
if [ ! -x build/tests/test_app_walk_gui ] || [ -n "$(find app display sound transforms appbase platform shared tests/app/walk tests/support \
      -newer build/tests/test_app_walk_gui -name '*.[ch]*' -print -quit)" ]; then
  bash scripts/build.sh release >/dev/null
fi
echo "walking seed $seed for $steps steps"
WALK_STEPS=$steps WALK_SEED=$seed exec env -u DISPLAY bash scripts/with-display.sh build/tests/test_app_walk_gui
