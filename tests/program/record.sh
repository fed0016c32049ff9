#!/usr/bin/env bash
# --record of a hair script played headless: the GIF's frames, their delays and the rows each
# frame changed (gif_info --rows) are compared with a golden.
#   record.sh VILO GIF_INFO SOURCE_DIR OUT_DIR GOLDEN SCRIPT [VILO OPTIONS...]
#   [UPDATE=1 in the environment writes the golden]
set -u
vilo=$1 gif_info=$2 source=$3 out=$4 golden=$source/tests/program/$5 script=$6
shift 6
rm -rf "$out"; mkdir -p "$out"
: > "$out/empty.tape"
(cd "$source/tests/program" && "$vilo" --headless --seed 1 --input "$out/empty.tape" \
    --record "$out/run.gif" "$@" "$script" > "$out/stdout.txt" 2>&1)
"$gif_info" --rows "$out/run.gif" > "$out/gif.txt" || exit 1
if [ "${UPDATE:-0}" = 1 ]; then cp "$out/gif.txt" "$golden"; echo "golden written"; exit 0; fi
diff "$golden" "$out/gif.txt" || { echo "the recording differs from $golden"; exit 1; }
