#!/usr/bin/env bash
# Configures and builds the project into build/ (or the folder given as $1,
# with any further arguments passed to CMake). Builds every target, or only
# the targets named in FH_TARGETS (space-separated, e.g. "fernhollow-hearts"),
# with FH_JOBS parallel jobs (default: one per core).
# Uses ccache when it is installed; CCACHE_BASEDIR lets several checkouts of
# the project share one cache, and the sloppiness lets it cache the tests'
# precompiled header.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=$PWD
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
  # Preprocessor mode: a test file's hash then covers the headers of the
  # precompiled header it includes. In direct mode a cached object made with
  # an older precompiled header was returned after a header changed.
  export CCACHE_NODIRECT=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
targets=()
for t in ${FH_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" -j"${FH_JOBS:-$(nproc)}" "${targets[@]}"
