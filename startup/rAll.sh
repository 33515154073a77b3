#!/bin/sh
# Puts a downloaded update in place, as Velanto expects of its update script: every file that
# Velanto gathered in "update" replaces the file of the same path in the programs' folder, each
# by rename; "update" is left empty; Velanto is started again with "-ok". Velanto starts this
# script from the programs' folder and ends right after.
cd "$(dirname "$0")" || exit 1
[ -d update ] || exit 0

status=0
# find hands the paths over as arguments, so names with blanks or line feeds stay whole.
find update -mindepth 1 ! -type d -exec sh -c '
    for staged do
        target=${staged#update/}
        mkdir -p "$(dirname "$target")" || exit 1
        # A downloaded copy keeps the mode of the file it replaces (programs stay executable).
        if [ -e "$target" ]; then chmod --reference="$target" "$staged" || exit 1; fi
        mv -f "$staged" "$target" || exit 1
    done' sh {} + || status=1
find update -mindepth 1 -depth -type d -empty -delete

if [ "$status" -ne 0 ]; then
    echo "rAll.sh: some files of the update could not be put in place" >&2
    exit 1
fi
exec ./Velanto -ok
