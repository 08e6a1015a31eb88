#!/usr/bin/env bash
# Builds the Debian package from a clean release tree in build-package/, checks it and shows
# what it holds: its control fields (with the dependencies dpkg-shlibdeps found) and its files.
# Prints the package's path last, so that `apt-get install "$(bash scripts/package.sh | tail
# -1)"` installs it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/packages.sh
installMissingPackages "${programPackages[@]}" "${packagingPackages[@]}"

tree=build-package
rm -rf "$tree"
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPICBATCH_TESTS=OFF >/dev/null
cmake --build "$tree" >/dev/null
bash scripts/check_package.sh "$tree" >&2
package=$(ls "$tree"/picbatch_*.deb)
dpkg-deb -I "$package"
dpkg-deb -c "$package"
realpath "$package"
