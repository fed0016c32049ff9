#!/bin/bash
# The sharp-bilinear filter at 4:3, scale 2, on both drawing paths: the window's own surface (no
# graphics card) and an SDL renderer with a target texture. The two captures of the editor must
# agree (within the rounding of a linear step), and differ from the nearest-neighbour picture,
# whose rows are 2 and 3 pixels tall, only by blended rows.
#
# Usage: run_window_filter_test.sh VILO OUT_DIR
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 VILO OUT_DIR" >&2
    exit 2
fi
vilo=$1
out=$2

export VILO_XVFB_SCREEN=1600x1200x24
. "$(dirname "$0")/in_xvfb.sh"
in_xvfb "$0" "$@" -- xdotool import convert compare

mkdir -p "$out"
rm -f "$out"/*.png

# The editor's first screen is complete once the hair count, written last, shows at the bottom
# right: the only light with red in it there (the labels are cyan on black).
editor_ready() {
    import -window "$window" "png:$out/$name.png" 2>/dev/null &&
        [ "$(convert "$out/$name.png" -gravity SouthEast -crop 7%x4%+0+0 +repage \
            -format '%[fx:maxima.r > 0.5]' info: 2>/dev/null)" = 1 ]
}
# Two captures in a row agree.
steady() {
    import -window "$window" "png:$out/$name.png" 2>/dev/null &&
        import -window "$window" "png:$out/$name.again.png" 2>/dev/null &&
        [ "$(compare -metric AE "$out/$name.png" "$out/$name.again.png" null: 2>&1)" = 0 ]
}
# Captures the editor's window at 4:3, scale 2, into $out/NAME.png once two captures agree.
# The rest of the arguments are the filter options; SDL_RENDER_DRIVER chooses the path.
capture() {
    local name=$1
    shift
    "$vilo" --scale 2 --aspect 4:3 --seed 1 "$@" >"$out/$name.stdout.txt" 2>"$out/$name.stderr.txt" &
    local pid=$!
    find_window "$name"
    poll 80 0.25 editor_ready || fail "the editor's first screen did not show in $name"
    poll 40 0.25 steady || fail "no steady capture of $name"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

unset SDL_RENDER_DRIVER
capture surface
capture nearest --filter nearest
SDL_RENDER_DRIVER=software capture renderer

differing=$(compare -metric AE -fuzz 2% "$out/surface.png" "$out/renderer.png" null: 2>&1)
[ "$differing" = 0 ] || {
    echo "run_window_filter_test: the renderer's picture differs from the surface's in $differing pixels" >&2
    exit 1
}
blended=$(compare -metric AE "$out/surface.png" "$out/nearest.png" null: 2>&1)
[ "$blended" != 0 ] || {
    echo "run_window_filter_test: sharp-bilinear gave the nearest-neighbour picture" >&2
    exit 1
}
echo "run_window_filter_test: both paths agree; $blended pixels blended"
exit 0
