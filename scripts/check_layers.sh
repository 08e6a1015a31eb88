#!/usr/bin/env bash
# Fails when a source file includes a header of a layer it may not use. Each layer of src/ is
# listed with the layers below it that it may use; the README's layout map says the same.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
declare -A may_use=(
    [base]=""
    [screen]="base"
    [keys]="base screen"
    [dosfs]="base"
    [wad]="base"
    [pictures]="base wad"
    [childterm]="base screen"
    [exec]="base screen childterm"
    [files]="base"
    [tty]="base screen"
    [picbatch]="base screen keys dosfs exec files tty"
    [dmgraph]="base dosfs wad pictures"
)
status=0
for folder in src/*/; do
    layer=$(basename "$folder")
    if [[ -z ${may_use[$layer]+set} ]]; then
        echo "src/$layer/ is no known layer: add it to scripts/check_layers.sh and the README" >&2
        status=1
    fi
done
while IFS=: read -r file included; do
    own=$(cut -d/ -f2 <<<"$file")
    theirs=${included%%/*}
    [[ $theirs == "$included" || $theirs == "$own" ]] && continue
    if [[ " ${may_use[$own]:-} " != *" $theirs "* ]]; then
        echo "layer violation: $file includes $included" >&2
        status=1
    fi
done < <(grep -rHo --include='*.hpp' --include='*.cpp' '#include "[^"]*"' src |
             sed -E 's/:#include "([^"]+)"/:\1/')
exit $status
