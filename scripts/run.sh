#!/usr/bin/env bash
# Builds the two programs when they are missing or out of date, then starts picbatch in this
# terminal with our dmgraph first on PATH. Installs only what the programs need, configures
# only once, and prints nothing when nothing changed.
#
# picbatch works in the directory it starts in, where dmgraph looks for DOOM.WAD. Called from
# a directory that holds one (in any case), or with DMGRAPH_WAD set, it starts there. Called
# from anywhere else (the checkout, say), a run there could only say "File error.": it starts
# instead in build/demo/, a session made from Debian's freedoom game data, so that the first
# run extracts real pictures.
set -euo pipefail
checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$checkout/scripts/packages.sh"
installMissingPackages "${programPackages[@]}"

if [[ ! -f $checkout/build/build.ninja ]]; then
    cmake -S "$checkout" -B "$checkout/build" -G Ninja -DPICBATCH_TESTS=OFF >/dev/null
fi
# A dry run first, so that an up-to-date start stays silent while a real build shows its
# progress.
if ! ninja -C "$checkout/build" -n picbatch dmgraph 2>/dev/null | grep -q 'no work to do'; then
    cmake --build "$checkout/build" --target picbatch dmgraph >&2
fi

# Whether directory $1 holds a file named $2 in any case, as dmgraph and picbatch find names.
holds() { [[ -n $(find "$1" -maxdepth 1 -iname "$2" -xtype f -print -quit 2>/dev/null) ]]; }

# The demo session: a copy of freedoom2.wad as DOOM.WAD (the package's own file stays as it
# is), a list of a few pictures of each kind, and a folder for them. What is already there is
# kept, so the pictures of an earlier run and the WAD they went into stay as they were.
prepareDemo() {
    local demo=$1 freedoom=/usr/share/games/doom/freedoom2.wad
    installMissingPackages freedoom
    mkdir -p "$demo/pics"
    if ! holds "$demo" DOOM.WAD; then
        # Whole or not at all: a copy broken off is never taken for the WAD.
        cp "$freedoom" "$demo/DOOM.WAD.part"
        mv "$demo/DOOM.WAD.part" "$demo/DOOM.WAD"
    fi
    # The title screen, the status bar, a flat, a sprite and a sprite with transparent pixels
    # whose name holds a `[`; a list's entries end in CR LF.
    if ! holds "$demo" WAD.DIR; then
        printf '%s\r\n' TITLEPIC STBAR FLOOR0_1 TROOA1 'VILE[1' >"$demo/WAD.DIR"
    fi
}

if [[ -z ${DMGRAPH_WAD:-} ]] && ! holds "$PWD" DOOM.WAD; then
    demo=$checkout/build/demo
    prepareDemo "$demo"
    echo "run.sh: no DOOM.WAD in $PWD; starting in $demo, a demo session made from" \
        "freedoom2.wad" >&2
    cd "$demo"
fi

PATH="$checkout/build:$PATH" exec "$checkout/build/picbatch" "$@"
