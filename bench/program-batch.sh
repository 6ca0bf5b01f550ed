#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program over a folder of photos, as a user runs it: the photos on
# its command line, the benchmark's job list (brightness/contrast, then a
# JPEG output at 92) set through its job panels, and Process images, timed
# from the click to the end of the run (the run dialog's Start included, the
# closing of its dialogs not), its first run since it started;
# beside it `convert` once per file with the same operations, and as many
# `convert` (and, where installed, `vips`) at once as the cores the process
# may use, under `xargs -P`, writing files of the program's size (optimised
# Huffman coding at the same quality). The rounds alternate; the shortest
# and the median of each are printed, with the program's speed against each.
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

# The cores this process may use: its affinity (nproc), at most its control
# group's CPU quota, rounded up.
usable_cores() {
  local cores quota period group
  cores=$(nproc)
  group=$(sed -n 's/^0:://p' /proc/self/cgroup 2>/dev/null)
  for file in "/sys/fs/cgroup$group/cpu.max" /sys/fs/cgroup/cpu.max; do
    if [ -r "$file" ] && read -r quota period <"$file" && [ "$quota" != max ]; then
      quota=$(((quota + period - 1) / period))
      [ "$quota" -lt "$cores" ] && cores=$quota
      break
    fi
  done
  echo "$cores"
}
cores=$(usable_cores)

mtime() {
  stat -c '%.9Y' "$1"
}

# Seconds of one run of the program over the photos.
program_round() {
  local out="$scratch/out" script="$scratch/script"
  rm -rf "$out" "$HOME/.local/share/Quorin" "$scratch/started" "$scratch/ended"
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
process $scratch/started $scratch/ended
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
  [ -f "$scratch/started" ] && [ -f "$scratch/ended" ] || { echo "the program's run left no time marks" >&2; cat "$scratch/log" >&2; return 1; }
  awk -v a="$(mtime "$scratch/started")" -v b="$(mtime "$scratch/ended")" 'BEGIN { printf "%.3f\n", b - a }'
}

# Each input with its output name, NUL-separated, into the empty out folder.
names() {
  local out="$scratch/out"
  rm -rf "$out"
  mkdir -p "$out"
  for f in "${photos[@]}"; do
    printf '%s\0%s\0' "$f" "$out/$(basename "${f%.*}")-processed.jpg"
  done
}

# Seconds of the command given (with the input as $0 and the output as $1)
# over the photos: one after another, or as many at once as there are cores.
tool_round() {
  local parallel=$1 command=$2 list="$scratch/names" start end
  names >"$list"
  start=$(date +%s.%N)
  xargs -0 -n 2 -P "$parallel" sh -c "$command" <"$list"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

# The size of what the last round wrote.
written_mib() {
  du -sm "$scratch/out" | cut -f1
}

convert_command='exec convert "$0" -brightness-contrast 10x20 -quality 92 -define jpeg:optimize-coding=true "$1"'
# linear's slope and intercept are those of -brightness-contrast 10x20 (8-bit).
vips_command='exec vips linear "$0" "$1[Q=92,optimize_coding]" 1.37638 -17.6898'
have_vips=$(command -v vips >/dev/null && echo 1 || echo 0)

# The shortest and the median of the numbers on standard input.
summary() {
  sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "min %.2f s, median %.2f s", v[1], m }'
}

program_times=()
convert_times=()
xconvert_times=()
xvips_times=()
for ((r = 0; r < rounds; ++r)); do
  program_times+=("$(program_round)")
  program_mib=$(written_mib)
  convert_times+=("$(tool_round 1 "$convert_command")")
  convert_mib=$(written_mib)
  xconvert_times+=("$(tool_round "$cores" "$convert_command")")
  xconvert_mib=$(written_mib)
  if [ "$have_vips" = 1 ]; then
    xvips_times+=("$(tool_round "$cores" "$vips_command")")
    xvips_mib=$(written_mib)
  fi
done
least() {
  printf '%s\n' "$@" | sort -g | head -1
}
speed() {
  awk -v p="$(least "${program_times[@]}")" -v c="$(least "${@:2}")" -v name="$1" \
    'BEGIN { printf "program speed (min): %.2fx %s\n", c / p, name }'
}
echo "${#photos[@]} photos, $rounds rounds, $cores usable cores ($(nproc --all) on the machine), load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "program, Process images (cold):  $(printf '%s\n' "${program_times[@]}" | summary), $program_mib MiB written"
echo "convert once per file:           $(printf '%s\n' "${convert_times[@]}" | summary), $convert_mib MiB written"
echo "xargs -P $cores convert:              $(printf '%s\n' "${xconvert_times[@]}" | summary), $xconvert_mib MiB written"
[ "$have_vips" = 1 ] && echo "xargs -P $cores vips:                 $(printf '%s\n' "${xvips_times[@]}" | summary), $xvips_mib MiB written"
speed "the convert loop" "${convert_times[@]}"
speed "xargs -P $cores convert" "${xconvert_times[@]}"
if [ "$have_vips" = 1 ]; then
  speed "xargs -P $cores vips" "${xvips_times[@]}"
else
  echo "vips is not installed: no xargs -P $cores vips"
fi
