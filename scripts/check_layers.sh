#!/usr/bin/env bash
# Fails when a source file or a layer's test includes a header of a layer it may not use. The layers and what
# each may use are src/layers.txt, which the build links the libraries by as well; this reads
# the same lines, and also fails when a folder of src/ is no layer there, a layer there has no
# folder, or a layer with uses does not link them through the build's `layerUses`.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
declare -A may_use=()
while IFS= read -r line; do
    [[ $line =~ ^([a-z]+):(.*)$ ]] || continue
    may_use[${BASH_REMATCH[1]}]=$(xargs <<<"${BASH_REMATCH[2]}")
done <src/layers.txt
status=0
for folder in src/*/; do
    layer=$(basename "$folder")
    if [[ -z ${may_use[$layer]+set} ]]; then
        echo "src/$layer/ is no known layer: add it to src/layers.txt" >&2
        status=1
    fi
done
for layer in "${!may_use[@]}"; do
    if [[ ! -d src/$layer ]]; then
        echo "src/layers.txt names $layer, which has no folder in src/" >&2
        status=1
    elif [[ -n ${may_use[$layer]} ]] && ! grep -q '${layerUses}' "src/$layer/CMakeLists.txt"; then
        echo "src/$layer/CMakeLists.txt does not link the layers src/layers.txt gives it" >&2
        status=1
    fi
done
# The tests of a layer, in its folder of tests/, are held to the same map; the shared helpers
# of tests/support/ and the scripts' tests stand outside it.
while IFS=: read -r file included; do
    own=$(cut -d/ -f2 <<<"$file")
    theirs=${included%%/*}
    [[ $theirs == "$included" || $theirs == "$own" || $theirs == tests ]] && continue
    [[ $file == tests/* && -z ${may_use[$own]+set} ]] && continue
    if [[ " ${may_use[$own]:-} " != *" $theirs "* ]]; then
        echo "layer violation: $file includes $included" >&2
        status=1
    fi
done < <(grep -rHo --include='*.hpp' --include='*.cpp' '#include "[^"]*"' src tests |
             sed -E 's/:#include "([^"]+)"/:\1/')
exit $status
