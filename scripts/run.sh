#!/usr/bin/env bash
# Sets up and builds both programs, then starts picbatch in this terminal, in the directory it
# was called from, with our dmgraph first on PATH.
set -euo pipefail
caller=$PWD
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" >&2
built=$PWD/build
cd "$caller"
PATH="$built:$PATH" exec "$built/picbatch" "$@"
