#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program over a folder of photos, as a user runs it: the photos on
# its command line, the benchmark's job list (brightness/contrast, then a
# JPEG output at 92) set through its job panels, and Process images, timed
# from the command to the end of the run; beside it `convert` once per file
# with the same operations. The rounds alternate; the shortest and the
# median of each are printed.
#
#   bench/program-batch.sh [--rounds N] FOLDER
#
# Without a display it runs under a virtual X server of its own. The
# program's home, settings and outputs are in a scratch folder removed at
# the end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
program="${QUORIN_PROGRAM:-$here/build/bin/quorin}"
rounds=3
if [ "${1:-}" = --rounds ]; then
  rounds=$2
  shift 2
fi
folder=$(cd "${1:?usage: $0 [--rounds N] FOLDER}" && pwd)

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" --rounds "$rounds" "$folder"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorin-program-batch.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$scratch/runtime" GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 GTK_A11Y=none
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

photos=()
for f in "$folder"/*; do
  case "${f,,}" in
    *.jpg | *.jpeg | *.png | *.tif | *.tiff) photos+=("$f") ;;
  esac
done
[ ${#photos[@]} -gt 0 ] || { echo "no photos in $folder" >&2; exit 1; }

mtime() {
  stat -c '%.9Y' "$1"
}

# Seconds of one run of the program over the photos.
program_round() {
  local out="$scratch/out" script="$scratch/script"
  rm -rf "$out" "$HOME/.local/share/Quorin"
  mkdir -p "$out"
  printf '[Web]\nBaseUrl=http://127.0.0.1:9/\n[GettingStartedDialog/Seen]\nwelcome=1\n' >"$XDG_CONFIG_HOME/Quorin.conf"
  cat >"$script" <<EOF
wait-window
add-job brightnessContrast
set 0 brightness 10
set 0 contrast 20
set 1 type JPEG
set 1 jpegCompression 92
set 1 filename [name]-processed.jpg
set 1 folder $out
touch $scratch/started
process
touch $scratch/ended
answer no
exit
EOF
  QUORIN_TEST_SCRIPT="$script" "$program" "${photos[@]}" >"$scratch/log" 2>&1 || {
    cat "$scratch/log" >&2
    return 1
  }
  local written
  written=$(find "$out" -name '*-processed.jpg' | wc -l)
  [ "$written" -eq ${#photos[@]} ] || { echo "the program wrote $written of ${#photos[@]}" >&2; cat "$scratch/log" >&2; return 1; }
  awk -v a="$(mtime "$scratch/started")" -v b="$(mtime "$scratch/ended")" 'BEGIN { printf "%.3f\n", b - a }'
}

convert_round() {
  local out="$scratch/out" start end
  rm -rf "$out"
  mkdir -p "$out"
  start=$(date +%s.%N)
  for f in "${photos[@]}"; do
    local name
    name=$(basename "${f%.*}")
    convert "$f" -brightness-contrast 10x20 -quality 92 "$out/$name-processed.jpg"
  done
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

# The shortest and the median of the numbers on standard input.
summary() {
  sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "min %.2f s, median %.2f s", v[1], m }'
}

program_times=()
convert_times=()
for ((r = 0; r < rounds; ++r)); do
  program_times+=("$(program_round)")
  convert_times+=("$(convert_round)")
done
program_line=$(printf '%s\n' "${program_times[@]}" | summary)
convert_line=$(printf '%s\n' "${convert_times[@]}" | summary)
echo "${#photos[@]} photos, $rounds rounds, $(nproc) cores"
echo "program, Process images:  $program_line"
echo "convert once per file:    $convert_line"
awk -v p="$(printf '%s\n' "${program_times[@]}" | sort -g | head -1)" \
  -v c="$(printf '%s\n' "${convert_times[@]}" | sort -g | head -1)" \
  'BEGIN { printf "program speed (min): %.2fx the convert loop\n", c / p }'
