# Sourced by the test scripts: their one way of waiting for a state.
#
# poll TRIES PAUSE COMMAND...: runs COMMAND until it succeeds, at most TRIES times PAUSE seconds
# apart; false if it never did. COMMAND is run anew each time (a function, when what it looks at
# must be expanded anew, such as a glob), so every wait is bounded and none can hang.
poll() {
    local tries=$1 pause=$2 i
    shift 2
    for ((i = 0; i < tries; ++i)); do
        "$@" && return 0
        sleep "$pause"
    done
    return 1
}
