#!/usr/bin/env bash
# Builds the two programs when they are missing or out of date, then starts picbatch in this
# terminal, in the directory it was called from, with our dmgraph first on PATH. Installs only
# what the programs need, configures only once, and prints nothing when nothing changed.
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

PATH="$checkout/build:$PATH" exec "$checkout/build/picbatch" "$@"
