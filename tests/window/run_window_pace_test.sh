#!/bin/bash
# The machine's pace in a real window: a hair script loads the sample picture, recorded with
# --record. The copy to the display page takes about 13 frames of the PC-9801's time, which the
# window waits out in real time, so the recording shows the picture building up over several
# frames: each one adds even rows below those shown and odd rows above those shown, starting from
# the top row and from the bottom row above the cleared message band.
#
# Usage: run_window_pace_test.sh VILO GIF_INFO SCRIPT PICTURE_DIR OUT_DIR
set -u

if [ $# -ne 5 ]; then
    echo "usage: $0 VILO GIF_INFO SCRIPT PICTURE_DIR OUT_DIR" >&2
    exit 2
fi
vilo=$1 gif_info=$2 script=$3 pictures=$4 out=$5

. "$(dirname "$0")/in_xvfb.sh"
in_xvfb "$0" "$@" -- xdotool import compare

mkdir -p "$out"
rm -rf "${out:?}"/*

# The screen at the completion prompt, from a headless run of the same script: its tape's one
# step, taken at the first wait for input, is the screenshot.
echo "shot $out/done.png" >"$out/done.tape"
"$vilo" --headless --seed 1 --drive A="$pictures" --input "$out/done.tape" "$script" \
    >"$out/done.stdout.txt" 2>&1
[ -f "$out/done.png" ] || { echo "run_window_pace_test: the headless run made no picture" >&2; exit 1; }

# The window without its legend: it shows the screen alone, as the captures compared do.
"$vilo" --scale 1 --legend off --seed 1 --drive A="$pictures" --record "$out/load.gif" "$script" \
    >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!

find_window
# Start-up, the plane files' reads and the copy take under two seconds of the machine's time;
# up to 30 seconds for the window to show the completion prompt.
poll 120 0.25 shows "$out/done.png" ||
    fail "the window did not show the completion prompt: $differing pixels differ from $out/done.png"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
xdotool key Return
wait_ended "the run did not end after RETURN at the completion prompt"

"$gif_info" --rows "$out/load.gif" >"$out/gif.txt" || fail "no readable recording"
# The frames of the build-up: runs of every other row (or single rows), the even rows going down
# from the top and the odd rows coming up from the bottom, each frame going on where the one
# before ended (checked until the middle of the page, after which the even rows go on down in
# the lower half and the odd rows up in the upper half). The band of rows 384 to 399 is black on both pages,
# so the odd rows show from row 383 up.
awk '
    /rows changed:/ {
        sub(/.*rows changed: /, "")
        top = -1; bottom = -1; whole = 0
        for (i = 1; i <= NF; ++i) {
            n = split($i, r, /[-\/]/)
            if (n == 1) { r[2] = r[1]; r[3] = 2 }
            if (r[3] != 2) { whole = 1; break }
            if (r[1] % 2 == 0) { top = r[1]; topEnd = r[2] } else { bottom = r[2]; bottomEnd = r[1] }
        }
        if (whole || top < 0) next
        if (top > 198) { ++later; next } # past the middle: the even rows go on down
        if (top > (frames == 0 ? 0 : lastTop + 2)) { print "even rows skipped before " top; bad = 1 }
        if (bottom >= 0 && bottom < lastBottom - 2) { print "odd rows skipped after " bottom; bad = 1 }
        lastTop = topEnd; if (bottom >= 0) lastBottom = bottomEnd; ++frames
    }
    BEGIN { lastBottom = 385 }
    END {
        if (frames < 2 || frames + later < 5) {
            print "only " frames + later " frames of the build-up"; bad = 1
        }
        exit bad
    }' "$out/gif.txt" || fail "the picture did not build up in the interlaced order (see $out/gif.txt)"
echo "run_window_pace_test: the picture built up over $(grep -c '/2' "$out/gif.txt") frames"
exit 0
