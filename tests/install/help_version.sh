#!/usr/bin/env bash
# vilo and vilo-picture: -h and -V are --help and --version, exit 0, and print to standard output;
# the version printed is VERSION. vilo's help says in English what the editor's keys do. A bad
# option or value of vilo's is one line and a pointer to --help on standard error, status 2
# (vilo-picture's usage errors are one line of their own, tested with the tool). Without a
# display (none named, or one that does not answer) vilo's message is the only line. Both helps
# fit a terminal of 80 columns.
# Usage: help_version.sh VILO VILO_PICTURE VERSION
set -u
vilo=$(realpath "$1") picture=$(realpath "$2") version=$3
fail() { echo "FAIL: $*"; exit 1; }

check() { # NAME EXPECTED-PATTERN ARGS...
    local name=$1 pattern=$2; shift 2
    local out status
    out=$(timeout 20 "$name" "$@" 2>/dev/null); status=$?
    [ $status -eq 0 ] || fail "$name $* exited $status"
    grep -qE -- "$pattern" <<<"$out" || fail "$name $* printed no '$pattern'"
    printf '%s' "$out"
}

a=$(check "$vilo" 'vilo\(6\)' --help) || exit 1
b=$(check "$vilo" 'vilo\(6\)' -h) || exit 1
[ "$a" = "$b" ] || fail "vilo -h differs from --help"
a_help=$a
grep -q 'Alt+Enter' <<<"$a" || fail "vilo --help names no Alt+Enter"
a=$(check "$vilo" '^vilo [0-9]' --version) || exit 1
b=$(check "$vilo" '^vilo [0-9]' -V) || exit 1
[ "$a" = "$b" ] || fail "vilo -V differs from --version"
[ "$a" = "vilo $version" ] || fail "vilo --version printed '$a', not 'vilo $version'"

a=$(check "$picture" '^Usage: vilo-picture' --help) || exit 1
b=$(check "$picture" '^Usage: vilo-picture' -h) || exit 1
[ "$a" = "$b" ] || fail "vilo-picture -h differs from --help"
a=$(check "$picture" '^vilo-picture [0-9]+\.[0-9]+$' --version) || exit 1
b=$(check "$picture" '^vilo-picture [0-9]+\.[0-9]+$' -V) || exit 1
[ "$a" = "$b" ] || fail "vilo-picture -V differs from --version"
[ "$a" = "vilo-picture $version" ] ||
    fail "vilo-picture --version printed '$a', not 'vilo-picture $version'"

# Every line of both helps within 80 columns, counted in characters (the help may hold UTF-8).
for command in "$vilo" "$picture"; do
    wide=$(timeout 20 "$command" --help | LC_ALL=C.UTF-8 awk 'length($0) > 80 { print length($0) ": " $0 }')
    [ -z "$wide" ] || fail "$(basename "$command") --help has lines wider than 80 columns:"$'\n'"$wide"
done

# The editor's keys, each with what it does.
for key in 'F1 +Grow' 'F2 +Density' 'F3 Curl' 'F4 Speed' 'F5 +Colour' 'F6 +Erase all' \
    'F7 +Load picture' 'F8 +Save scene' 'F9 +Palette' 'F10 +Quit' 'ESC +quits the editor' \
    'RETURN or ESC ends' 'leaves'; do
    grep -qE -- "$key" <<<"$a_help" || fail "vilo --help does not say '$key'"
done

# A bad option: its line, then where to read more; nothing on standard output.
usage_error() { # COMMAND MESSAGE ARGS...
    local command=$1 message=$2; shift 2
    local err status
    err=$(timeout 20 "$command" "$@" 2>&1 >"$tmp/stdout" </dev/null); status=$?
    local expected
    expected=$(printf '%s\n%s' "$message" \
        "Try '$(basename "$command") --help' for more information.")
    [ $status -eq 2 ] || fail "$(basename "$command") $* exited $status, not 2"
    [ "$err" = "$expected" ] ||
        fail "$(basename "$command") $* printed:"$'\n'"$err"$'\n'"not:"$'\n'"$expected"
    [ -s "$tmp/stdout" ] && fail "$(basename "$command") $* wrote to standard output"
    return 0
}
tmp=$(mktemp -d)
usage_error "$vilo" 'vilo: unknown option --bogus' --bogus
usage_error "$vilo" 'vilo: unknown option -x' -x demo.hai
usage_error "$vilo" 'vilo: option --seed needs a value' --seed
usage_error "$vilo" 'vilo: --scale needs a whole number from 1 to 16: 0' --scale 0

# No display: none named, and one named that nothing answers (no X server on it, no Wayland
# socket). Only vilo's own line is printed, no display library's. (Under the address sanitizer the
# display libraries' lasting allocations are not reported as leaks, as in the window tests.)
dead=:$((900 + RANDOM % 90))
while [ -e "/tmp/.X11-unix/X${dead#:}" ]; do dead=:$((900 + RANDOM % 90)); done
for display in none "$dead"; do
    if [ "$display" = none ]; then set -- -u DISPLAY; else set -- DISPLAY="$display"; fi
    err=$(cd "$tmp" && timeout 20 env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER "$@" \
        ASAN_OPTIONS=detect_leaks=0 "$vilo" 2>&1 >/dev/null </dev/null); status=$?
    [ $status -eq 2 ] || fail "vilo with display $display exited $status, not 2"
    [ "$(wc -l <<<"$err")" = 1 ] && grep -q '^vilo: ' <<<"$err" ||
        fail "vilo with display $display printed more than its own line:"$'\n'"$err"
done
rm -rf "$tmp"

# A script named -h after -- is a script, not the help: the run plays it (and reports it missing).
out=$(cd "$(mktemp -d)" && timeout 20 "$vilo" --headless -- -h </dev/null 2>&1); status=$?
[ $status -eq 1 ] || fail "vilo --headless -- -h exited $status, not 1"
grep -q 'Usage' <<<"$out" && fail "vilo -- -h printed the usage"
echo "ok"
