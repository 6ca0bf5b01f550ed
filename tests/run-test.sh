#!/usr/bin/env bash
# Runs one test program with a home of its own (configuration and user data
# never touch the developer's), under a virtual X server when there is no
# display.
set -u
exe="$1"
shift
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorin-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export TMPDIR="$scratch"
export NO_AT_BRIDGE=1
export GTK_A11Y=none

if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "$exe" "$@"
fi
exec "$exe" "$@"
