#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test: once in the normal
# build, then under ThreadSanitizer and under AddressSanitizer with
# UndefinedBehaviorSanitizer, which build only the test programs; the
# address build, made with clang, also builds the fuzzers of the job-list
# and workspace readers and of the image read, whose bounded run goes with
# its tests.
#
# The tests mostly wait (windows, timers, folder watches) while the builds
# keep every core busy, so each build's tests run while the next build
# compiles; their output is shown when they end. The compiles and the fuzzing
# run yield the processor to the tests, whose windows would otherwise wait
# for it. QUORIN_FUZZ_SECONDS sets the length of the fuzzing run (default
# 120).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
# Nobody debugs these builds: their objects may come from a cache filled by
# another checkout, whatever its folder.
export CCACHE_NOHASHDIR=1
# Waiting tests: more side by side than there are cores.
test_jobs=$((jobs * 2))
logs=$(mktemp -d "${TMPDIR:-/tmp}/quorin-ci.XXXXXX")
running=
trap 'if [ -n "$running" ]; then kill "$running" 2>/dev/null; fi; rm -rf "$logs"' EXIT

# Runs the tests of a build folder in the background; finish_tests waits
# for them, shows their output and fails when they failed.
start_tests() {
  ctest --test-dir "$1" --output-on-failure --parallel "$test_jobs" "${@:2}" >"$logs/tests.log" 2>&1 &
  running=$!
}
finish_tests() {
  [ -n "$running" ] || return 0
  local status=0
  wait "$running" || status=$?
  running=
  cat "$logs/tests.log"
  return "$status"
}

low_priority() {
  nice -n 10 "$@"
}

configure() {
  cmake -S "$here" -B "$1" -G Ninja "${@:2}" >/dev/null
}

# Where the time goes, in the log: minutes and seconds since the start.
phase() {
  printf '== %d:%02d %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$1"
}

"$here/scripts/install-deps.sh"
"$here/scripts/fetch-test-photos.sh"
"$here/scripts/check-includes.sh"
"$here/scripts/check-licence-lines.sh"
"$here/scripts/check-outside-programs.sh"
phase "normal build"
"$here/scripts/build.sh"
phase "normal build's tests begin"
start_tests "$here/build"

for sanitizer in thread address; do
  dir="$here/build-$sanitizer"
  targets=(engine_tests gui_tests app_tests)
  options=()
  if [ "$sanitizer" = address ]; then
    # The file layer runs on one thread: only the address checks judge it.
    # Built by clang, the same objects serve the fuzzers.
    targets+=(documents_tests joblist_fuzzer image_fuzzer)
    options=(-DCMAKE_CXX_COMPILER=clang++ -DQUORIN_FUZZ_SECONDS="${QUORIN_FUZZ_SECONDS:-120}")
  fi
  phase "$sanitizer build"
  configure "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORIN_SANITIZE=$sanitizer "${options[@]}"
  low_priority cmake --build "$dir" --parallel "$jobs" --target "${targets[@]}"
  finish_tests
  phase "$sanitizer build's tests begin"
  start_tests "$dir" --label-exclude fuzz
done

fuzzing=0
phase "fuzzing"
# The two fuzzers run for a set time each: side by side, they end together,
# while the address build's tests, which mostly wait, go on.
low_priority ctest --test-dir "$here/build-address" --output-on-failure --parallel 2 --label-regex fuzz || fuzzing=$?
finish_tests
phase "end"
exit "$fuzzing"
