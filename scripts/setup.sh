#!/usr/bin/env bash
# Installs the Debian packages the programs and the tests need, when they are missing, then
# configures and builds everything into build/ with the system's c++ (GCC on Debian): what a
# developer needs before working with the tests by hand.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/packages.sh
installMissingPackages "${programPackages[@]}" "${testPackages[@]}"

werror=OFF
[[ -n "${CI:-}" ]] && werror=ON
buildOptions=(-G Ninja -DPICBATCH_WERROR="$werror")
cmake -S . -B build "${buildOptions[@]}" -DPICBATCH_TESTS=ON >/dev/null
cmake --build build
