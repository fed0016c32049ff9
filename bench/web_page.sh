#!/usr/bin/env bash
# The page's targets, measured:
# - WebModuleSizes: vilo.wasm and vilo-async.wasm gzipped (gzip -9), each at most 400 KB.
# - WebFirstFrame: the editor's page loaded in headless chromium, each build (with and without
#   the isolation headers), until its first frame is drawn on the canvas (vilo.firstFrame(),
#   since the page's start; the median of three). Target: within a second.
# - WebWorkerHeadlessPlayback: a hair script of 500 hairs at density 99, curl 30 and speed 0 on
#   the sample picture, played `--headless --seed 1` by the native vilo (wall time of the
#   process, the best of five) and by vilo.wasm in a worker of headless chromium (from its
#   instance made to its exit, the best of five; the module compiled once before). Target: the
#   worker within twice the native time.
# - WebUndoLatency: an editor session of 513 steps (the hairs' colour and speed, 500 hairs planted
#   with the mouse, the density set to 99, ten growths) typed into vilo.wasm as the page's worker
#   runs it, in headless chromium (web_undo.mjs), then 20 Ctrl+Z and 20 Ctrl+Y in turn, each timed
#   from the host taking the key to the frame it presents. Target: at most 100 ms each.
#   web_page.sh VILO SITE_DIR
set -euo pipefail
vilo=$1 site=$2
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill $server 2>/dev/null; rm -rf "$work"' EXIT

python3 - "$work/GROWTH.HAI" <<'PY'
import sys
seed = 7
lines = ["; 500 hairs, density 99, curl 30, speed 0", "F,A:HEAD", "M,99", "C,30", "I, 1", "S, 0"]
for _ in range(500):
    seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
    lines.append("K,%d,%d,%d,%d" % (40 + (seed >> 8) % 560, 30 + (seed >> 4) % 330,
                                    40 + (seed >> 12) % 80, (seed >> 16) % 360))
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY

python3 - "$work/session.tape" <<'PY'
import sys
# Yellow hairs (the first colour draws black on the black page), speed 0, then the hairs, each
# root and tip clicked, the density raised from 1 to 99, and ten growths.
out = ["key F5", "key LEFT", "key LEFT", "key RETURN", "key F4"] + ["key DOWN"] * 5 + ["key RETURN"]
seed = 7
for _ in range(500):
    seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
    x, y = 40 + (seed >> 8) % 560, 90 + (seed >> 4) % 280
    tip_x, tip_y = x - 40 + (seed >> 12) % 81, y - 20 - (seed >> 16) % 60
    out += ["move %d %d; press left" % (x, y), "release left", "move %d %d" % (tip_x, tip_y),
            "press left", "release left"]
out += ["key F2"] + ["key UP"] * 98 + ["key RETURN"] + ["key F1", "key RETURN"] * 10
open(sys.argv[1], "w").write("\n".join(out) + "\n")
PY

native=
for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$vilo" --headless --seed 1 --drive A="$source/assets/samples" "$work/GROWTH.HAI" \
        </dev/null >/dev/null 2>&1 || [ $? -eq 1 ]
    ms=$(( ($(date +%s%N) - start) / 1000 ))
    [ -z "$native" ] || [ "$ms" -lt "$native" ] && native=$ms
done

for module in vilo.wasm vilo-async.wasm; do
    bytes=$(gzip -9 -c "$site/$module" | wc -c)
    echo "WebModuleSizes  $module $(( bytes / 1024 )) KB gzipped  target: at most 400 KB$(
        [ "$bytes" -le $((400 * 1024)) ] || echo "  MISSED")"
done

serve() { # [serve.mjs OPTIONS]: the site served, its address in $url
    [ -n "$server" ] && kill $server 2>/dev/null
    node "$source/web/tools/serve.mjs" --port 0 "$@" "$site" >"$work/serve.txt" 2>&1 &
    server=$!
    url=
    for _ in $(seq 100); do grep -q '^serving ' "$work/serve.txt" && break; sleep 0.1; done
    url=$(sed -n 's/^serving //p' "$work/serve.txt")
    [ -n "$url" ] || { echo "web_page: the server did not start" >&2; exit 1; }
}
first_frame() { # BUILD: the median of three first frames of the editor's page
    for i in 1 2 3; do
        node "$source/web/tools/page_shot.mjs" "$url?editor" "$work/shot.png" --until waiting |
            node -e 'let s = ""; process.stdin.on("data", (d) => s += d).on("end", () => {
                const m = JSON.parse(s);
                if (m.build !== process.argv[1]) throw new Error(`the page ran the ${m.build} build`);
                console.log(m.firstFrameMs); });' "$1"
    done | sort -g | sed -n 2p
}
serve --no-isolation
single=$(first_frame single)
serve
worker=$(first_frame worker)
for build in worker single; do
    ms=${!build}
    echo "WebFirstFrame  the $build build ${ms%.*} ms after the page's start  target: within 1000 ms$(
        awk -v t="$ms" 'BEGIN { exit !(t > 1000) }' && echo "  MISSED")"
done
node "$source/web/tools/worker_playback.mjs" "$url" "$work/GROWTH.HAI" 5 >"$work/worker.json"
node -e '
    const m = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    const nativeMs = Number(process.argv[2]) / 1000;
    if (m.status !== 1) throw new Error(`the worker run ended with ${m.status}: ${m.stderr}`);
    const best = Math.min(...m.runsMs);
    const ratio = best / nativeMs;
    console.log(`WebWorkerHeadlessPlayback  native ${nativeMs.toFixed(1)} ms, worker ${best.toFixed(1)} ms` +
        ` (runs ${m.runsMs.map((t) => t.toFixed(0)).join(" ")}; module compiled in ${m.compileMs.toFixed(0)} ms)` +
        `  times_native=${ratio.toFixed(2)}  target: at most 2${ratio <= 2 ? "" : "  MISSED"}`);
' "$work/worker.json" "$native"
node "$source/bench/web_undo.mjs" "$url" "$work/session.tape" 40 >"$work/undo.json"
node -e '
    const m = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    if (m.status !== 1 || m.undoMs.length + m.redoMs.length !== 40)
        throw new Error(`the undo session ended with ${m.status}: ${m.stderr}`);
    const mean = (v) => v.reduce((a, b) => a + b, 0) / v.length;
    const worst = Math.max(...m.undoMs, ...m.redoMs);
    console.log(`WebUndoLatency  the worker build: undo ${mean(m.undoMs).toFixed(1)} ms mean,` +
        ` ${Math.max(...m.undoMs).toFixed(1)} ms max; redo ${mean(m.redoMs).toFixed(1)} ms mean,` +
        ` ${Math.max(...m.redoMs).toFixed(1)} ms max (the session typed in in` +
        ` ${(m.buildMs / 1000).toFixed(1)} s)  target: at most 100 ms${worst <= 100 ? "" : "  MISSED"}`);
' "$work/undo.json"
