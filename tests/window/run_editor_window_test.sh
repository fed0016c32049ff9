#!/bin/bash
# The editor in a real window on a virtual X server, driven by xdotool: the hair colour chosen,
# two hairs planted with real mouse clicks (the rubber band checked on the window while the tip
# is chosen), a third with instant clicks (press and release in one X batch, as a touchpad's tap
# or a scripted click comes: neither may be lost), then grown. The window's picture must equal the screenshot of a headless run of the
# same steps with the same seed, and the session's input saved with --save-input must replay
# headless to the same picture. The session kept for --resume holds the same steps.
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
in_xvfb "$0" "$@" -- xdotool import convert compare

# The editor session is kept here, beside --save-input's tape.
export XDG_STATE_HOME=$out/state
rm -rf "$XDG_STATE_HOME"
mkdir -p "$out"
rm -f "$out"/* "$out"/.session.tape.*
# The default drawing: without a graphics card, the window surface path.
# The same steps headless: the picture the window must show.
sed "s#@OUT@#$out#g" "$tape" >"$out/steps.tape"
"$vilo" --headless --seed 7 --input "$out/steps.tape" >"$out/headless.stdout.txt" 2>&1
[ -f "$out/expected.png" ] || { echo "run_editor_window_test: the headless run made no picture" >&2; exit 1; }
# Once more with a screenshot after each step, stepN.png after step N (step0.png before the
# first): what the window is to show once the editor has read a key or a press, before the next
# step is taken.
awk -v out="$out" '
    BEGIN { print "shot " out "/step0.png" }
    /^(#|shot|wait)/ { print; next }
    { print; print "shot " out "/step" ++n ".png" }' "$out/steps.tape" >"$out/shots.tape"
"$vilo" --headless --seed 7 --input "$out/shots.tape" >/dev/null 2>&1
[ -f "$out/step20.png" ] || { echo "run_editor_window_test: the headless run made no step pictures" >&2; exit 1; }

# The window without its legend: it shows the screen alone, as the captures compared do.
"$vilo" --scale 1 --legend off --seed 7 --save-input "$out/session.tape" >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!

find_window
xdotool windowfocus --sync "$window" || fail "cannot focus the window"

# The colour of the image at a screen pixel of the window (scale 1: window pixels).
pixel() {
    import -window "$window" "png:$out/probe.png" 2>/dev/null &&
        convert "$out/probe.png" -format "%[hex:p{$1,$2}]" info: 2>/dev/null
}
# The window shows the colour at the pixel.
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
# Waits up to 20 seconds for the window to show the headless run's picture after step N. Keys and
# presses are waited for so: the editor has read them once it shows what they did.
shown() {
    poll 80 0.25 shows "$out/step$1.png" "$out/probe.png" ||
        fail "after step $1 the window differs from $out/step$1.png in $differing pixels"
}
# The session's saved tape (growing in a temporary file beside its name, flushed at each step)
# has at least COUNT lines with the words: the window has delivered them to the machine.
saved() { [ "$(cat "$out"/.session.tape.* 2>/dev/null | grep -c "$2")" -ge "$1" ]; }
releases=0
# The button pressed where the pointer is, shown as step N, and let go: the release changes
# nothing on the screen, so it is waited for in the saved tape. A move needs no wait of its own:
# the press after it comes with the pointer where the move left it.
click_here() {
    xdotool mousedown 1
    shown "$1"
    xdotool mouseup 1
    releases=$((releases + 1))
    poll 80 0.25 saved "$releases" 'release left' ||
        fail "the release of click $releases was not delivered"
}
click() {
    xdotool mousemove --window "$window" "$1" "$2"
    click_here "$3"
}
key() {
    xdotool key "$1"
    shown "$2"
}

# The editor's first screen, before any input.
shown 0
# Colour 15 (white): F5, colour 0 wraps to 15, RETURN.
key F5 1
key Left 2
key Return 3
# The first hair: the root, then the tip chosen with the rubber band following the pointer.
click 100 100 4
xdotool mousemove --window "$window" 200 150
# Halfway along the band from (100, 100) to (200, 150): lit while the tip is chosen.
poll 40 0.25 pixel_is 150 125 FFFFFF || fail "no rubber band on the window while the tip is chosen"
click_here 7
click 400 300 9
xdotool mousemove --window "$window" 420 200
click_here 12
# The third hair's root and tip, each an instant click: the window must show each planted.
xdotool mousemove --window "$window" 300 250 click 1
shown 15
xdotool mousemove --window "$window" 330 180 click 1
shown 18
# Grow: F1, any key for the question, then 20 steps of 5 retraces.
key F1 19
xdotool key space

# Captures until the grown picture is shown, up to 30 seconds.
differing=unknown
window_grown() {
    import -window "$window" "png:$out/window.png" 2>/dev/null || return 1
    if "$png_diff" "$out/expected.png" "$out/window.png" >"$out/diff.txt" 2>&1; then
        differing=0
        return 0
    fi
    differing=$(tail -n 1 "$out/diff.txt")
    return 1
}
poll 120 0.25 window_grown

xdotool key Escape
wait_ended "the program did not end after ESC"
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
# The session kept beside it holds the same steps, and says it ended by the program's exit.
kept=$(ls "$XDG_STATE_HOME"/vilo/sessions/*.tape 2>/dev/null)
[ "$(echo "$kept" | grep -c .)" = 1 ] || fail "the session was not kept beside --save-input"
diff <(grep -v '^#' "$out/session.tape") <(grep -v '^#' "$kept") >"$out/kept.diff" ||
    fail "the kept session's steps differ from --save-input's (see $out/kept.diff)"
[ "$(tail -n 1 "$kept")" = "# session ended: exit" ] || fail "the kept session does not tell its exit"
echo "run_editor_window_test: the window and the replayed session match the headless run"
exit 0
