#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh [release|asan|tsan|fuzz]
# (tsan builds only the test programs of the wave devices, the engine, the ring and the refresh thread)
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
jobs=$(nproc)
# A developer's ccache, where there is one, serves every work tree under one base folder.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$PWD")} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
fi
case "$kind" in
  release) cmake -S . -B build "${launcher[@]}" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
           cmake --build build -j "$jobs" ;;
  asan)    cmake -S . -B build-asan "${launcher[@]}" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPEXAMON_SANITIZE=ON -DPEXAMON_BENCH=OFF >/dev/null
           cmake --build build-asan -j "$jobs" ;;
  tsan)    cmake -S . -B build-tsan "${launcher[@]}" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEXAMON_TSAN=ON -DPEXAMON_BENCH=OFF >/dev/null
           cmake --build build-tsan -j "$jobs" --target test_sound test_sound_sound test_platform_sound test_app test_app_document ;;
  fuzz)    cmake -S . -B build-fuzz "${launcher[@]}" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
                 -DCMAKE_CXX_COMPILER=clang++ -DPEXAMON_FUZZ=ON -DPEXAMON_BENCH=OFF >/dev/null
           cmake --build build-fuzz -j "$jobs" --target fuzzers ;;
  *) echo "usage: $0 [release|asan|tsan|fuzz]" >&2; exit 2 ;;
esac
