#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that the build, the tests and the program need
# (scripts/check-outside-programs.sh lists what each outside program and
# system file comes from). Idempotent: when everything is present it only
# checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  clang libclang-rt-14-dev
  # libgtk-3-dev brings libgtk-3-0, which has the Adwaita theme and its
  # dark variant built in: the theme test runs under both.
  libwxgtk3.2-dev libgtk-3-dev
  libmagick++-6.q16hdri-dev liblcms2-dev
  # The EXIF, IPTC and XMP of written files where the image library's
  # writers leave them out; JPEG files written from 8-bit samples.
  libexiv2-dev libjpeg-dev
  # The reader processes' filter of system calls.
  libseccomp-dev
  libopencv-dev opencv-data
  libcurl4-openssl-dev
  libfreetype-dev libfontconfig-dev libharfbuzz-dev fonts-dejavu-core
  libgtest-dev libgmock-dev
  xvfb xauth xdotool libxtst-dev openbox
  e2fsprogs mount
  imagemagick libimage-exiftool-perl
  # appstream: appstreamcli, which the install test validates the metadata with.
  appstream
  # xdg-open finds a file's type with file(1) where no desktop's helper
  # (gio, kde-open, exo-open) is there: Open image, Open folder, Help.
  xdg-utils file desktop-file-utils shared-mime-info gtk-update-icon-cache imagemagick-6-common
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
