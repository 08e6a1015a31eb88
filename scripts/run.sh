#!/usr/bin/env bash
# Builds the two programs when they are missing or out of date, then starts picbatch in this
# terminal with our dmgraph first on PATH. Installs only what the programs need, configures
# only once, and prints nothing when nothing changed.
#
# picbatch works in the directory it starts in, where dmgraph looks for DOOM.WAD, and so does
# this script: it starts picbatch where it is called. Called in the checkout itself without a
# DOOM.WAD or DMGRAPH_WAD, as the README's first command is, it starts instead in build/demo/,
# a session made from Debian's freedoom game data, so that the first run extracts real
# pictures. Called anywhere else without either, it says so before picbatch's screen covers
# the terminal, names the WAD files it sees there and the DMGRAPH_WAD line that would use one,
# and waits for a key to go on, or Esc to stop.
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

# A directory without a WAD for dmgraph: which WAD files it holds and how one would be used,
# then a key to go on or Esc to stop. Without a terminal to answer on, it only says so.
warnOfNoWad() {
    local wads=() name key rest=''
    while IFS= read -r -d '' name; do
        wads+=("${name#./}")
    done < <(find . -maxdepth 1 -iname '*.wad' -xtype f -print0 2>/dev/null | sort -z)
    echo "run.sh: no DOOM.WAD in $PWD and DMGRAPH_WAD is not set: dmgraph finds no WAD here." >&2
    if ((${#wads[@]})); then
        echo "run.sh: WAD files here: ${wads[*]}" >&2
        echo "run.sh: to work on ${wads[0]}, start with" >&2
        printf '    DMGRAPH_WAD=%q bash %q' "${wads[0]}" "$checkout/scripts/run.sh" >&2
        (($#)) && printf ' %q' "$@" >&2
        echo >&2
    else
        echo "run.sh: no WAD file here either; name one with DMGRAPH_WAD=/path/to/DOOM.WAD." >&2
    fi
    [[ -t 0 ]] || return 0
    echo "Press a key to start picbatch here all the same, or Esc to stop." >&2
    IFS= read -rsn1 key
    # A cursor or function key starts with Esc too, but more follows at once.
    if [[ $key == $'\e' ]]; then
        IFS= read -rsn8 -t 0.05 rest || true
    fi
    if [[ $key == $'\e' && -z $rest ]]; then
        echo "run.sh: stopped; picbatch was not started." >&2
        exit 1
    fi
}

if [[ -z ${DMGRAPH_WAD:-} ]] && ! holds "$PWD" DOOM.WAD; then
    if [[ $(pwd -P) == "$(cd "$checkout" && pwd -P)" ]]; then
        demo=$checkout/build/demo
        prepareDemo "$demo"
        echo "run.sh: no DOOM.WAD in $PWD; starting in $demo, a demo session made from" \
            "freedoom2.wad" >&2
        cd "$demo"
    else
        warnOfNoWad "$@"
    fi
fi

PATH="$checkout/build:$PATH" exec "$checkout/build/picbatch" "$@"
