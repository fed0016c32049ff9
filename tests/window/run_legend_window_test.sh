#!/bin/bash
# The English legend in a real window on a 1920 x 1080 virtual X server: the window opens at the
# largest scale whose window, legend included, fits (2: 1280 x 896); the legend's line for the
# first run (the menu bar and the tip), read back from the window's pixels against a golden
# image and from the host's trace of each legend shown; the tip gone once a key is typed (HELP,
# which changes nothing on the screen); the
# legend of each dialog and prompt as the keys open them, and the menu's with the steps to undo;
# Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y at the menu and the steps then; F11 hides the legend and the window
# shrinks to the picture, F11 shows it again; `--screenshot` is the PC-9801's screen alone, the
# same as a headless run's with the same keys. Then the same first-run legend through a renderer,
# and a window made larger: the picture and the legend by whole steps, or filling it with --fill.
#
# Usage: run_legend_window_test.sh VILO PNG_DIFF GOLDEN OUT_DIR
set -u

if [ $# -ne 4 ]; then
    echo "usage: $0 VILO PNG_DIFF GOLDEN OUT_DIR" >&2
    exit 2
fi
vilo=$1 png_diff=$2 golden=$3 out=$4

export VILO_XVFB_SCREEN=1920x1080x24
. "$(dirname "$0")/in_xvfb.sh"
in_xvfb "$0" "$@" -- xdotool import convert

mkdir -p "$out"
rm -rf "${out:?}"/*
cd "$out" || exit 2
pid=

# The last legend the window drew, as its trace gives it.
last_legend() { tail -n 1 "$out/legend.txt" 2>/dev/null; }
legend_is() { [ "$(last_legend)" = "$1" ]; }
# key KEY LEGEND: the key typed, and the window's legend then says LEGEND (within ten seconds).
key() {
    xdotool key "$1"
    poll 40 0.25 legend_is "$2" || fail "after $1 the legend is '$(last_legend)', not '$2'"
}
geometry_is() {
    geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
    [ "$geometry" = "$1" ]
}
# The legend's band of the window (under the 800 rows of the picture at scale 2) matches the
# golden image.
legend_shown() {
    import -window "$window" "png:$out/window.png" 2>/dev/null &&
        convert "$out/window.png" -crop 1280x96+0+800 +repage "png:$out/legend.png" 2>/dev/null &&
        "$png_diff" "$golden" "$out/legend.png" >"$out/legend_diff.txt" 2>&1
}

menu_keys="F1 Grow · F2 Density · F3 Curl · F4 Speed · F5 Colour · F6 Erase all · F7 Load | F8 Save · F9 Palette · F10 Quit · ESC Quit at once: hairs not saved are lost"
menu="$menu_keys | Hairs: 000 · F11 legend · F12 screenshot · Shift+F12 clip · Alt+Enter fullscreen"
# The menu's legend with N steps to undo (and M to redo): each dialog left is one. The undo keys
# come before the window's own, and the last of those no longer fit.
undo() {
    if [ $# -eq 1 ]; then
        echo "$menu_keys | Hairs: 000 · Ctrl+Z Undo ($1) · F11 legend · F12 screenshot · Shift+F12 clip"
    else
        echo "$menu_keys | Hairs: 000 · Ctrl+Z Undo ($1) · Ctrl+Y Redo ($2) · F11 legend · F12 screenshot"
    fi
}
first_run="$menu_keys | Tip: F5 then ← picks a visible hair colour; F7 and A:HEAD load the sample face"
keys=(End F2 Escape F3 Escape F4 Escape F5 Escape F6 Escape F7 Escape F8 Escape F9 Escape F1 Escape)
legends=(
    "$menu" # HELP only rings the bell, yet the tip goes; it is no step
    "Density: ↑ ↓ change, ESC or RETURN done" "$(undo 1)"
    "Curl: ↑ ↓ change, ESC or RETURN done" "$(undo 2)"
    "Speed (retraces between steps, higher is slower): ↑ ↓ change, ESC or RETURN done" "$(undo 3)"
    "Colour: ← → pick a hair colour, ESC or RETURN done" "$(undo 4)"
    "Erase all planted hairs? RETURN erases them, any other key keeps them." "$(undo 5)"
    "Load picture: type a name (A:HEAD is the sample face) · RETURN loads, ESC leaves" "$(undo 6)"
    "Save scene: type a name · RETURN saves, ESC leaves" "$(undo 7)"
    "Palette: ← → entry, red, green or blue, ↑ ↓ change, ESC or RETURN done" "$(undo 8)"
    "No hair planted yet (^_^): click a root, then a tip. Any key goes back." "$(undo 9)"
)

env -u LC_ALL -u LC_MESSAGES -u LANG VILO_LEGEND_TRACE="$out/legend.txt" "$vilo" --seed 1 \
    --screenshot "$out/screenshot.png" >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
find_window
poll 40 0.25 geometry_is 1280x896 || fail "the window is $geometry, not 1280x896 (scale 2 and the legend)"
poll 40 0.25 legend_is "$first_run" || fail "the first run's legend is '$(last_legend)'"
poll 40 0.25 legend_shown || fail "the legend's pixels differ from $golden: $(tail -n 1 "$out/legend_diff.txt") (see $out/legend.png)"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"

for i in "${!keys[@]}"; do key "${keys[$i]}" "${legends[$i]}"; done
# The window's undo keys at the menu: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo.
key ctrl+z "$(undo 8 1)"
key ctrl+z "$(undo 7 2)"
key ctrl+shift+z "$(undo 8 1)"
key ctrl+y "$(undo 9)"

xdotool key F11
poll 40 0.25 geometry_is 1280x800 || fail "with the legend hidden the window is $geometry, not 1280x800"
xdotool key F11
poll 40 0.25 geometry_is 1280x896 || fail "with the legend shown again the window is $geometry, not 1280x896"
key F10 "Quit? RETURN quits, any other key goes back."
xdotool key Return
wait_ended "the program did not end after F10 and RETURN"

# The same keys headless: the same screenshot, the PC-9801's screen alone.
{
    for k in "${keys[@]}"; do
        case $k in Escape) echo "key ESC" ;; End) echo "key HELP" ;; *) echo "key $k" ;; esac
    done
    printf 'key F10\nkey RETURN\n'
} >"$out/keys.tape"
"$vilo" --headless --seed 1 --input "$out/keys.tape" --screenshot "$out/headless.png" \
    >/dev/null 2>&1
"$png_diff" "$out/headless.png" "$out/screenshot.png" >"$out/screenshot_diff.txt" 2>&1 ||
    fail "--screenshot differs from the headless run's: $(tail -n 1 "$out/screenshot_diff.txt")"

# Through SDL's software renderer (a texture for the legend) the legend looks the same.
rm -f "$out/legend.txt"
env -u LC_ALL -u LC_MESSAGES -u LANG SDL_RENDER_DRIVER=software \
    VILO_LEGEND_TRACE="$out/legend.txt" "$vilo" --seed 1 >/dev/null 2>&1 &
pid=$!
find_window "with a renderer"
poll 40 0.25 legend_is "$first_run" || fail "with a renderer the first run's legend is '$(last_legend)'"
poll 40 0.25 legend_shown || fail "with a renderer the legend's pixels differ from $golden: $(tail -n 1 "$out/legend_diff.txt")"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# A window made 1500 x 950: by whole steps the picture and its legend stay at scale 2 (up to
# x 1390, y 923), with --fill they fill it (the legend's band to x 1428, y 949).
pixel_is() {
    import -window "$window" "png:$out/resized.png" 2>/dev/null &&
        [ "$(convert "$out/resized.png" -format "%[hex:p{$1,$2}]" info: 2>/dev/null)" = "$3" ]
}
for fill in "" --fill; do
    env -u LC_ALL -u LC_MESSAGES -u LANG "$vilo" --seed 1 $fill >/dev/null 2>&1 &
    pid=$!
    find_window "${fill:-without --fill}"
    xdotool windowsize "$window" 1500 950
    poll 40 0.25 geometry_is 1500x950 || fail "the window is $geometry, not 1500x950"
    expected=000000
    [ -n "$fill" ] && expected=202020
    poll 40 0.25 pixel_is 1420 940 "$expected" ||
        fail "${fill:-without --fill}: the window at 1420,940 is not $expected (see $out/resized.png)"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
done

echo "run_legend_window_test: the legend of the first run, of ${#keys[@]} keys' dialogs and prompts, F11, --screenshot and --fill as expected"
exit 0
