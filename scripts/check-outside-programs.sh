#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the program, its tests or its scripts call on an outside program
# or a system file that scripts/install-deps.sh does not bring to a fresh
# Debian 12 machine (which installs no recommended packages). The table
# below is the one statement of those, each with the package it comes from.
# The check fails on:
# - a use the sources show that the table lacks: the toolkit's openers
#   (xdg-open), the first word of a command a test runs (runCommand("...")
#   or execlp("...")), a program the build or the install looks for
#   (find_program), and a literal path under /usr or /etc;
# - a package of the table that the install script does not install and that
#   is not part of every Debian machine (essential or required);
# - a program of the table that is not on the search path, or a file that is
#   not there (the script runs after the install script); a file read only
#   where it exists (a font folder) is "optional".
# Commands inside a command line (after "|", "&&" or ";") and those of the
# scripts are not found in the sources: they are in the table by hand.
set -euo pipefail
cd "$(dirname "$0")/.."

# kind, name, package; the uses in a comment.
table="
program xdg-open xdg-utils                          # the toolkit's opener: Help, the queue's and the run's Open folder and Open image
program file file                                   # xdg-open's type of a file where no desktop's helper is installed
file /usr/share/fonts/truetype/dejavu fonts-dejavu-core  # the text job's fallback font, the bitmaps, the tests
optional /usr/share/fonts -                         # the font catalogue's folders, scanned where they exist
optional /usr/local/share/fonts -
file /usr/share/opencv4/haarcascades opencv-data     # the build copies the cascade classifiers
file /etc/ImageMagick-6/policy.xml imagemagick-6-common  # the library's own policy, read under ours
program convert imagemagick                         # tests: the library's command line as the reference
program identify imagemagick
program import imagemagick                          # tests: screen grabs of windows the library's own grab shows black
program exiftool libimage-exiftool-perl             # tests: tagged photos
program openbox openbox                             # tests: the window manager
program Xvfb xvfb                                   # tests/run-test.sh: a display per test program
program xvfb-run xvfb                               # README: the queue benchmark, bench/program-batch.sh
program stat coreutils                              # bench/program-batch.sh
program date coreutils
program sort coreutils
program basename coreutils
program find findutils
program awk mawk
program cmake cmake                                 # the build; the install test
program ctest cmake                                 # scripts/test.sh
program ninja ninja-build                           # scripts/build.sh, scripts/test.sh: the build's generator
program ccache ccache                               # the build: the compiler cache, where it is found
program clang++ clang                               # scripts/test.sh: the address build and its fuzzers
program nice coreutils                              # scripts/test.sh: builds that yield to the tests
program update-desktop-database desktop-file-utils  # the install: the desktop entry's types
program gtk-update-icon-cache gtk-update-icon-cache # the install: the icon theme's cache
program desktop-file-validate desktop-file-utils   # the install test
program appstreamcli appstream                     # the install test: the software centre metadata
program update-mime-database shared-mime-info       # the install: the types of workspaces and job lists
program apt-get apt                                 # install-deps.sh, fetch-test-photos.sh
program dpkg-deb dpkg
program dpkg-query dpkg
program timeout coreutils                           # tests: the program's runs
program touch coreutils
program sha256sum coreutils
program chmod coreutils
program cp coreutils                                # tests: a copy of the resources with a damaged policy
program rm coreutils
program head coreutils
program tail coreutils
program cut coreutils
program sleep coreutils
program diff diffutils                              # tests: two builds of the resources compared
program env coreutils                               # tests: a build's variables for one command
program mkfifo coreutils                            # tests/run-test.sh
program mktemp coreutils
program nproc coreutils
program gzip gzip                                   # tests: compressed recovery files and job lists
program grep grep
program sh dash
program truncate coreutils                          # tests: the ext2 image without birth times
program dd coreutils                                # tests: a home on a full file system
program mount mount
program umount mount
program mke2fs e2fsprogs
program localedef libc-bin                          # tests: the German locale, made from the sources of locales
file /usr/share/i18n/locales/de_DE locales
file /etc/passwd base-passwd                       # tests: a file no reader may open
"

# The packages of every Debian machine (essential or required).
essential=" apt base-files base-passwd bash coreutils dash debianutils diffutils dpkg findutils grep gzip hostname libc-bin login mawk ncurses-bin perl-base sed sysvinit-utils tar util-linux "
installed=" $(sed -n '/^packages=(/,/^)/p' scripts/install-deps.sh | sed '1d;$d') "
installed=$(echo "$installed" | tr -s ' \n' ' ')

failures=0
fail() {
    echo "$1" >&2
    failures=$((failures + 1))
}

declare -A programs=() files=()
while read -r kind name package _; do
    [ -z "$kind" ] && continue
    case "$kind" in
    program) programs[$name]=$package ;;
    file | optional) files[$name]=$package ;;
    esac
    [ "$kind" = optional ] && continue
    if [[ "$installed" != *" $package "* && "$essential" != *" $package "* ]]; then
        fail "$name comes from $package, which scripts/install-deps.sh does not install"
    fi
    if [ "$kind" = program ] && ! command -v "$name" >/dev/null; then
        fail "$name is not on the search path (from $package)"
    elif [ "$kind" = file ] && [ ! -e "$name" ]; then
        fail "$name is missing (from $package)"
    fi
done <<<"$(echo "$table" | sed 's/#.*//')"

sources=(src tests bench tools)
# The toolkit opens files, folders and addresses with the desktop's opener.
if grep -rqE 'wxLaunchDefault(Application|Browser)' "${sources[@]}" && [ -z "${programs[xdg-open]:-}" ]; then
    fail "the toolkit's openers need xdg-open: give it a line"
fi
# The programs the tests start: the first word of each command.
while IFS= read -r use; do
    name=$(sed -E 's/.*\("(\{ )?//' <<<"$use")
    case "$name" in
    cd | echo | test | true | exit) continue ;;
    esac
    [ -n "${programs[$name]:-}" ] || fail "${use%:*}: starts $name, which has no line here"
done < <(grep -rnoE '(runCommand|execlp)\("(\{ )?[A-Za-z0-9_.+-]+' "${sources[@]}")
# The programs the build and the install look for.
while IFS= read -r use; do
    name=$(sed -E 's/.*find_program\([A-Za-z0-9_]+ //' <<<"$use")
    [ -n "${programs[$name]:-}" ] || fail "${use%%:*}: looks for $name, which has no line here"
done < <(grep -rnoE 'find_program\([A-Za-z0-9_]+ [A-Za-z0-9_.+-]+' CMakeLists.txt cmake tests/CMakeLists.txt bench/CMakeLists.txt)
# The system files the code and the tests read.
while IFS= read -r path; do
    covered=
    for file in "${!files[@]}"; do
        [[ "$path" == "$file"* ]] && covered=1
    done
    [ -n "$covered" ] || fail "$path is read, and has no line here"
done < <(grep -rhoE '"/(usr|etc)/[^"]+' "${sources[@]}" cmake CMakeLists.txt | sed 's/^"//' | sort -u)

if [ "$failures" -gt 0 ]; then
    echo "$failures outside program(s) or file(s) not brought by scripts/install-deps.sh" >&2
    exit 1
fi
