#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source includes a header its layer may not use: the engine and
# the file layer never see a window, a control never reaches the shell or the
# application object, a job panel never another panel. Prints every crossing
# it finds. The tables below are the one statement of what each folder may
# include; DEVELOPERS.md points here.
set -euo pipefail
cd "$(dirname "$0")/.."

# The toolkit headers the window-free layers may use: strings, files, dates,
# streams, XML, the log and image conversions.
window_free_wx='^wx/(string|filename|datetime|image|colour|log|intl|filefn|stream|mstream|wfstream|zstream|xml/xml|init|utils|file|ffile|dir|arrstr|stdpaths|config|fileconf|thread|tokenzr|uri|gdicmn)\.h$'

# Sets layer to the layer of a source, by its folder (the longest prefix
# first). The lookups set a variable rather than print, so that the check
# starts no process per file or include.
layer_of() {
    case "$1" in
    src/main/*) layer=engine ;;
    src/reader/*) layer=reader ;;
    src/processors/fillholes/*) layer=inpainting ;;
    src/processors/*) layer=operations ;;
    src/gui/documents/*) layer=documents ;;
    src/gui/base/*) layer=base ;;
    src/gui/controls/*) layer=controls ;;
    src/gui/jobs/panels/*) layer=panels ;;
    src/gui/jobs/*) layer=jobs ;;
    src/gui/queue/*) layer=queue ;;
    src/gui/preview/*) layer=preview ;;
    src/gui/run/*) layer=run ;;
    src/gui/dialogs/*) layer=dialogs ;;
    src/gui/shell/*) layer=shell ;;
    src/*) layer=app ;;
    *) layer=unknown ;;
    esac
}

# Sets allowed to the project folders a layer may include from.
allowed_of() {
    case "$1" in
    engine) allowed="main" ;;
    reader) allowed="main reader" ;;
    inpainting) allowed="processors/fillholes" ;;
    operations) allowed="main processors processors/fillholes" ;;
    documents) allowed="main gui/documents" ;;
    base) allowed="main gui/base" ;;
    controls) allowed="main gui/base gui/controls gui/documents" ;;
    jobs) allowed="main processors gui/base gui/controls gui/documents gui/jobs" ;;
    panels) allowed="main processors gui/base gui/controls gui/documents gui/jobs gui/jobs/panels" ;;
    queue) allowed="main gui/base gui/controls gui/documents gui/queue" ;;
    preview) allowed="main processors gui/base gui/controls gui/preview" ;;
    run) allowed="main processors gui/base gui/controls gui/documents gui/preview gui/run" ;;
    dialogs) allowed="main gui/base gui/controls gui/documents gui/jobs gui/dialogs app" ;;
    shell) allowed="main processors gui/base gui/controls gui/documents gui/jobs gui/queue gui/preview gui/run gui/dialogs gui/shell app" ;;
    app) allowed="main processors gui/base gui/controls gui/documents gui/jobs gui/queue gui/preview gui/run gui/dialogs gui/shell app" ;;
    esac
}

quoted_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
system_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]*)>'

failures=0
report() {
    echo "$1: includes $2 ($3)" >&2
    failures=$((failures + 1))
}

# Every include line of every source, from one grep, in file order.
while IFS= read -r line; do
    file=${line%%:*}
    directive=${line#*:}
    layer_of "$file"
    [ "$layer" = unknown ] && continue
    allowed_of "$layer"
    if [[ "$directive" =~ $quoted_include ]]; then
        header=${BASH_REMATCH[1]}
        case "$header" in
        # The in-painting module stands on its own; the operations' other
        # sub-folders (shared maths) are part of the operations.
        processors/fillholes/*) folder=processors/fillholes ;;
        processors/*) folder=processors ;;
        */*) folder=${header%/*} ;;
        *) folder=app ;;
        esac
        own=${file##*/}
        included=${header##*/}
        if [[ " $allowed " != *" $folder "* ]]; then
            report "$file" "\"$header\"" "the $layer layer may not use $folder"
        elif [ "$layer" = panels ] && [ "$folder" = gui/jobs/panels ] && [ "${included%.*}" != "${own%.*}" ]; then
            report "$file" "\"$header\"" "a job panel may not use another panel"
        fi
    elif [[ "$directive" =~ $system_include ]]; then
        header=${BASH_REMATCH[1]}
        case "$layer" in
        engine | reader | operations | documents)
            if [[ "$header" == wx/* ]] && ! [[ "$header" =~ $window_free_wx ]]; then
                report "$file" "<$header>" "the $layer layer has no windows"
            fi
            ;;
        esac
        # The metadata library serves the engine's writes of files, in one
        # place: nothing else parses metadata with it.
        if [[ "$header" == exiv2/* ]] && [ "$file" != src/main/written_metadata.cpp ]; then
            report "$file" "<$header>" "only src/main/written_metadata.cpp uses the metadata library"
        fi
    fi
done < <(find src \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
    xargs -0 grep -H '^[[:space:]]*#[[:space:]]*include')

if [ "$failures" -gt 0 ]; then
    echo "$failures include(s) cross the layer table" >&2
    exit 1
fi
