#!/bin/bash
# Runs the window probe in a real window on a virtual X server: types a few characters, moves the
# mouse to a known spot, captures the window and compares the capture with the golden PNG pixel
# for pixel. On a mismatch the capture and a diff image stay in OUT_DIR.
#
# Usage: run_window_test.sh BINARY GOLDEN OUT_DIR
set -u

if [ $# -ne 3 ]; then
    echo "usage: $0 BINARY GOLDEN OUT_DIR" >&2
    exit 2
fi
binary=$1
golden=$2
out=$3

# A virtual X server of our own, the rest of this script inside it.
. "$(dirname "$0")/in_xvfb.sh"
in_xvfb "$0" "$@" -- xdotool import compare

mkdir -p "$out"
capture=$out/capture.png
diff=$out/diff.png
rm -f "$capture" "$diff"

# The software renderer: the same pixels on every machine.
export SDL_RENDER_DRIVER=software

# The window without its legend: it shows the screen alone, as the captures compared do.
"$binary" --scale 1 --legend off >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!

find_window
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
xdotool type --delay 30 'Hi98!'
# Characters outside the keyboard map are typed through a keycode that xdotool maps for each one
# and frees after the delay: a busy machine needs that delay long enough to read the key first.
xdotool type --delay 300 'あ漢'
xdotool mousemove --window "$window" 400 232

# Captures until the picture matches, up to 30 seconds (a slow machine takes longer to show the
# typed text).
poll 120 0.25 shows "$golden" "$capture" "$diff"

xdotool key Escape
wait_ended "the program did not end after ESC"
[ "$status" -eq 0 ] || fail "the program ended with status $status (see $out/stderr.txt)"

if [ "$differing" != "0" ]; then
    echo "run_window_test: the window differs from $golden in $differing pixels" >&2
    echo "run_window_test: capture $capture, diff $diff" >&2
    exit 1
fi
rm -f "$diff"
echo "run_window_test: the window matches $golden"
exit 0
