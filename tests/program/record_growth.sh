#!/usr/bin/env bash
# --record of a known growth: one straight hair at speed 5 grows in 20 steps of 5 retraces, so the
# GIF holds a frame for each step, 5 retraces (8 or 9 hundredths) apart, then the screens that
# follow; its frames and delays are compared with the golden.
#   record_growth.sh VILO GIF_INFO SOURCE_DIR OUT_DIR [UPDATE=1 in the environment]
set -u
vilo=$1 gif_info=$2 source=$3 out=$4
rm -rf "$out"; mkdir -p "$out"
: > "$out/empty.tape"
(cd "$source/tests/program" && "$vilo" --headless --seed 1 --input "$out/empty.tape" \
    --record "$out/growth.gif" record_one_hair.hai > "$out/stdout.txt" 2>&1)
"$gif_info" "$out/growth.gif" > "$out/gif.txt" || exit 1
golden=$source/tests/program/record_growth.gif.txt
if [ "${UPDATE:-0}" = 1 ]; then cp "$out/gif.txt" "$golden"; echo "golden written"; exit 0; fi
diff "$golden" "$out/gif.txt" || { echo "the recording differs from $golden"; exit 1; }
