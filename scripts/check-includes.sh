#!/usr/bin/env bash
# Fails when a source includes a header its layer may not use (the table in
# DEVELOPERS.md): the engine and the file layer never see a window, a control
# never reaches the shell or the application object, a job panel never
# another panel. Prints every crossing it finds.
set -euo pipefail
cd "$(dirname "$0")/.."

# The toolkit headers the window-free layers may use: strings, files, dates,
# streams, XML, the log and image conversions.
window_free_wx='^wx/(string|filename|datetime|image|colour|log|intl|filefn|stream|mstream|wfstream|zstream|xml/xml|init|utils|file|ffile|dir|arrstr|stdpaths|config|fileconf|thread|tokenzr|uri|gdicmn)\.h$'

# Layer of a source, by its folder (the longest prefix first).
layer_of() {
    case "$1" in
    src/main/*) echo engine ;;
    src/processors/*) echo operations ;;
    src/gui/documents/*) echo documents ;;
    src/gui/base/*) echo base ;;
    src/gui/controls/*) echo controls ;;
    src/gui/jobs/panels/*) echo panels ;;
    src/gui/jobs/*) echo jobs ;;
    src/gui/queue/*) echo queue ;;
    src/gui/preview/*) echo preview ;;
    src/gui/run/*) echo run ;;
    src/gui/dialogs/*) echo dialogs ;;
    src/gui/shell/*) echo shell ;;
    src/*) echo app ;;
    *) echo unknown ;;
    esac
}

# The project folders each layer may include from.
allowed_of() {
    case "$1" in
    engine) echo "main" ;;
    operations) echo "main processors processors/support" ;;
    documents) echo "main gui/documents" ;;
    base) echo "main gui/base" ;;
    controls) echo "main gui/base gui/controls" ;;
    jobs) echo "main processors gui/base gui/controls gui/documents gui/jobs" ;;
    panels) echo "main processors gui/base gui/controls gui/documents gui/jobs gui/jobs/panels" ;;
    queue) echo "main gui/base gui/controls gui/documents gui/queue" ;;
    preview) echo "main processors gui/base gui/controls gui/preview" ;;
    run) echo "main processors gui/base gui/controls gui/documents gui/run" ;;
    dialogs) echo "main gui/base gui/controls gui/documents gui/jobs gui/dialogs app" ;;
    shell) echo "main processors gui/base gui/controls gui/documents gui/jobs gui/queue gui/preview gui/run gui/dialogs gui/shell app" ;;
    app) echo "main processors gui/base gui/controls gui/documents gui/jobs gui/queue gui/preview gui/run gui/dialogs gui/shell app" ;;
    esac
}

# The folder an included project header lives in ("app" for the top folder).
folder_of() {
    case "$1" in
    */*) echo "${1%/*}" ;;
    *) echo app ;;
    esac
}

failures=0
report() {
    echo "$1: includes $2 ($3)" >&2
    failures=$((failures + 1))
}

while IFS= read -r file; do
    layer=$(layer_of "$file")
    [ "$layer" = unknown ] && continue
    allowed=" $(allowed_of "$layer") "
    own=$(basename "${file%.*}")
    while IFS= read -r header; do
        [ -n "$header" ] || continue
        folder=$(folder_of "$header")
        if [[ "$allowed" != *" $folder "* ]]; then
            report "$file" "\"$header\"" "the $layer layer may not use $folder"
        elif [ "$layer" = panels ] && [ "$folder" = gui/jobs/panels ] && [ "$(basename "${header%.*}")" != "$own" ]; then
            report "$file" "\"$header\"" "a job panel may not use another panel"
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    case "$layer" in
    engine | operations | documents)
        while IFS= read -r header; do
            [ -n "$header" ] || continue
            if [[ "$header" == wx/* ]] && ! [[ "$header" =~ $window_free_wx ]]; then
                report "$file" "<$header>" "the $layer layer has no windows"
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file")
        ;;
    esac
done < <(find src -name '*.h' -o -name '*.cpp' | sort)

if [ "$failures" -gt 0 ]; then
    echo "$failures include(s) cross the layer table" >&2
    exit 1
fi
