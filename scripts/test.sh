#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal
# build, then under ThreadSanitizer and under AddressSanitizer with
# UndefinedBehaviorSanitizer, which build only the test programs; last a
# bounded fuzzing run of the job-list and workspace readers, built with clang.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/fetch-test-photos.sh"
"$here/scripts/check-includes.sh"
"$here/scripts/build.sh"
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$here/build" --output-on-failure --parallel "$jobs"
for sanitizer in thread address; do
  dir="$here/build-$sanitizer"
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORIN_SANITIZE=$sanitizer >/dev/null
  cmake --build "$dir" --parallel "$jobs" --target engine_tests documents_tests gui_tests
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"
done
fuzz="$here/build-fuzz"
cmake -S "$here" -B "$fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUORIN_FUZZ=ON >/dev/null
cmake --build "$fuzz" --parallel "$jobs"
ctest --test-dir "$fuzz" --output-on-failure
