#!/usr/bin/env bash
# Builds the Debian package from a clean release tree in build-package/ and shows what it
# holds: its control fields (with the dependencies dpkg-shlibdeps found) and its files. Prints
# the package's path last, so that `apt-get install "$(bash scripts/package.sh | tail -1)"`
# works.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/packages.sh
# dpkg-shlibdeps, which names the library packages the programs need, comes with dpkg-dev.
installMissingPackages "${programPackages[@]}" dpkg-dev

tree=build-package
rm -rf "$tree"
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPICBATCH_TESTS=OFF >/dev/null
cmake --build "$tree" >/dev/null
# CPack tells its steps on stderr; they are shown only when it fails.
if ! log=$(cd "$tree" && cpack -G DEB 2>&1); then
    echo "$log" >&2
    exit 1
fi
package=$(ls "$tree"/picbatch_*.deb)
dpkg-deb -I "$package"
dpkg-deb -c "$package"
realpath "$package"
