#!/bin/sh
# Puts a downloaded update in place, all or nothing, as Velanto expects of its update script.
# Every file Velanto gathered in "update" replaces the file of the same path in the programs'
# folder; each file it replaces is kept in "update.old" until the whole set is in place. Then
# "update" is left empty and Velanto starts again with "-ok". On any failure every old file goes
# back, the set is set aside as "update.failed" and Velanto starts with "-failed", which tells the
# user and starts the designer as before. Velanto starts this script from the programs' folder
# and ends right after.
#
# A run killed part-way leaves "update.old" behind, and Velanto hands the folder over again at
# its next start. Files still waiting in "update" mean the set was not whole yet: what was done is
# undone and the install starts again. None waiting means every new file was in place: the old
# copies go.
cd "$(dirname -- "$0")" || exit 1
[ -d update ] || [ -d update.old ] || exit 0

# One install at a time; a second run leaves it to the first, which starts Velanto.
exec 9<. || exit 1
flock -n 9 || exit 0

# Whether a folder holds anything but folders.
holds_files() {
    [ -n "$(find "$1" -mindepth 1 ! -type d -print -quit 2>/dev/null)" ]
}

# Puts every kept old file back and takes the new ones out again, into "update". Each step is
# one rename, and each is taken only when it is still due, so a restore cut short is finished by
# the next one.
restore() {
    [ -d update.old ] || return 0
    find update.old -mindepth 1 ! -type d ! -path update.old/failed -exec sh -c '
        for kept do
            case $kept in
                update.old/files/*) target=${kept#update.old/files/} ;;
                update.old/added/*) target=${kept#update.old/added/} ;;
                *) continue ;;
            esac
            case $target in */*) folder=${target%/*} ;; *) folder=. ;; esac
            if [ ! -e "update/$target" ] && [ ! -L "update/$target" ] \
                && { [ -e "$target" ] || [ -L "$target" ]; }; then
                mkdir -p -- "update/$folder" && mv -fT -- "$target" "update/$target" || exit 1
            fi
            case $kept in
                update.old/files/*) mv -fT -- "$kept" "$target" || exit 1 ;;
                *) rm -f -- "$kept" || exit 1 ;;
            esac
        done' sh {} + || return 1
    rm -rf update.old
}

# Moves each new file into place, the file it replaces into "update.old/files" first (a file that
# had none is noted in "update.old/added"). The first failure stops the rest.
install() {
    mkdir -p update.old || return 1
    find update -mindepth 1 ! -type d -exec sh -c '
        for staged do
            [ -e update.old/failed ] && exit 1
            target=${staged#update/}
            case $target in */*) folder=${target%/*} ;; *) folder=. ;; esac
            case $target in
                update/* | update.old/* | update.failed/* | update.partial/*) why="it lies in an update folder" ;;
                *) if [ -L "$staged" ] || [ ! -f "$staged" ]; then why="it is no plain file"
                   elif [ -d "$target" ] && [ ! -L "$target" ]; then why="a folder stands there"
                   else why=""; fi ;;
            esac
            if [ -n "$why" ]; then
                echo "rAll.sh: $target cannot be installed: $why" >&2
                false
            elif [ -e "$target" ] || [ -L "$target" ]; then
                # A downloaded copy keeps the mode of the file it replaces (programs stay executable).
                { [ ! -e "$target" ] || chmod --reference="$target" -- "$staged"; } \
                    && mkdir -p -- "update.old/files/$folder" \
                    && mv -fT -- "$target" "update.old/files/$target"
            else
                mkdir -p -- "update.old/added/$folder" "$folder" && touch -- "update.old/added/$target"
            fi && mv -fT -- "$staged" "$target" || { touch update.old/failed; exit 1; }
        done' sh {} + && [ ! -e update.old/failed ]
}

# The set that could not go in leaves "update", so the next start is no update again.
set_aside() {
    { rm -rf update.failed && mv -T update update.failed; } || find update -mindepth 1 -delete
    mkdir -p update
}

if [ -d update.old ]; then
    if holds_files update; then
        if ! restore; then
            echo "rAll.sh: the previous files could not all be put back" >&2
            exec 9<&-
            exec ./Velanto -failed
        fi
    else
        rm -rf update.old || echo "rAll.sh: update.old could not be removed" >&2
    fi
fi

if holds_files update; then
    if ! install; then
        echo "rAll.sh: the update could not be installed; the previous files are back in place" >&2
        if restore; then
            set_aside
        else
            echo "rAll.sh: the previous files could not all be put back" >&2
        fi
        exec 9<&-
        exec ./Velanto -failed
    fi
    rm -rf update.old || echo "rAll.sh: update.old could not be removed" >&2
fi
[ -d update ] && find update -mindepth 1 -depth -type d -empty -delete
exec 9<&-
exec ./Velanto -ok
