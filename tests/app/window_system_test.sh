#!/usr/bin/env bash
# The main window as a window system shows it: the real program, started on
# its demo prefix under Xvfb, its window read back with xprop. Its title is
# exactly the window's own, nothing appended (Qt appends the application's
# display name, when one is set, to the title of every window), and its
# class is the StartupWMClass of the desktop entry, so that a desktop finds
# the entry of the window.
#
# Usage: window_system_test.sh KESTRANE DESKTOP_ENTRY TITLE
# Exits 77 (skipped) without xvfb-run (Debian's xvfb), xauth, or xprop and
# xwininfo (Debian's x11-utils).
set -uo pipefail
EXE=$1 DESKTOP=$2 TITLE=$3
for tool in xvfb-run xauth xprop xwininfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed"
        exit 77
    fi
done

W=$(mktemp -d "${TMPDIR:-/tmp}/kestrane-window.XXXXXX") || exit 1
trap 'rm -rf "$W"' EXIT
mkdir -p "$W/home" "$W/data" "$W/runtime"
chmod 700 "$W/runtime"

# On the display: start the program, wait for its window to be mapped, keep
# the window's properties in $W/props, end the program.
cat >"$W/on-display.sh" <<'ON_DISPLAY'
set -u
"$EXE" --demo >"$W/program.log" 2>&1 &
pid=$!
for _ in $(seq 1 240); do
    for id in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
        xprop -id "$id" -notype _NET_WM_PID 2>/dev/null | grep -qx "_NET_WM_PID = $pid" || continue
        xwininfo -id "$id" | grep -q 'Map State: IsViewable' || continue
        xprop -id "$id" -notype WM_NAME _NET_WM_NAME WM_CLASS >"$W/props"
        kill "$pid"
        wait "$pid" 2>/dev/null
        exit 0
    done
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
done
kill "$pid" 2>/dev/null
exit 1
ON_DISPLAY

export EXE W
if ! HOME="$W/home" XDG_DATA_HOME="$W/data" XDG_RUNTIME_DIR="$W/runtime" \
    xvfb-run -a -s '-screen 0 1024x768x24' bash "$W/on-display.sh"; then
    echo "FAIL: the main window was not mapped; the program said:"
    cat "$W/program.log"
    exit 1
fi

failures=0
expect() {  # expect WHAT ACTUAL WANTED
    if [ "$2" = "$3" ]; then
        echo "ok: $1: $2"
    else
        echo "FAIL: $1: $2, not $3"
        failures=$((failures + 1))
    fi
}
# xprop -notype writes NAME = "text", a list as "a", "b".
property() { sed -n "s/^$1 = //p" "$W/props"; }

expect "the title the window system shows" "$(property _NET_WM_NAME)" "\"$TITLE\""
expect "the title in the older property" "$(property WM_NAME)" "\"$TITLE\""
entry_class=$(sed -n 's/^StartupWMClass=//p' "$DESKTOP")
expect "the window's class, the desktop entry's StartupWMClass" \
    "$(property WM_CLASS | sed 's/^"[^"]*", //')" "\"$entry_class\""
[ "$failures" -eq 0 ]
