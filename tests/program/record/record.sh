#!/usr/bin/env bash
# --record of a hair script played headless: the GIF's frames, their delays and the rows each
# frame changed (gif_info --rows) are compared with a golden. The script is played from its own
# folder by its file name, the name its caption shows.
#   record.sh VILO GIF_INFO OUT_DIR GOLDEN SCRIPT [VILO OPTIONS...]
#   [UPDATE=1 in the environment writes the golden]
set -u
vilo=$1 gif_info=$2 out=$3 golden=$4 script=$5
shift 5
rm -rf "$out"; mkdir -p "$out"
: > "$out/empty.tape"
(cd "$(dirname "$script")" && "$vilo" --headless --seed 1 --input "$out/empty.tape" \
    --record "$out/run.gif" "$@" "$(basename "$script")" > "$out/stdout.txt" 2>&1)
"$gif_info" --rows "$out/run.gif" > "$out/gif.txt" || exit 1
if [ "${UPDATE:-0}" = 1 ]; then cp "$out/gif.txt" "$golden"; echo "golden written"; exit 0; fi
diff "$golden" "$out/gif.txt" || { echo "the recording differs from $golden"; exit 1; }
