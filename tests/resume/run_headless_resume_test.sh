#!/bin/bash
# Headless --resume of session files written here, as a real-time host keeps them:
#   exit     ended by the program's own exit: its last key (ESC) is left out;
#   close    ended by the close button: its `close` is left out;
#   cut      cut off (SIGKILL): replayed whole;
#   midline  cut in the middle of its last line (a power cut): that line is left out.
# Each must give the screenshot of a headless run of the session's steps alone. Then what
# --resume refuses, with status 2 and its message: nothing kept, a script, --input.
#
# Usage: run_headless_resume_test.sh VILO PNG_DIFF OUT_DIR
set -u

if [ $# -ne 3 ]; then
    echo "usage: $0 VILO PNG_DIFF OUT_DIR" >&2
    exit 2
fi
vilo=$1
png_diff=$2
out=$3
rm -rf "$out"
mkdir -p "$out"

fail() {
    echo "$(basename "$0" .sh): $*" >&2
    exit 1
}

steps='key F5
key LEFT
key RETURN
move 100 100; press left
wait 3
release left
move 200 150
wait 30
press left
wait 3
release left
wait 20'
"$vilo" --headless --seed 7 --drive "A=$out" --screenshot "$out/expected.png" \
    --input <(echo "$steps") >/dev/null 2>&1
[ -f "$out/expected.png" ] || fail "the headless run of the steps made no screenshot"

# case NAME TAIL: the session's file is the steps and TAIL (printf's format: no newline unless
# it says so).
check_case() {
    local name=$1 tail=$2
    local state=$out/$name
    mkdir -p "$state/vilo/sessions"
    {
        echo "# vilo input tape; replay: vilo --headless --seed 7 --input x.tape"
        echo "# session drive A=$out"
        echo "$steps"
        printf "$tail"
    } >"$state/vilo/sessions/20260101-120000-000.tape"
    XDG_STATE_HOME=$state "$vilo" --headless --resume --screenshot "$out/$name.png" \
        >"$out/$name.stdout.txt" 2>"$out/$name.stderr.txt"
    "$png_diff" "$out/expected.png" "$out/$name.png" >"$out/$name.diff.txt" 2>&1 ||
        fail "$name: the resumed screen differs from the session's steps (see $out/$name.diff.txt)"
    [ "$(ls "$state/vilo/sessions")" = 20260101-120000-000.tape ] ||
        fail "$name: a headless run changed the kept sessions"
}
check_case exit 'wait 9\nkey ESC\n# session ended: exit\n'
check_case close 'wait 9\nclose\n# session ended: close\n'
check_case cut ''
check_case midline 'key F1'

# refused NAME MESSAGE ARGS...: --resume with ARGS ends with status 2 and the message.
refused() {
    local name=$1 message=$2
    shift 2
    local said status
    said=$(XDG_STATE_HOME=$out/none "$vilo" --headless --resume "$@" 2>&1)
    status=$?
    [ "$status" = 2 ] || fail "$name: status $status, not 2"
    [ "$said" = "vilo: $message" ] || fail "$name: said '$said', not 'vilo: $message'"
}
refused "nothing kept" "nothing to resume: no session kept in $out/none/vilo/sessions"
refused "a script" "--resume takes no script: scene.hai" scene.hai
refused "an input tape" "--resume and --input cannot go together" --input "$out/x.tape"
echo "run_headless_resume_test: each session resumed to its screen; the refusals hold"
exit 0
