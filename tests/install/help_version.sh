#!/usr/bin/env bash
# vilo and vilo-picture: -h and -V are --help and --version, exit 0, and print to standard output;
# the version printed is VERSION.
# Usage: help_version.sh VILO VILO_PICTURE VERSION
set -u
vilo=$1 picture=$2 version=$3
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

# A script named -h after -- is a script, not the help: the run plays it (and reports it missing).
out=$(cd "$(mktemp -d)" && timeout 20 "$vilo" --headless -- -h </dev/null 2>&1); status=$?
[ $status -eq 1 ] || fail "vilo --headless -- -h exited $status, not 1"
grep -q 'Usage' <<<"$out" && fail "vilo -- -h printed the usage"
echo "ok"
