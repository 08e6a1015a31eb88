#!/usr/bin/env bash
# Proves the README's two commands on a machine that has nothing installed: makes a minimal
# Debian root with debootstrap from this machine's own Debian source, puts a fresh clone of
# this checkout's HEAD in it, and runs there, as root, first `bash scripts/run.sh` (in a tmux
# pane of 80 x 25 on this machine, answering E, Enter, Enter, Enter, N and then Esc), then
# `bash scripts/test.sh`. Prints each command's time and exit status, the summary screen of the
# demo run and the test command's verdict block; exits 0 only when both succeeded.
#
#     sudo bash scripts/fresh_root_check.sh [ROOT]
#
# Needs root, the network to the Debian mirror and several minutes. ROOT (default
# /tmp/picbatch-fresh-root) is removed first and again at the end, unless KEEP_ROOT is set;
# the full logs stay in ROOT.logs/ beside it.
set -euo pipefail
checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
root=${1:-/tmp/picbatch-fresh-root}
logs=$root.logs
if [[ $(id -u) -ne 0 ]]; then
    echo "fresh_root_check.sh: needs root (debootstrap, mount, chroot)" >&2
    exit 2
fi
source "$checkout/scripts/packages.sh"
installMissingPackages debootstrap tmux git
# A tmux server of its own, so that neither the user's sessions nor anyone else's server
# can end the pane, or be ended by this script.
tmux() { command tmux -L picbatch-fresh-root "$@"; }

# The suite this machine runs and the first mirror its sources name for it.
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk -v suite="$suite" '/^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++)
        if ($i == suite && uri != "") { print uri; exit } }')
if [[ -z $mirror ]]; then
    mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk -v suite="$suite" '$1 == "deb" && $3 == suite { print $2; exit }')
fi
if [[ -z $mirror ]]; then
    echo "fresh_root_check.sh: no Debian source for $suite in /etc/apt" >&2
    exit 1
fi

unmountAll() {
    local point
    for point in dev/pts dev proc; do
        mountpoint -q "$root/$point" 2>/dev/null && umount -l "$root/$point"
    done
    return 0
}
finish() {
    tmux kill-session -t picbatch-fresh-root 2>/dev/null || true
    unmountAll
    [[ -n ${KEEP_ROOT:-} ]] || rm -rf "$root"
}
unmountAll
rm -rf "$root" "$logs"
mkdir -p "$logs"
trap finish EXIT

started=$SECONDS
echo "debootstrap --variant=minbase $suite from $mirror into $root"
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$logs/debootstrap.log" 2>&1 ||
    { tail -20 "$logs/debootstrap.log"; exit 1; }
echo "  done in $((SECONDS - started)) s; $(chroot "$root" dpkg-query -W | wc -l) packages"

# The machine's apt sources and the settings of how it fetches, its name service, and the
# kernel's file systems a build and the pseudo-terminal tests need.
cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/" 2>/dev/null || true
cp /etc/apt/sources.list.d/*.list "$root/etc/apt/sources.list.d/" 2>/dev/null || true
if [[ -f /etc/apt/sources.list ]]; then cp /etc/apt/sources.list "$root/etc/apt/"; fi
grep -l '^Acquire::' /etc/apt/apt.conf.d/* 2>/dev/null |
    xargs -r cp -t "$root/etc/apt/apt.conf.d/"
cp /etc/resolv.conf /etc/hosts "$root/etc/"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"

git clone -q "$checkout" "$root/root/picbatch"
echo "a fresh clone of $(git -C "$checkout" rev-parse --short HEAD) in /root/picbatch"

# Runs a command as root in the fresh root, from the clone, with a login's plain environment.
inRoot() {
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-xterm}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd /root/picbatch && $1"
}
# The same, for the tmux pane, which runs a command line of its own.
cat >"$logs/run-in-pane.sh" <<PANE
#!/usr/bin/env bash
$(declare -f inRoot)
root=$root
inRoot 'bash scripts/run.sh 2>>/tmp/run.log; echo \$? >/tmp/run-status'
PANE

# What the pane shows, as text.
pane() { tmux capture-pane -p -t picbatch-fresh-root; }
# Waits up to $2 seconds for the pane to show $1.
awaitPane() {
    local deadline=$((SECONDS + $2))
    until pane | grep -qF -- "$1"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.5
    done
}

echo
echo "Command 1: bash scripts/run.sh"
started=$SECONDS
rm -f "$root/tmp/run-status"
tmux new-session -d -s picbatch-fresh-root -x 80 -y 25 "bash $logs/run-in-pane.sh"
tmux set -s -t picbatch-fresh-root escape-time 10
runStatus=1
if awaitPane "Are you (E)xtracting or (I)nserting?" 1800; then
    echo "  start screen after $((SECONDS - started)) s"
    tmux send-keys -t picbatch-fresh-root E
    for answer in Enter Enter Enter N; do
        sleep 0.3
        tmux send-keys -t picbatch-fresh-root "$answer"
    done
    if awaitPane "images created." 120; then
        pane | sed -n '/End of /,/images created/p' | sed 's/^/  | /'
        ls "$root/root/picbatch/build/demo/" | sed 's/^/  demo: /'
        awaitPane "Are you (E)xtracting or (I)nserting?" 30 &&
            tmux send-keys -t picbatch-fresh-root Escape
        for _ in $(seq 60); do [[ -f $root/tmp/run-status ]] && break; sleep 0.5; done
        [[ -f $root/tmp/run-status ]] && runStatus=$(<"$root/tmp/run-status")
    else
        echo "  no summary; the pane shows:"
        pane | sed 's/^/  | /'
    fi
else
    echo "  no start screen; the pane shows:"
    pane | sed 's/^/  | /'
fi
cp "$root/tmp/run.log" "$logs/run.log" 2>/dev/null || true
# Of what run.sh said on stderr, its own lines: what it installed and where it started.
grep -E '^(Installing|run\.sh)' "$logs/run.log" 2>/dev/null | sed 's/^/  stderr: /' || true
runSeconds=$((SECONDS - started))
echo "  exit status $runStatus after $runSeconds s"

echo
echo "Command 2: bash scripts/test.sh"
started=$SECONDS
testStatus=0
inRoot 'bash scripts/test.sh' >"$logs/test.log" 2>&1 || testStatus=$?
testSeconds=$((SECONDS - started))
sed -n '/^Verdict/,$p' "$logs/test.log" | sed 's/^/  | /'
((testStatus == 0)) || tail -40 "$logs/test.log" | sed 's/^/  log: /'
echo "  exit status $testStatus after $testSeconds s"

echo
echo "run.sh: status $runStatus in $runSeconds s; test.sh: status $testStatus in $testSeconds s"
((runStatus == 0 && testStatus == 0))
