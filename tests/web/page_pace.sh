#!/usr/bin/env bash
# The page keeps the PC-9801's pace as the native window does: a hair script that loads the
# sample picture takes as long on the page, in both builds, as in vilo's window, from its first
# frame that is not all black to its first wait for input, within 1% (the median of five runs of
# each). The window's time is vilo_pace_probe's (vilo's program in vilo's window host, in a
# virtual X server), the page's what the page notes (vilo.firstLit(), the first 'waiting'); the
# machine's own time, from the probe's headless run, is printed beside them, and the window is
# held to it too.
#   page_pace.sh PACE_PROBE SOURCE_DIR SITE_DIR OUT_DIR
set -u
probe=$1 source=$2 site=$3 out=$4
. "$source/tests/window/in_xvfb.sh"
in_xvfb "$0" "$@" -- node
. "$source/tests/web/serve_site.sh"
rm -rf "$out"; mkdir -p "$out"

script=$source/tests/program/picture/picture.hai
runs=5
probe_args=(--seed 1 --drive A="$source/assets/samples" "$script")

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# lit_to_wait FILE: the milliseconds the probe printed into FILE.
lit_to_wait() { sed -n 's/^lit to wait: \([0-9.]*\) ms$/\1/p' "$1"; }

timeout 60 "$probe" --headless "${probe_args[@]}" >"$out/headless.txt" 2>&1
machine=$(lit_to_wait "$out/headless.txt")
[ -n "$machine" ] || fail "the headless run timed nothing (see $out/headless.txt)"

for i in $(seq $runs); do
    timeout 60 "$probe" --scale 1 --legend off "${probe_args[@]}" >"$out/window$i.txt" 2>&1
    lit_to_wait "$out/window$i.txt" | grep . || fail "the window timed nothing (see $out/window$i.txt)"
done >"$out/window.txt"
window=$(median <"$out/window.txt")

b64url() { base64 -w0 "$1" | tr '+/' '-_' | tr -d '='; }
page_url() { echo "$url?seed=1&legend=off#scene=$(b64url "$script")"; }
page_times() { # BUILD: the page's times, one a line, for the build named
    for i in $(seq $runs); do
        node "$source/web/tools/page_shot.mjs" "$(page_url)" "$out/$1$i.png" --until waiting \
            >"$out/$1$i.json" 2>"$out/$1$i.err" || fail "the page did not run (see $out/$1$i.err)"
        node -e '
            const m = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
            if (m.build !== process.argv[2]) throw new Error(`the page ran the ${m.build} build`);
            console.log(m.litToWaitMs);' "$out/$1$i.json" "$1" ||
            fail "no time from the page (see $out/$1$i.json)"
    done
}
serve_site "$source" "$site" "$out/serve.txt"
page_times worker >"$out/worker.txt"
kill "$server"; server=
serve_site "$source" "$site" "$out/serve-plain.txt" --no-isolation
page_times single >"$out/single.txt"

echo "first lit frame to the first wait, median of $runs (ms): the machine $machine," \
    "the window $window, the page's worker build $(median <"$out/worker.txt")," \
    "its single-thread build $(median <"$out/single.txt")"
bad=0
within() { # WHAT TIME REFERENCE REFERENCE_NAME
    awk -v t="$2" -v r="$3" 'BEGIN { d = (t - r) / r; exit !(d <= 0.01 && d >= -0.01) }' ||
        { echo "page_pace: $1 took $2 ms, more than 1% from $4's $3 ms" >&2; bad=1; }
}
within "the window" "$window" "$machine" "the machine"
within "the page's worker build" "$(median <"$out/worker.txt")" "$window" "the window"
within "the page's single-thread build" "$(median <"$out/single.txt")" "$window" "the window"
exit $bad
