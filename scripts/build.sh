#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into build/ (or the folder given by QUORIN_BUILD_DIR)
# the targets named (e.g. quorin, the program with its resources), or every
# target (the tests and benchmarks too) when none is named.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${QUORIN_BUILD_DIR:-$here/build}"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$build" --parallel "$jobs" "${targets[@]}"
