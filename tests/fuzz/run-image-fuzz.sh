#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# run-image-fuzz.sh <fuzzer> <seconds> <work folder>
# A bounded fuzzing run of the image read: the seeds are small images made
# here by the library's command line, each behind the byte that gives its
# file its extension, and what a reader hands back for one; the corpus grows in the work folder, and a finding is
# written there as crash-*, oom-* or timeout-* and fails the test.
set -eu
fuzzer=$1 seconds=$2 work=$3
mkdir -p "$work/corpus" "$work/seeds"
cd "$work"
# seed NAME EXTENSION [ARGUMENTS...]: the image the arguments make (a
# gradient by default) written with that extension, behind its byte.
seed() {
  name=$1 format=$2
  shift 2
  index=0
  for each in png jpg gif tif bmp tga psd ico; do
    [ "$each" = "$format" ] && break
    index=$((index + 1))
  done
  if [ $# -eq 0 ]; then
    set -- -size 24x16 gradient:red-blue
  fi
  convert "$@" "$work/seeds/image.$format"
  printf "\\$(printf %o $index)" > "$work/seeds/$name.seed"
  cat "$work/seeds/image.$format" >> "$work/seeds/$name.seed"
  rm "$work/seeds/image.$format"
}
for format in png jpg gif tif bmp tga psd ico; do
  seed "$format" "$format"
done
# The structures inside the formats that their readers build apart from the
# image: layers and masks, tiles, planes, pages, fax codes, progressive and
# interlaced passes, runs.
layer="( -size 8x6 xc:green -repage +3+2 )"
seed layers psd -size 24x16 gradient:red-blue $layer
seed tiles tif -size 24x16 gradient:red-blue -define tiff:tile-geometry=16x16
seed planes tif -size 24x16 gradient:red-blue -interlace plane
seed pages tif -size 24x16 gradient:red-blue $layer
seed fax tif -size 24x16 gradient:red-blue -monochrome -compress Group4
seed progressive jpg -size 24x16 gradient:red-blue -interlace plane
seed interlaced png -size 24x16 gradient:red-blue -interlace png
seed interlaced-gif gif -size 24x16 gradient:red-blue -interlace gif
seed runs tga -size 24x16 gradient:red-blue -compress rle
seed runs-bmp bmp -size 24x16 gradient:red-blue -colors 16 -type palette -compress rle
# Structures larger than their image, which a read holds to what the image
# justifies: a layer beyond its canvas, tiles beyond the image, a JPEG 2000
# code stream in tiles and of several channels (known by its content; the
# byte before it names another extension), a progressive JPEG cut short.
seed layer-beyond psd -size 24x16 gradient:red-blue "(" -size 40x30 xc:green ")"
seed tile-beyond tif -size 24x16 gradient:red-blue -define tiff:tile-geometry=64x64
seed codestream j2k -size 24x16 gradient:red-blue -define jp2:number-resolutions=2
seed channels j2k -size 24x16 gradient:red-blue -alpha set -channel A -fx 0.5
seed progressive-cut jpg -size 64x48 plasma:fractal -seed 1 -interlace plane
head -c 900 "$work/seeds/progressive-cut.seed" >"$work/seeds/progressive-cut.part"
mv "$work/seeds/progressive-cut.part" "$work/seeds/progressive-cut.seed"
# What a reader hands back, taken by the program as a broken reader would
# hand it over.
ASAN_OPTIONS=detect_leaks=0 QUORIN_WRITE_HANDED_BACK_SEED="$work/seeds/handed-back.seed" "$fuzzer"
# The resident memory is capped at 2 GiB. A single allocation may reach 2 GiB
# too: the PNG reader reserves a chunk as long as its header says (up to
# 2^31 - 1 bytes) before it finds the file too short, and never touches it.
ASAN_OPTIONS=detect_leaks=0 exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -malloc_limit_mb=2048 -max_len=65536 -print_final_stats=1 "$work/corpus" "$work/seeds"
