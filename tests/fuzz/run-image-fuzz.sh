#!/bin/sh
# run-image-fuzz.sh <fuzzer> <seconds> <work folder>
# A bounded fuzzing run of the image read: the seeds are small images made
# here by the library's command line, each behind the byte that gives its
# file its extension; the corpus grows in the work folder, and a finding is
# written there as crash-*, oom-* or timeout-* and fails the test.
set -eu
fuzzer=$1 seconds=$2 work=$3
mkdir -p "$work/corpus" "$work/seeds"
cd "$work"
index=0
for format in png jpg gif tif bmp tga psd ico; do
  convert -size 24x16 gradient:red-blue "$work/seeds/image.$format"
  printf "\\$(printf %o $index)" > "$work/seeds/$format.seed"
  cat "$work/seeds/image.$format" >> "$work/seeds/$format.seed"
  rm "$work/seeds/image.$format"
  index=$((index + 1))
done
# The resident memory is capped at 2 GiB. A single allocation may reach 2 GiB
# too: the PNG reader reserves a chunk as long as its header says (up to
# 2^31 - 1 bytes) before it finds the file too short, and never touches it.
ASAN_OPTIONS=detect_leaks=0 exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -malloc_limit_mb=2048 -max_len=65536 -print_final_stats=1 "$work/corpus" "$work/seeds"
