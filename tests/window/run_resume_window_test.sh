#!/bin/bash
# An editor session in a real window, ended in each of three ways, then taken up again with
# --resume in a new window:
#   esc    ESC at the menu: the program exits by itself;
#   close  the window's close button (WM_DELETE_WINDOW);
#   kill   SIGKILL of the window's process: the session is cut off.
# Each session picks colour 15 and plants one hair with real clicks. Its kept file must say how
# it ended. The resumed window must show the session's last screen, pixel for pixel as a
# headless run of the same steps shows it, and as headless --resume shows it. Ctrl+Z there must
# undo the hair replayed, and Ctrl+Y redo it. A scene F8 then writes must equal the one the
# session would have saved.
#
# Usage: run_resume_window_test.sh VILO PNG_DIFF WINDOW_CLOSE OUT_DIR
set -u

if [ $# -ne 4 ]; then
    echo "usage: $0 VILO PNG_DIFF WINDOW_CLOSE OUT_DIR" >&2
    exit 2
fi
vilo=$1
png_diff=$2
window_close=$3
out=$4

. "$(dirname "$0")/in_xvfb.sh"
in_xvfb "$0" "$@" -- xdotool import compare

rm -rf "$out"
mkdir -p "$out"

# The session's steps as a tape, and the scene F8 saves after them.
cat >"$out/steps.tape" <<'EOF'
key F5
key LEFT
key RETURN
move 100 100; press left
release left
move 200 150
press left
release left
EOF
mkdir -p "$out/expected"
{
    cat "$out/steps.tape"
    echo "shot $out/expected/last.png"
    echo "key F8"
    echo "shot $out/expected/dialog.png"
    echo "text SCENE.HAI"
    echo "key RETURN"
} >"$out/expected/save.tape"
"$vilo" --headless --seed 7 --drive "A=$out/expected" --input "$out/expected/save.tape" \
    >/dev/null 2>"$out/expected/stderr.txt"
[ -f "$out/expected/SCENE.HAI" ] && [ -f "$out/expected/dialog.png" ] ||
    fail "the headless run saved no scene or no picture (see $out/expected)"

# Without the hair: what an undo after the resume must show, the pointer where the session left it.
{
    head -n 3 "$out/steps.tape"
    echo "move 200 150"
    echo "shot $out/expected/undone.png"
} >"$out/expected/undone.tape"
"$vilo" --headless --seed 7 --drive "A=$out/expected" --input "$out/expected/undone.tape" \
    >/dev/null 2>&1
[ -f "$out/expected/undone.png" ] || fail "the headless run without the hair made no picture"

# The kept session file of the case being run.
session_file() { ls "$XDG_STATE_HOME"/vilo/sessions/*.tape 2>/dev/null | tail -n 1; }
# The newest session file has begun: the program waits for input at the editor's menu.
begun() { grep -q '^# vilo input tape' "$(session_file)" 2>/dev/null; }
# The newest session file has at least COUNT lines with the words.
saved() { [ "$(grep -c "$2" "$(session_file)" 2>/dev/null)" -ge "$1" ]; }
# The scene the resumed session saved is there.
scene_saved() { [ -f "$dir/SCENE.HAI" ]; }

# run_case NAME ENDING_LINE: the session ended the case's way, then resumed. ENDING_LINE is the
# last line its file must have ("" for none).
run_case() {
    local name=$1 ending=$2
    dir=$out/$name
    mkdir -p "$dir"
    export XDG_STATE_HOME=$dir/state
    cd "$dir" || fail "no folder $dir"

    "$vilo" --scale 1 --legend off --seed 7 >"$dir/session.stdout.txt" 2>"$dir/session.stderr.txt" &
    pid=$!
    find_window "$name: the session"
    xdotool windowfocus --sync "$window" || fail "$name: cannot focus the window"
    poll 80 0.25 begun || fail "$name: the session's file did not begin"
    xdotool key F5
    poll 80 0.25 saved 1 'key F5' || fail "$name: F5 was not delivered"
    xdotool key Left Return
    poll 80 0.25 saved 1 'key RETURN' || fail "$name: RETURN was not delivered"
    xdotool mousemove --window "$window" 100 100 click 1
    poll 80 0.25 saved 1 'release left' || fail "$name: the root's click was not delivered"
    xdotool mousemove --window "$window" 200 150 click 1
    poll 80 0.25 saved 2 'release left' || fail "$name: the tip's click was not delivered"
    poll 80 0.25 shows "$out/expected/last.png" "$dir/before.png" ||
        fail "$name: the session's window differs from the headless run in $differing pixels"

    case $name in
    esc) xdotool key Escape ;;
    close) "$window_close" "$window" || fail "$name: the close was not sent" ;;
    kill) kill -KILL "$pid" ;;
    esac
    wait_ended "$name: the session did not end"
    local last
    last=$(tail -n 1 "$(session_file)")
    if [ -n "$ending" ]; then
        [ "$last" = "$ending" ] || fail "$name: the session file ends with '$last', not '$ending'"
    else
        grep -q '^# session ended' "$(session_file)" && fail "$name: a killed session told an end"
    fi

    # Headless --resume gives the same screen; it keeps no session of its own.
    "$vilo" --headless --resume --screenshot "$dir/headless.png" >/dev/null 2>&1
    "$png_diff" "$out/expected/last.png" "$dir/headless.png" >"$dir/headless_diff.txt" 2>&1 ||
        fail "$name: headless --resume differs from the session's last screen (see $dir)"
    [ "$(ls "$XDG_STATE_HOME"/vilo/sessions | wc -l)" = 1 ] ||
        fail "$name: a headless run kept a session"

    "$vilo" --scale 1 --legend off --resume >"$dir/resume.stdout.txt" 2>"$dir/resume.stderr.txt" &
    pid=$!
    find_window "$name: the resumed session"
    xdotool windowfocus --sync "$window" || fail "$name: cannot focus the resumed window"
    # The pointer where the session left it.
    xdotool mousemove --window "$window" 200 150
    poll 80 0.25 shows "$out/expected/last.png" "$dir/resumed.png" ||
        fail "$name: the resumed window differs from the session's last screen in $differing pixels"
    # The undo history reaches back into the steps replayed: the hair is undone, and redone.
    xdotool key ctrl+z
    poll 80 0.25 shows "$out/expected/undone.png" "$dir/undone.png" ||
        fail "$name: an undo after the resume differs from the session without its hair"
    xdotool key ctrl+y
    poll 80 0.25 shows "$out/expected/last.png" "$dir/redone.png" ||
        fail "$name: a redo after the resume differs from the session's last screen"
    xdotool key F8
    poll 80 0.25 shows "$out/expected/dialog.png" "$dir/dialog.png" ||
        fail "$name: the resumed window shows no F8 dialog ($differing pixels differ)"
    xdotool type SCENE.HAI
    xdotool key Return
    poll 80 0.25 scene_saved || fail "$name: the resumed session saved no scene"
    cmp "$out/expected/SCENE.HAI" "$dir/SCENE.HAI" ||
        fail "$name: the resumed session's scene differs from the session's own"
    xdotool key Escape
    wait_ended "$name: the resumed session did not end"
    # The resumed session is kept too, beginning with the steps replayed.
    [ "$(ls "$XDG_STATE_HOME"/vilo/sessions | wc -l)" = 2 ] ||
        fail "$name: the resumed session was not kept"
    grep -c 'release left' "$(session_file)" | grep -qx 2 ||
        fail "$name: the resumed session's file does not hold the steps replayed"
    echo "run_resume_window_test: $name: resumed to the session's last screen and scene"
}

run_case esc "# session ended: exit"
run_case close "# session ended: close"
run_case kill ""
exit 0
