#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# run-fuzz.sh <fuzzer> <seconds> <work folder> <seed folder> <dictionary>
# A bounded fuzzing run: the corpus grows in the work folder, and a finding
# is written there as crash-* and fails the test.
set -eu
fuzzer=$1 seconds=$2 work=$3 seeds=$4 dict=$5
mkdir -p "$work/corpus"
cd "$work"
ASAN_OPTIONS=detect_leaks=0 exec "$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 \
  -max_len=65536 -print_final_stats=1 -dict="$dict" "$work/corpus" "$seeds"
