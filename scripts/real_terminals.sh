#!/usr/bin/env bash
# Runs picbatch in real terminal emulators on a virtual X display, types into them with
# xdotool as a user would, and checks what reached the program and what the terminal was left
# as: the words a stand-in dmgraph got for a line typed with the editing keys, the pause, break
# and printer echo keys, the cursor seen at a question (a screenshot), the exit, and the
# terminal's modes, keys, cursor style and cursor colour after it against those before.
# Prints one table row per emulator. Needs X, so it is no part of the test command; it
# installs the Debian packages it misses.
#
#   bash scripts/real_terminals.sh [xterm|urxvt|st|sakura|kitty|alacritty|tmux|screen ...]
#   (default: all)
#
# urxvt runs with the settings docs/using-picbatch.md asks of its users; tmux (with escape-time 10) and
# GNU screen run inside xterm with its Alt sending Esc (neither takes xterm's 8-bit Alt).
# Exit status 0 when every check passed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repo=$(pwd)

emulators=("$@")
[[ ${#emulators[@]} -gt 0 ]] || emulators=(xterm urxvt st sakura kitty alacritty tmux screen)

# --- What the script needs -------------------------------------------------------------------
declare -A provides=([Xvfb]=xvfb [xdotool]=xdotool [xterm]=xterm [stterm]=stterm
                     [urxvt]=rxvt-unicode [sakura]=sakura [tmux]=tmux [screen]=screen
                     [kitty]=kitty [alacritty]=alacritty
                     [python3]=python3 [xwd]=x11-apps
                     [cmake]=cmake [ninja]=ninja-build)
missing=()
for program in "${!provides[@]}"; do
    command -v "$program" >/dev/null || missing+=("${provides[$program]}")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "real_terminals.sh: installing ${missing[*]}" >&2
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
if [[ ! -x build/picbatch ]]; then
    cmake -S . -B build -G Ninja >/dev/null
    cmake --build build -j4 --target picbatch >/dev/null
fi

work=$(mktemp -d /tmp/real_terminals.XXXXXX)
display=:$((60 + RANDOM % 200))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# --- Helpers run inside the terminal ---------------------------------------------------------
# Asks the terminal for its cursor colour and style, as the shell sees them, and keeps the
# answers as they came.
cat >"$work/ask.py" <<'EOF'
import os, select, sys, termios, tty
saved = termios.tcgetattr(0)
tty.setraw(0)
os.write(1, b'\x1b]12;?\x1b\\\x1bP$q q\x1b\\\x1b[c')
answer = b''
while not answer.endswith(b'c'):
    if not select.select([0], [], [], 1.0)[0]:
        break
    answer += os.read(0, 1024)
termios.tcsetattr(0, termios.TCSADRAIN, saved)
open(sys.argv[1], 'wb').write(answer)
EOF
# Keeps the bytes two keys send (the driver types Up and Delete, then Ctrl-D), in the keypad
# mode the terminal is in.
cat >"$work/keys.py" <<'EOF'
import os, select, sys, termios, tty
saved = termios.tcgetattr(0)
tty.setraw(0)
open(sys.argv[1] + '.ready', 'w').close()
typed = b''
while b'\x04' not in typed and select.select([0], [], [], 10)[0]:
    typed += os.read(0, 1024)
termios.tcsetattr(0, termios.TCSADRAIN, saved)
open(sys.argv[1], 'wb').write(typed)
EOF
# The session: the terminal's state, picbatch, the state again.
cat >"$work/session.sh" <<'EOF'
cd "$WORK"
python3 ask.py before.answers
python3 keys.py before.keys
stty -g >before.stty
picbatch --log run.log
echo $? >status
stty -g >after.stty
python3 ask.py after.answers
python3 keys.py after.keys
touch finished
EOF
# How many bright pixels a screenshot of the window shows in some cells of one row of its
# 80 x 25 grid (taken as the window's size over 80 and 25, which a terminal's padding puts a
# cell or so off): on blank cells of the black screen, only the cursor is bright.
cat >"$work/bright_cell.py" <<'EOF'
import struct, subprocess, sys
window, row, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
data = subprocess.run(['xwd', '-silent', '-id', window], capture_output=True, check=True).stdout
header = struct.unpack('>25I', data[:100])
size, width, height, order = header[0], header[4], header[5], header[7]
step, line, colours = header[11] // 8, header[12], header[19]
pixels = data[size + colours * 12:]
cell_w, cell_h = width / 80, height / 25
bright = 0
# Half the row below too: an underline cursor is the cell's last pixel rows.
for y in range(int((row - 1) * cell_h), int((row + 0.5) * cell_h)):
    for x in range(int((first - 1) * cell_w) + 1, int(last * cell_w) - 1):
        at = y * line + x * step
        value = int.from_bytes(pixels[at:at + step], 'big' if order else 'little')
        red, green, blue = (value >> 16) & 255, (value >> 8) & 255, value & 255
        bright += (299 * red + 587 * green + 114 * blue) // 1000 > 64
print(bright)
EOF
# Reads one answer out of what ask.py kept: the cursor colour or the cursor style.
answer() {
    python3 - "$1" "$2" <<'EOF'
import re, sys
data = open(sys.argv[1], 'rb').read().decode('latin1')
pattern = {'colour': r'\x1b\]12;(rgb:[0-9a-fA-F/]+)', 'style': r'\x1bP1\$r(\d+) q'}[sys.argv[2]]
found = re.search(pattern, data)
print(found.group(1) if found else '')
EOF
}

# --- One emulator ------------------------------------------------------------------------------
waitFor() {  # a file, a timeout in tenths of a second
    for _ in $(seq "$2"); do [[ -e $1 ]] && return 0; sleep 0.1; done
    return 1
}

key() {
    xdotool key --window "$window" "$@" 2>/dev/null
    sleep 0.15
}

typeKeys() {  # the keys that answer Up, Delete, Ctrl-D for keys.py
    waitFor "$1.ready" 100 || return 1
    sleep 0.3
    key Up
    key Delete
    key ctrl+d
    waitFor "$1" 50
}

runEmulator() {
    local name=$1 dir=$work/$name
    mkdir -p "$dir/bin" "$dir/home"
    cp "$work"/ask.py "$work"/keys.py "$work"/session.sh "$dir/"
    # The stand-in dmgraph keeps the words it gets, one a line.
    cat >"$dir/bin/dmgraph" <<'EOF'
#!/bin/sh
for word in "$@"; do printf '%s\n' "$word" >>"$WORK/words"; done
echo --- >>"$WORK/words"
EOF
    chmod +x "$dir/bin/dmgraph"
    ln -s "$repo/build/picbatch" "$dir/bin/picbatch"
    printf 'ONE\r\n' >"$dir/WAX.DIR"
    : >"$dir/printer"

    local session=(sh "$dir/session.sh")
    (
        export WORK=$dir HOME=$dir/home LANG=C.UTF-8 PICBATCH_PRINTER=$dir/printer
        export PATH=$dir/bin:/usr/bin:/bin
        unset COMSPEC TMUX
        cd "$dir"
        case $name in
            xterm) exec xterm -geometry 80x25 -e "${session[@]}" ;;
            urxvt) exec urxvt -geometry 80x25 -cr '#aaaaaa' \
                       -xrm 'URxvt.keysym.C-M-c: builtin-string:' \
                       -xrm 'URxvt.perl-ext-common: default,-searchable-scrollback' \
                       -e "${session[@]}" ;;
            st) exec stterm -g 80x25 -e "${session[@]}" ;;
            sakura) exec sakura -c 80 -r 25 -x "sh $dir/session.sh" ;;
            kitty) exec kitty --config NONE -o initial_window_width=80c \
                       -o initial_window_height=25c -o remember_window_size=no \
                       "${session[@]}" ;;
            alacritty) exec alacritty --config-file /dev/null \
                           -o window.dimensions.columns=80 -o window.dimensions.lines=25 \
                           -e "${session[@]}" ;;
            tmux) exec xterm -geometry 80x25 -xrm 'XTerm*metaSendsEscape: true' -e tmux -L "rt$$" -f /dev/null \
                       new-session "tmux set -s escape-time 10; sh $dir/session.sh" ;;
            screen) exec xterm -geometry 80x25 -xrm 'XTerm*metaSendsEscape: true' -e screen -c /dev/null \
                       -S "rt$$" sh "$dir/session.sh" ;;
        esac
    ) >"$dir/emulator.log" 2>&1 &
    local pid=$!
    waitFor "$dir/before.keys.ready" 150 || { kill "$pid" 2>/dev/null; return 1; }
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -1 || true)
    [[ -n $window ]] || window=$(xdotool search --onlyvisible --name . | tail -1)
    # No window manager gives the focus: the pointer on the window and the focus set, so that
    # xdotool's keys are real key events (xterm ignores sent ones).
    xdotool windowmove "$window" 0 0
    xdotool mousemove 200 200
    xdotool windowfocus "$window" 2>/dev/null || true
    typeKeys "$dir/before.keys"
    waitFor "$dir/run.log" 50
    sleep 1.5
    key ctrl+alt+p  # the printer echo on
    key ctrl+alt+s  # a pause: the i that ends it is no answer
    key i
    key e
    sleep 0.3
    # The cursor after "Image destination directory (EX: C:\DOOM\DOOMPIC)? ", in row 9, column
    # 52, with blanks after it and below; it blinks, so a few looks.
    for _ in 1 2 3 4 5 6; do
        bright=$(python3 "$work/bright_cell.py" "$window" 9 52 56 2>/dev/null || echo 0)
        [[ $bright -gt 0 ]] && { touch "$dir/cursor.seen"; break; }
        sleep 0.2
    done
    key a b c Home Delete Return  # the directory: bc
    sleep 0.3
    key W X D Left Left Insert A End BackSpace Return  # the list: WAX
    sleep 0.3
    key g
    key n
    for _ in $(seq 100); do grep -q end.of.list "$dir/run.log" 2>/dev/null && break; sleep 0.1; done
    sleep 2.5  # the final pause, then the program starts over
    key ctrl+alt+c
    sleep 0.6
    key space  # "Hit any key to return to system"
    waitFor "$dir/status" 50
    typeKeys "$dir/after.keys"
    waitFor "$dir/finished" 50
    sleep 0.3
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# --- The checks ---------------------------------------------------------------------------------
verdict() { if "$@"; then echo pass; else echo FAIL; fi; }
same() { [[ -e $1 && -e $2 ]] && cmp -s "$1" "$2"; }

