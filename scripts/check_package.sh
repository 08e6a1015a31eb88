#!/usr/bin/env bash
# Makes the Debian package from an already built tree (build/ unless named) and checks what a
# Debian user relies on: both programs and both compressed manual pages in it, the library
# packages that dpkg-shlibdeps found among its dependencies, manual pages that man reads
# without a warning, and lintian's verdict, with no error or warning. Cheap enough for every test run; installing it on a fresh machine is not.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
tree=${1:-build}

rm -f "$tree"/picbatch_*.deb
if ! log=$(cd "$tree" && cpack -G DEB 2>&1); then
    echo "$log" >&2
    exit 1
fi
package=$(ls "$tree"/picbatch_*.deb)

failures=0
fail() {
    echo "$package: $*" >&2
    failures=$((failures + 1))
}

depends=$(dpkg-deb -f "$package" Depends)
for library in libvterm0 libspng0 libc6; do
    [[ ", $depends," == *", $library "* ]] || fail "Depends lacks $library: $depends"
done
contents=$(dpkg-deb -c "$package" | awk '{print $NF}')
for file in usr/bin/picbatch usr/bin/dmgraph usr/share/man/man1/picbatch.1.gz \
    usr/share/man/man1/dmgraph.1.gz; do
    grep -qx "\./$file" <<<"$contents" || fail "holds no $file"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$package" "$scratch"
for page in "$scratch"/usr/share/man/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) ||
        warnings+=" (man cannot show it)"
    [[ -z $warnings ]] || fail "${page##*/}: $warnings"
done

# lintian warns on standard error that it runs as root; its tags go to standard output.
if ! tags=$(lintian --fail-on error,warning "$package" 2>/dev/null); then
    fail "lintian: ${tags:-it could not check the package}"
fi

((failures == 0)) || exit 1
echo "$package: $(dpkg-deb -f "$package" Version), depends on $depends"
