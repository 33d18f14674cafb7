#!/usr/bin/env bash
# Runs the WAVE-reading fuzzer for a bounded time: scripts/fuzz.sh [SECONDS] (default 60).
# It starts from small seed files made here by sox, ffmpeg, libsndfile and our own header
# layout; a crashing input is kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bin=build-fuzz/fuzz/fuzz_wave_read
[ -x "$bin" ] || bash scripts/build.sh fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seeds=$work/seeds
mkdir -p "$seeds" "$work/corpus" build-fuzz/artifacts

sox -n -r 44100 -b 16 -c 2 "$seeds/sox16.wav" synth 0.002 sine 440
sox -n -r 11025 -b 8 -c 1 "$seeds/sox8.wav" synth 0.004 sine 440
sox -n -r 96000 -b 24 -c 2 "$seeds/sox24.wav" synth 0.001 sine 440
ffmpeg -v error -f lavfi -i "sine=f=440:r=48000:d=0.002" -c:a pcm_s16le -rf64 always "$seeds/ffrf64.wav"
ffmpeg -v error -f lavfi -i "sine=f=440:r=22050:d=0.002" -c:a pcm_u8 "$seeds/ff8.wav"
sndfile-convert -pcm24 "$seeds/sox16.wav" "$seeds/sf.rf64"
# Our 82-byte header: 22050 Hz, 16-bit mono, a "DUMY" placeholder and 8 bytes of samples.
printf 'RIFF\x52\x00\x00\x00WAVEfmt \x12\x00\x00\x00\x01\x00\x01\x00\x22\x56\x00\x00\x44\xac\x00\x00\x02\x00\x10\x00\x00\x00DUMY\x1c\x00\x00\x00' >"$seeds/ours.wav"
head -c 28 /dev/zero >>"$seeds/ours.wav"
printf 'data\x08\x00\x00\x00\x01\x00\xff\x7f\x00\x80\x10\x00' >>"$seeds/ours.wav"

printf '%s\n' '"RIFF"' '"RF64"' '"WAVE"' '"fmt "' '"data"' '"ds64"' '"DUMY"' '"LIST"' '"\xfe\xff"' '"\xff\xff\xff\xff"' >"$work/wave.dict"

echo "fuzzing the WAVE reader for $seconds s"
set +e
start=$SECONDS
"$bin" -max_total_time="$seconds" -max_len=12000 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  -dict="$work/wave.dict" -artifact_prefix=build-fuzz/artifacts/ "$work/corpus" "$seeds" >"$work/log" 2>&1
status=$?
elapsed=$((SECONDS - start))
set -e
grep -E '^(stat::|#[0-9]+ *DONE)|ERROR|SUMMARY' "$work/log" | tail -n 20 || true
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
if [ -n "$runs" ]; then
  echo "fuzz: $runs executions in $elapsed s ($((runs / (elapsed > 0 ? elapsed : 1))) per second)"
fi
if [ $status -ne 0 ]; then
  tail -n 60 "$work/log"
  echo "fuzz run failed (status $status); inputs kept in build-fuzz/artifacts/" >&2
fi
exit $status