failures=0
format='%-9s %-6s %-6s %-8s %-6s %-6s %-6s %-6s %-6s %-6s %-6s\n'
printf "$format" emulator line pause printer cursor break exit modes keys style colour
for name in "${emulators[@]}"; do
    dir=$work/$name
    runEmulator "$name" || true
    words=$(cat "$dir/words" 2>/dev/null || true)
    line=$(verdict [ "$words" = $'ONE\n-e\nbc\\ONE.GIF\n-b\n---' -o \
                     "$words" = $'ONE\n-e\nbc\\ONE.GIF\n---' ])
    pause=$(verdict grep -qx -- -e "$dir/words")
    printer=$(verdict python3 -c 'import sys; sys.exit(b"? bc\r\nLocation" not in open(sys.argv[1], "rb").read())' "$dir/printer")
    break=$(verdict [ "$(cat "$dir/status" 2>/dev/null)" = 0 ])
    cursor=$(verdict test -e "$dir/cursor.seen")
    exit=$(verdict test -e "$dir/finished")
    modes=$(verdict same "$dir/before.stty" "$dir/after.stty")
    keys=$(verdict same "$dir/before.keys" "$dir/after.keys")
    style=n/a colour=n/a
    if [[ -e $dir/before.answers ]]; then
        before=$(answer "$dir/before.answers" style)
        [[ -z $before ]] ||
            style=$(verdict [ "$before" = "$(answer "$dir/after.answers" style 2>/dev/null)" ])
        before=$(answer "$dir/before.answers" colour)
        [[ -z $before ]] ||
            colour=$(verdict [ "$before" = "$(answer "$dir/after.answers" colour 2>/dev/null)" ])
    fi
    row=("$name" "$line" "$pause" "$printer" "$cursor" "$break" "$exit" "$modes" "$keys" "$style"
         "$colour")
    printf "$format" "${row[@]}"
    [[ " ${row[*]} " != *" FAIL "* ]] || failures=$((failures + 1))
    if [[ -n ${REAL_TERMINALS_KEEP:-} ]]; then
        mkdir -p "$REAL_TERMINALS_KEEP"
        cp -r "$dir" "$REAL_TERMINALS_KEEP/"
    fi
done
[[ $failures -eq 0 ]]
