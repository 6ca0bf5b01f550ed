#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts real photographs for the tests into tests/photos/ (not kept in git):
# the sample pictures of Debian's python3-skimage package, taken from the
# package file without installing it or its dependencies.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
target="$here/tests/photos"
photos=(astronaut.png coffee.png chelsea.png camera.png motorcycle_left.png hubble_deep_field.jpg)

complete=1
for p in "${photos[@]}"; do
  [ -s "$target/$p" ] || complete=0
done
[ "$complete" = 1 ] && exit 0

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && apt-get download python3-skimage >/dev/null 2>&1) || {
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update >/dev/null
  (cd "$scratch" && apt-get download python3-skimage >/dev/null)
}
dpkg-deb -x "$scratch"/python3-skimage_*.deb "$scratch/x"
mkdir -p "$target"
for p in "${photos[@]}"; do
  cp "$scratch/x/usr/lib/python3/dist-packages/skimage/data/$p" "$target/$p"
done
