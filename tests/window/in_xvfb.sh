# Sourced by the window tests: the first time through, checks that the tools named exist and runs
# the calling script again inside a virtual X server of its own (its screen VILO_XVFB_SCREEN, by
# default 1024x768x24); inside it, returns at once.
#   in_xvfb SCRIPT_ARGS... -- TOOL...   (call as: in_xvfb "$0" "$@" -- xdotool import ...)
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
    exec xvfb-run -a -s "-screen 0 ${VILO_XVFB_SCREEN:-1024x768x24}" "${args[@]}"
}
