#!/usr/bin/env bash
# A headless run loads no SDL and none of its display and sound libraries: vilo links none of
# them (ldd), and a run waiting at the editor has none mapped (/proc/PID/maps). The run reads its
# tape from a FIFO: the tape's screenshot shows that the program has started and waits for input;
# the libraries are read then, and the tape's ESC ends the run.
#   headless_libraries.sh VILO OUT_DIR
set -u
vilo=$(realpath "$1") out=$2
. "$(dirname "$0")/../support/poll.sh"
fail() { echo "FAIL: $*"; failed=1; }
failed=0
rm -rf "$out" && mkdir -p "$out" && cd "$out" || exit 1
unwanted='libSDL2|libX11|libxcb|libXext|libXi|libXrandr|libwayland|libdecor|libGL|libEGL|libdrm|libgbm|libasound|libpulse|libpipewire|libjack|libsndio|libdbus|libudev'

linked=$(ldd "$vilo" 2>&1) || fail "ldd $vilo: $linked"
named=$(grep -oE "\S*($unwanted)\S*" <<<"$linked" | sort -u | tr "\n" " ")
[ -z "$named" ] || fail "vilo links SDL or its libraries: $named"

mkfifo tape
"$vilo" --headless --input tape >stdout.txt 2>stderr.txt &
pid=$!
# Opened for reading too, so that the open does not wait for a run that never started.
exec 3<>tape
printf 'shot %s/ready.png\n' "$out" >&3
started() { [ -s ready.png ]; }
if poll 400 0.05 started; then
    maps=$(cat "/proc/$pid/maps")
    libraries=$(awk '$6 ~ /\.so/ {print $6}' <<<"$maps" | sort -u)
    echo "a headless run maps $(wc -l <<<"$libraries") shared libraries:" $libraries
    mapped=$(grep -E "$unwanted" <<<"$libraries" | tr "\n" " ")
    [ -z "$mapped" ] || fail "a headless run maps SDL or its libraries: $mapped"
else
    fail "the run did not reach the editor's wait: $(cat stderr.txt)"
fi
printf 'key ESC\n' >&3
exec 3>&-
ended() { ! kill -0 "$pid" 2>/dev/null; }
poll 200 0.05 ended || { kill -KILL "$pid"; fail "the run did not end at ESC"; }
wait "$pid"
status=$?
[ $status = 1 ] || fail "status $status, not the program's 1: $(cat stderr.txt)"
exit $failed
