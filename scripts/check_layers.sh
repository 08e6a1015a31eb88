#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. The layers, lowest
# first; a layer may include its own headers and those of the layers before it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
layers=(base screen keys dosfs exec tty picbatch)
rank() {
    local i
    for i in "${!layers[@]}"; do [[ ${layers[$i]} == "$1" ]] && { echo "$i"; return; }; done
    echo -1
}
status=0
while IFS= read -r line; do
    file=${line%%:*}
    included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
    own=$(cut -d/ -f2 <<<"$file")
    theirs=${included%%/*}
    [[ $theirs == "$included" ]] && continue  # a header beside the file
    their_rank=$(rank "$theirs")
    ((their_rank < 0)) && continue
    if ((their_rank > $(rank "$own"))); then
        echo "layer violation: $file includes $included" >&2
        status=1
    fi
done < <(grep -rn --include='*.hpp' --include='*.cpp' '#include "' src | cut -d: -f1,3-)
exit $status
