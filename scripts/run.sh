#!/usr/bin/env bash
# Sets up, builds and starts picbatch in this terminal.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" >&2
exec ./build/picbatch "$@"
