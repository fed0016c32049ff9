#!/bin/bash
# The editor in a real window on a virtual X server, driven by xdotool: the hair colour chosen,
# two hairs planted with real mouse clicks (the rubber band checked on the window while the tip
# is chosen), then grown. The window's picture must equal the screenshot of a headless run of the
# same steps with the same seed, and the session's input saved with --save-input must replay
# headless to the same picture.
#
# Usage: run_editor_window_test.sh VILO PNG_DIFF TAPE OUT_DIR
set -u

if [ $# -ne 4 ]; then
    echo "usage: $0 VILO PNG_DIFF TAPE OUT_DIR" >&2
    exit 2
fi
vilo=$1
png_diff=$2
tape=$3
out=$4

# A virtual X server of our own, the rest of this script inside it.
. "$(dirname "$0")/in_xvfb.sh"
in_xvfb "$0" "$@" -- xdotool import convert

mkdir -p "$out"
rm -f "$out"/*
# The default drawing: without a graphics card, the window surface path.
export SDL_AUDIODRIVER=dummy

# The same steps headless: the picture the window must show.
sed "s#@OUT@#$out#g" "$tape" >"$out/steps.tape"
"$vilo" --headless --seed 7 --input "$out/steps.tape" >"$out/headless.stdout.txt" 2>&1
[ -f "$out/expected.png" ] || { echo "run_editor_window_test: the headless run made no picture" >&2; exit 1; }

"$vilo" --scale 1 --seed 7 --save-input "$out/session.tape" >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!

fail() {
    echo "run_editor_window_test: $*" >&2
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 1
}

window=$(timeout 20 xdotool search --sync --pid "$pid" | head -n 1)
[ -n "$window" ] || fail "the window did not appear"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
sleep 0.5

# The colour of the image at a screen pixel of the window (scale 1: window pixels).
pixel() {
    import -window "$window" "png:$out/probe.png" 2>/dev/null &&
        convert "$out/probe.png" -format "%[hex:p{$1,$2}]" info: 2>/dev/null
}
# Waits until the window shows the colour at the pixel, up to ten seconds.
wait_pixel() {
    for _ in $(seq 1 40); do
        [ "$(pixel "$1" "$2")" = "$3" ] && return 0
        sleep 0.25
    done
    return 1
}
click() {
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    xdotool mouseup 1
    sleep 0.3
}
key() {
    xdotool key "$1"
    sleep 0.3
}

# Colour 15 (white): F5, colour 0 wraps to 15, RETURN.
key F5
key Left
key Return
# The first hair: the root, then the tip chosen with the rubber band following the pointer.
click 100 100
xdotool mousemove --window "$window" 200 150
# Halfway along the band from (100, 100) to (200, 150): lit while the tip is chosen.
wait_pixel 150 125 FFFFFF || fail "no rubber band on the window while the tip is chosen"
click 200 150
click 400 300
click 420 200
# Grow: F1, any key for the question, then 20 steps of 5 retraces.
key F1
key space
sleep 2.5

differing=unknown
for _ in $(seq 1 40); do
    import -window "$window" "png:$out/window.png" 2>/dev/null || { sleep 0.25; continue; }
    if "$png_diff" "$out/expected.png" "$out/window.png" >"$out/diff.txt" 2>&1; then
        differing=0
        break
    fi
    differing=$(tail -n 1 "$out/diff.txt")
    sleep 0.25
done

key Escape
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after ESC"
wait "$pid"
[ "$differing" = "0" ] || fail "the window differs from the headless run: $differing (see $out)"

# The session's own tape replays headless to the same picture.
grep -q '^# .*--seed 7' "$out/session.tape" || fail "the saved tape does not give the seed"
grep -q 'press left' "$out/session.tape" || fail "the saved tape has no mouse press"
# The tape ends with the ESC that ended the session: the picture is taken just before it.
sed -e '$d' "$out/session.tape" >"$out/session_without_esc.tape"
echo "shot $out/replayed.png" >>"$out/session_without_esc.tape"
"$vilo" --headless --seed 7 --input "$out/session_without_esc.tape" >/dev/null 2>&1
"$png_diff" "$out/expected.png" "$out/replayed.png" ||
    fail "the saved session does not replay to the same picture (see $out)"
echo "run_editor_window_test: the window and the replayed session match the headless run"
exit 0
