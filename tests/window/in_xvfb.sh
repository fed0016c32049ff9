# Sourced by the window tests: what every one of them starts with and waits with.
#
#   in_xvfb SCRIPT_ARGS... -- TOOL...   (call as: in_xvfb "$0" "$@" -- xdotool import ...)
# The first time through, checks that the tools named exist and runs the calling script again
# inside a virtual X server of its own (its screen VILO_XVFB_SCREEN, by default 1024x768x24), with
# no sound device (SDL's dummy audio: no audio noise); inside it, returns at once.
in_xvfb() {
    [ -n "${VILO_WINDOW_TEST_INNER:-}" ] && return 0
    local args=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
    shift
    for tool in xvfb-run "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "$(basename "${args[0]}"): $tool is not installed" >&2
            exit 2
        fi
    done
    export VILO_WINDOW_TEST_INNER=1
    export SDL_AUDIODRIVER=dummy
    exec xvfb-run -a -s "-screen 0 ${VILO_XVFB_SCREEN:-1024x768x24}" "${args[@]}"
}

# The bounded wait, poll, that every wait of the window tests is.
. "$(dirname "${BASH_SOURCE[0]}")/../support/poll.sh"

# fail MESSAGE...: the message on standard error under the script's name; the program started
# as $pid (if any) is ended; the test fails.
fail() {
    echo "$(basename "$0" .sh): $*" >&2
    if [ -n "${pid:-}" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    exit 1
}

# find_window [WHAT]: the window of the program $pid into $window, waiting up to 20 seconds for
# it (by the process, not the title: a UTF-8 locale makes the name unreliable to search).
find_window() {
    window=$(timeout 20 xdotool search --sync --pid "$pid" | head -n 1)
    [ -n "$window" ] || fail "the window did not appear${1:+ ($1)}"
}

# running: the program $pid has not ended.
running() { kill -0 "$pid" 2>/dev/null; }
ended() { ! running; }

# wait_ended MESSAGE: waits up to ten seconds for the program $pid to end, and fails with the
# message if it does not; its status is then in $status.
wait_ended() {
    poll 100 0.1 ended || fail "$1"
    wait "$pid"
    status=$?
}

# shows PNG [CAPTURE [DIFF]]: the window $window, captured into CAPTURE (by default
# $out/capture.png), equals PNG pixel for pixel; the number of differing pixels is in $differing
# and, with DIFF, an image of them in DIFF.
shows() {
    local capture=${2:-$out/capture.png} diff=null:
    [ -n "${3:-}" ] && diff=png:$3
    differing=unknown
    import -window "$window" "png:$capture" 2>/dev/null || return 1
    differing=$(compare -metric AE "$1" "$capture" "$diff" 2>&1 >/dev/null)
    [ "$differing" = 0 ]
}
