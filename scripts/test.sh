#!/usr/bin/env bash
# Installs what the tests need, builds and runs every test once:
#  1. build/ (release, gcc): the game, the tools and the slow tests (whole
#     self-play games), which run there;
#  2. build-asan-clang/ (clang, AddressSanitizer and UndefinedBehaviorSanitizer):
#     every unit test, and each fuzz target for a short fixed number of runs
#     over its seed corpus.
# Tests run under a virtual X display with Mesa's software OpenGL and OpenAL's
# null output. FH_SKIP_SANITIZERS=1 skips the second build.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1
# intercept_tls_get_addr=0: the sanitizer runtime of Debian's clang takes a
# dynamic thread-local block that happens to start 16 bytes into a page for
# an old glibc's header and reads past it, so LeakSanitizer's tracer crashed
# at the exit of a test now and then ("Tracer caught signal 11").
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
jobs=$(nproc)

# One virtual display for the whole run. -noreset: by default the X server
# resets whenever its last client leaves and refuses connections meanwhile,
# and with tests starting and ending in parallel a window test could then
# fail to open the display on a busy machine.
run_ctest() {
  local dir=$1; shift
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@"
}

FH_TARGETS="fh_programs slow_tests" ./scripts/build.sh build
run_ctest build -L slow

if [ "${FH_SKIP_SANITIZERS:-0}" != "1" ]; then
  CC=clang CXX=clang++ FH_TARGETS="unit_tests fuzz_targets" ./scripts/build.sh build-asan-clang \
    -DCMAKE_BUILD_TYPE=Debug -DFH_SANITIZE=ON -DFH_FUZZ=ON
  # LeakSanitizer's thread tracer can crash at exit on the software
  # renderer's worker threads: under the sanitizers it draws on the calling
  # thread.
  export LP_NUM_THREADS=0
  run_ctest build-asan-clang -L "unit|fuzz"
fi
