#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test program with a home of its own (configuration and user data
# never touch the developer's), under a virtual X server of its own: tests of
# focus and real input would race with whatever else a shared display shows.
# QUORIN_TEST_DISPLAY=keep runs it on the caller's display instead (to watch
# the tests). Several run at once (ctest runs the shards of a program side by
# side): the server picks a free display itself and tells its number, where
# choosing one beforehand would race.
set -u
exe="$1"
shift
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorin-test.XXXXXX")
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
# The program's web requests go to a closed port of this machine, never out,
# and the welcome dialog counts as seen: the tests of both set their own.
printf '[Web]\nBaseUrl=http://127.0.0.1:9/\n[GettingStartedDialog/Seen]\nwelcome=1\n' >"$XDG_CONFIG_HOME/Quorin.conf"
chmod 700 "$XDG_RUNTIME_DIR"
export TMPDIR="$scratch"
export NO_AT_BRIDGE=1
# The toolkit's settings (the file dialog keeps some) stay in memory: the
# desktop's settings store would start a thread and a bus per test.
export GSETTINGS_BACKEND=memory
export GTK_A11Y=none

# ThreadSanitizer does not see a shared memory segment attached (shmat)
# where a finished thread's stack was, and takes the drawing into it for a
# race with that thread: its programs draw without the server's shared memory.
server_options=()
if [ -n "${TSAN_OPTIONS:-}" ]; then
  server_options=(-extension MIT-SHM)
fi

if [ "${QUORIN_TEST_DISPLAY:-}" != keep ] || [ -z "${DISPLAY:-}" ]; then
  mkfifo "$scratch/display"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp "${server_options[@]}" 3>"$scratch/display" 2>"$scratch/xvfb.log" &
  server=$!
  # The number arrives once the server accepts clients; nothing arrives
  # when it fails to start.
  if ! read -r -t 60 display <"$scratch/display" || [ -z "$display" ]; then
    echo "the virtual X server did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$display"
fi
"$exe" "$@"
