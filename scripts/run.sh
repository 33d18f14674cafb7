#!/usr/bin/env bash
# Sets everything up, builds and starts the main program on the given file, or on a sample it
# makes when given none. Without a display it runs under Xvfb and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release

prog=build/Pexamon
[ -x "$prog" ] || prog=build/Kestralume
if [ ! -x "$prog" ]; then
  echo "Nothing to run yet: the build made neither Pexamon nor Kestralume."
  exit 1
fi

args=()
if [ "$(basename "$prog")" = Pexamon ]; then
  file=${1:-}
  if [ -z "$file" ]; then
    file=$PWD/build/sample.wav
    sox -n -r 48000 -b 16 -c 2 "$file" synth 5 sine 440 sine 1000 vol 0.5
    echo "Sample made: $file"
  fi
  args=("$file")
fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$prog" "${args[@]}"
fi

# A headless machine has no sound server either: start a private one with a null output and a
# null input, so the program finds devices as it would on a desktop.
if ! pactl info >/dev/null 2>&1; then
  snd=$(mktemp -d)
  mkdir -p "$snd/runtime/pulse" "$snd/home"
  XDG_RUNTIME_DIR=$snd/runtime HOME=$snd/home pulseaudio --daemonize=no -n --exit-idle-time=-1 \
    --log-target=stderr --log-level=error \
    --load="module-native-protocol-unix socket=$snd/runtime/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=speakers sink_properties=device.description=Speakers" \
    --load="module-null-source source_name=microphone description=Microphone" 2>/dev/null &
  snd_pid=$!
  trap 'kill $snd_pid 2>/dev/null || true; rm -rf "$snd"' EXIT
  export PULSE_SERVER=unix:$snd/runtime/pulse/native
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
fi

shot=$PWD/build/screenshot.png
# The screenshot is taken once the main window is shown and has had two seconds to draw (a busy
# machine takes longer to start than a quiet one).
bash scripts/with-display.sh bash -c '
  "$1" "${@:3}" &
  pid=$!
  if ! timeout 60 xdotool search --sync --onlyvisible --class "$(basename "$1")" >/dev/null; then
    echo "$(basename "$1") showed no window within 60 s" >&2
    kill $pid 2>/dev/null || true
    exit 1
  fi
  sleep 2
  import -window root "$2"
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
' _ "$prog" "$shot" "${args[@]}"
echo "No display: ran $(basename "$prog") under Xvfb; screenshot saved to $shot"
