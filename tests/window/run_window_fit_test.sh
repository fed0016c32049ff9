#!/bin/bash
# A window on a small screen: on an 800 x 600 virtual X server, `--scale 3` does not fit, so the
# window comes out at scale 1 with a warning, its legend under the picture (640 x 448), and asks
# not to be made smaller. The title names the
# script playing, in UTF-8 (_NET_WM_NAME) in a UTF-8 locale and in none (the C locale); F12 shows
# where the screenshot went in the title for a while, then the title returns.
#
# Usage: run_window_fit_test.sh VILO SCRIPT OUT_DIR
set -u

if [ $# -ne 3 ]; then
    echo "usage: $0 VILO SCRIPT OUT_DIR" >&2
    exit 2
fi
vilo=$1
script=$2
out=$3

export VILO_XVFB_SCREEN=800x600x24
. "$(dirname "$0")/in_xvfb.sh"
in_xvfb "$0" "$@" -- xdotool xprop

mkdir -p "$out"
rm -rf "${out:?}"/*
export XDG_PICTURES_DIR=$out/pictures
name=$(basename "$script")

# In the script's folder, drive A: of the run, where it finds its pictures.
cd "$(dirname "$script")" || exit 2
pid=

# The window's title as the window manager reads it: _NET_WM_NAME, in UTF-8.
net_wm_name() {
    LC_ALL=C.UTF-8 xprop -id "$window" -notype _NET_WM_NAME 2>/dev/null |
        sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'
}

# The window's title, into $title, matches the pattern (a shell pattern).
title_is() {
    title=$(net_wm_name)
    # shellcheck disable=SC2053
    [[ $title == $1 ]]
}
# Waits up to ten seconds for the window's title to match the pattern.
wait_title() { poll 40 0.25 title_is "$1"; }

# The title in UTF-8 whatever the locale: a UTF-8 one, and none at all.
for locale in C.UTF-8 ""; do
    env -u LC_ALL -u LC_CTYPE -u LANG ${locale:+LANG=$locale} "$vilo" --seed 1 "$script" \
        >/dev/null 2>&1 &
    pid=$!
    find_window "LANG=${locale:-unset}"
    wait_title "vilo — $name" ||
        fail "with LANG=${locale:-unset} the title is '$title', not 'vilo — $name'"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
done

env -u LC_ALL -u LC_MESSAGES -u LANG "$vilo" --scale 3 --seed 1 "$script" >"$out/stdout.txt" \
    2>"$out/stderr.txt" &
pid=$!

find_window
wait_title "vilo — $name" || fail "the window's title is '$title', not 'vilo — $name'"
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "640x448" ] || fail "the window is $geometry, not 640x448 (scale 1 with the legend)"
xprop -id "$window" WM_NORMAL_HINTS | grep -q "minimum size: 640 by 448" ||
    fail "the window does not ask to be at least 640 by 448: $(xprop -id "$window" WM_NORMAL_HINTS)"
grep -qx "vilo: --scale 3 does not fit the desktop; using 1" "$out/stderr.txt" ||
    fail "no warning about the scale on standard error (see $out/stderr.txt)"

xdotool windowfocus --sync "$window" || fail "cannot focus the window"
xdotool key F12
wait_title "vilo — screenshot saved to $out/pictures/vilo-*.png" ||
    fail "the title did not say where the screenshot went: '$title'"
ls "$out"/pictures/vilo-*.png >/dev/null 2>&1 || fail "no screenshot in $out/pictures"
wait_title "vilo — $name" || fail "the title did not return after the screenshot: '$title'"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "run_window_fit_test: scale 1 with a warning and the legend on an 800 x 600 screen; the titles as expected"
exit 0
