#!/bin/sh
# vilo.exe under wine makes what the native vilo makes, byte for byte: the screenshot, the --record
# GIF, the standard output, the standard error and the exit status. Both run
# `--headless --drive A=SAMPLES --screenshot OUT.png --record OUT.gif ARGS...`.
#   same_as_native.sh VILO VILO_WINE SOURCE_DIR OUT_DIR ARGS...
set -u
vilo=$1 vilo_wine=$2 source=$3 out=$4
shift 4
rm -rf "$out"; mkdir -p "$out"
# run PROGRAM NAME ARGS...: the outputs are NAME.png, NAME.gif, NAME.stdout and NAME.stderr.
run() {
    program=$1 name=$2
    shift 2
    "$program" --headless --drive "A=$source/assets/samples" --screenshot "$out/$name.png" \
        --record "$out/$name.gif" "$@" > "$out/$name.stdout" 2> "$out/$name.stderr"
}
run "$vilo" native "$@"; native=$?
run "$vilo_wine" windows "$@"; windows=$?
failed=0
[ "$native" = "$windows" ] || { echo "exit status: native $native, windows $windows"; failed=1; }
[ -s "$out/native.png" ] || { echo "the native run wrote no screenshot"; failed=1; }
[ -s "$out/native.gif" ] || { echo "the native run wrote no GIF"; failed=1; }
for f in png gif stdout stderr; do
    cmp "$out/native.$f" "$out/windows.$f" || { echo "the .$f files differ (both in $out)"; failed=1; }
done
exit $failed
