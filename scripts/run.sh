#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
exe="$here/build/bin/quorin"
if [ ! -x "$exe" ]; then
  echo "Built the engine, the tests and the benchmark; the program's main window is not part of this build yet."
  exit 0
fi
exec "$exe" "$@"
