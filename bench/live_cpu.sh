#!/usr/bin/env bash
# CPU of the main program while it monitors 48 kHz stereo in the spectrum display with a view of
# about 1600 x 800: user + system time of the process over SECONDS (default 10) of monitoring, as a
# share of one core, against a bare parec of the same monitor (same rate, channels and sample size)
# over the same seconds. A private sound server gives a null sink whose monitor is the only input, a
# sine is played into it, and the program runs on a private Xvfb. Run after scripts/build.sh release.
# PEXAMON names another build of the program (to set two side by side); with PERF_OUT set, perf
# records the process into that file over the measured seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
prog=${PEXAMON:-$PWD/build/Pexamon}
work=$(mktemp -d)
# The players and the server are gone before their folder goes.
trap 'kill ${rec_pid:-} ${tone_pid:-} ${snd_pid:-} 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/runtime/pulse" "$work/home/.config"
XDG_RUNTIME_DIR=$work/runtime HOME=$work/home pulseaudio --daemonize=no -n --exit-idle-time=-1 \
  --log-target=stderr --log-level=error \
  --load="module-native-protocol-unix socket=$work/runtime/pulse/native auth-anonymous=1" \
  --load="module-null-sink sink_name=speakers rate=48000 channels=2 sink_properties=device.description=Speakers" \
  2>/dev/null &
snd_pid=$!
export PULSE_SERVER=unix:$work/runtime/pulse/native HOME=$work/home
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-source speakers.monitor
sox -n -r 48000 -b 16 -c 2 "$work/tone.wav" synth $((seconds + 20)) sine 1000 vol 0.5
paplay "$work/tone.wav" &
tone_pid=$!
# The reference: a client that only takes the monitor's sound and throws it away.
parec --rate=48000 --channels=2 --format=s16le >/dev/null &
rec_pid=$!
printf '[Parameter]\nSampling=48000\nBit=16\nChannel=2\nFFTFlg=1\n[WinPos]\nx=0\ny=0\nwidth=1600\nheight=960\n' \
  >"$work/home/.config/Pexamon Ver.8.3.ini"
bash scripts/with-display.sh bash -c '
  "$1" >/dev/null 2>&1 &
  pid=$!
  sleep 4
  xdotool search --sync --name Pexamon windowsize --sync 1600 960 >/dev/null 2>&1 || true
  sleep 1
  # The monitor button of the tool bar.
  xdotool mousemove 160 48 click 1
  sleep 2
  ticks() { awk "{print \$14 + \$15}" /proc/$1/stat; }
  t0=$(ticks $pid); r0=$(ticks $4); s0=$(date +%s.%N)
  if [ -n "${PERF_OUT:-}" ]; then
    perf record -F 1000 -g --call-graph dwarf,16384 -p "$pid" -o "$PERF_OUT" -- sleep "$2" >/dev/null 2>&1
  else
    sleep "$2"
  fi
  t1=$(ticks $pid); r1=$(ticks $4); s1=$(date +%s.%N)
  hz=$(getconf CLK_TCK)
  awk -v a="$t0" -v b="$t1" -v ra="$r0" -v rb="$r1" -v s="$s0" -v e="$s1" -v hz="$hz" "BEGIN {
    p = 100 * (b - a) / hz / (e - s); r = 100 * (rb - ra) / hz / (e - s)
    printf \"Pexamon: cpu %.2f s of %.2f s: %.1f%% of one core (goal: at most 4%%)\\n\", (b - a) / hz, e - s, p
    printf \"bare parec of the same monitor: %.2f%% of one core\\n\", r
    if (r > 0) printf \"ratio: %.1f\\n\", p / r; else print \"ratio: parec took less than one clock tick\"
  }"
  import -window root "$3"
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
' _ "$prog" "$seconds" "$PWD/build/live_cpu.png" "$rec_pid"
echo "screen at the end: build/live_cpu.png"
