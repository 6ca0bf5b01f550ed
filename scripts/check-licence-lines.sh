#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source, build or script file of the repository does not say
# its licence in an SPDX line among its first lines (after a #! line).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
missing=0
while IFS= read -r file; do
  if ! head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
    echo "no SPDX licence line: $file"
    missing=1
  fi
done < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.sh' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' '.ci/run' \
  'desktop/*' 'resources/magick/policy.xml')
exit "$missing"
