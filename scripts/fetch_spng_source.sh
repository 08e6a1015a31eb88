#!/usr/bin/env bash
# Unpacks Debian's source package of the libspng that is installed (libspng-dev's version, so
# that its spng.h is the one the code is compiled against) into DIR, and prints the path of
# the unpacked tree. Nothing is fetched when DIR holds it already. apt-get source checks the
# files against the signed index of the archive and dpkg-source against the .dsc; the system's
# apt setup is left alone: the source entries, made from its own binary ones, and their index
# live in DIR.
#   fetch_spng_source.sh DIR
set -euo pipefail
dir=$(realpath -m "$1")
version=$(dpkg-query -W -f='${Version}' libspng-dev)
upstream=${version%-*}
upstream=${upstream#*:}
tree=$dir/libspng-$upstream
if [[ -f $tree/spng/spng.c && $(cat "$dir/version" 2>/dev/null) == "$version" ]]; then
    echo "$tree"
    exit 0
fi
rm -rf "$dir"
mkdir -p "$dir/sources" "$dir/lists/partial"
# The one-line form only where no deb822 file names the archive: a system that has both
# usually names the same mirror twice, once with Signed-By and once without, and apt refuses
# such a pair.
for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$dir/sources/${file##*/}"
done
if ! compgen -G "$dir/sources/*.sources" >/dev/null; then
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $file ]] && sed -n 's/^deb /deb-src /p' "$file" >"$dir/sources/${file##*/}.list"
    done
fi
apt=(apt-get -qq -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$dir/sources"
    -o Dir::State::Lists="$dir/lists")
"${apt[@]}" update >&2
(cd "$dir" && "${apt[@]}" source "libspng=$version" >&2)
[[ -f $tree/spng/spng.c ]] || {
    echo "fetch_spng_source.sh: no $tree/spng/spng.c in the source package" >&2
    exit 1
}
echo "$version" >"$dir/version"
echo "$tree"
