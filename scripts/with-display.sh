#!/usr/bin/env bash
# Runs a command with a display: the current one, or a private Xvfb started for it.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
# Xvfb picks a free display number itself and writes it once it accepts connections, so runs that
# start side by side never race for one number. It never resets: an X server resets when its last
# client leaves and refuses connections meanwhile, so a program starting just after another ended
# (a test after a test, a busy machine making the reset long) would find no display.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
read -r n <"$fifo" || { rm -f "$fifo"; echo "Xvfb did not start" >&2; exit 1; }
rm -f "$fifo"
export DISPLAY=":$n"
"$@"
