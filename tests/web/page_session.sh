#!/bin/bash
# The page's host keeps its editor session in $XDG_STATE_HOME/vilo/sessions (XDG_STATE_HOME=/state,
# as the page gives it) and takes it up again with --resume: vilo.wasm under node, with a page of
# page_session.mjs's making. The session picks colour 15 and plants a hair; the page's input then
# ends (a close). The resumed session saves a scene with F8: it must equal the scene a native
# headless run of the same steps saves. A session that cannot be kept (/state is a file) says so
# in one line and goes on: its F8 still saves.
#
# Usage: page_session.sh NODE VILO_WASM NATIVE_VILO OUT_DIR
set -u

if [ $# -ne 4 ]; then
    echo "usage: $0 NODE VILO_WASM NATIVE_VILO OUT_DIR" >&2
    exit 2
fi
node=$1
wasm=$2
native=$3
out=$4
here=$(dirname "$0")

fail() {
    echo "$(basename "$0" .sh): $*" >&2
    exit 1
}

rm -rf "$out"
mkdir -p "$out/page/A" "$out/expected"
steps='key F5
key LEFT
key RETURN
move 100 100
press left
release left
move 200 150
press left
release left'
save='key F8
text SCENE.HAI
key RETURN'
page() { "$node" --no-warnings "$here/page_session.mjs" "$wasm" "$out/page" "$@"; }

echo "$steps" | page >"$out/session.stdout.txt" 2>"$out/session.stderr.txt"
sessions=$out/page/state/vilo/sessions
first=$(ls "$sessions"/*.tape 2>/dev/null | head -n 1)
[ -n "$first" ] || fail "the page kept no session in /state/vilo/sessions"
[[ $(basename "$first") =~ ^[0-9]{8}-[0-9]{6}-[0-9]{3}\.tape$ ]] ||
    fail "the session's name is not its time: $(basename "$first")"
[ "$(tail -n 1 "$first")" = "# session ended: close" ] || fail "the session does not end with its close"
grep -qx '# session drive A=/A' "$first" || fail "the session does not name the page's drive A:"
seed=$(sed -n '1s/.* --seed \([0-9]*\) .*/\1/p' "$first")
[ -n "$seed" ] || fail "the session's first line gives no seed"

echo "$save" | page --resume >"$out/resume.stdout.txt" 2>"$out/resume.stderr.txt"
[ -f "$out/page/A/SCENE.HAI" ] || fail "the resumed session saved no scene"
printf '%s\n%s\n' "$steps" "$save" >"$out/expected/steps.tape"
"$native" --headless --seed "$seed" --drive "A=$out/expected" --input "$out/expected/steps.tape" \
    >/dev/null 2>&1
cmp "$out/expected/SCENE.HAI" "$out/page/A/SCENE.HAI" ||
    fail "the resumed page's scene differs from the native run's"
[ "$(ls "$sessions" | wc -l)" = 2 ] || fail "the resumed session was not kept"
second=$(ls "$sessions"/*.tape | tail -n 1)
[ "$(grep -c 'press left' "$second")" = 2 ] || fail "the resumed session's file lacks the steps replayed"

mkdir -p "$out/unkept/A"
echo "not a folder" >"$out/unkept/state"
printf '%s\n%s\n' "$steps" "$save" |
    "$node" --no-warnings "$here/page_session.mjs" "$wasm" "$out/unkept" \
        >"$out/unkept.stdout.txt" 2>"$out/unkept.stderr.txt"
[ "$(grep -c '^vilo: cannot keep the session in /state/vilo/sessions: ' "$out/unkept.stderr.txt")" = 1 ] ||
    fail "a session that cannot be kept is not one line on standard error (see $out/unkept.stderr.txt)"
[ -f "$out/unkept/A/SCENE.HAI" ] || fail "a session that cannot be kept did not go on to save"
echo "page_session: kept, resumed, and the scene saved equals the native run's; unkept goes on"
