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
in_xvfb "$0" "$@" -- xdotool import compare

mkdir -p "$out"
rm -f "$out"/*.png
export SDL_AUDIODRIVER=dummy

# Captures the editor's window at 4:3, scale 2, into $out/NAME.png once two captures agree.
# The rest of the arguments are the filter options; SDL_RENDER_DRIVER chooses the path.
capture() {
    local name=$1
    shift
    "$vilo" --scale 2 --aspect 4:3 --seed 1 "$@" >"$out/$name.stdout.txt" 2>"$out/$name.stderr.txt" &
    local pid=$!
    local window
    window=$(timeout 20 xdotool search --sync --pid "$pid" | head -n 1)
    local ok=1
    if [ -n "$window" ]; then
        sleep 1
        for _ in $(seq 1 40); do
            import -window "$window" "png:$out/$name.png" 2>/dev/null &&
                import -window "$window" "png:$out/$name.again.png" 2>/dev/null &&
                [ "$(compare -metric AE "$out/$name.png" "$out/$name.again.png" null: 2>&1)" = 0 ] &&
                { ok=0; break; }
            sleep 0.25
        done
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ $ok -eq 0 ] || { echo "run_window_filter_test: no steady capture of $name" >&2; exit 1; }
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
