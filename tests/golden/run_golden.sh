#!/usr/bin/env bash
# Runs a program headless with an input tape and compares its console log, trace, screenshots
# and standard output with the goldens. UPDATE=1 writes the goldens instead; GOLDEN_SKIP_TRACE=1
# leaves the trace out of both.
#   run_golden.sh PROGRAM PNG_DIFF NAME GOLDEN_DIR OUT_DIR [PROGRAM ARGS...]
set -u
program=$1 png_diff=$2 name=$3 golden=$4 out=$5
shift 5
mkdir -p "$out"
rm -f "$out"/*
sed "s#@OUT@#$out#g" "$golden/$name.tape" > "$out/$name.tape"
"$program" --headless --seed 1 --input "$out/$name.tape" --console-log "$out/console.bin" \
    --trace "$out/trace.txt" --screenshot "$out/final.png" "$@" > "$out/stdout.txt" 2> "$out/stderr.txt"
echo "exit $?" >> "$out/stdout.txt"

failed=0
compared="console.bin trace.txt stdout.txt stderr.txt"
[ "${GOLDEN_SKIP_TRACE:-0}" = 1 ] && compared="console.bin stdout.txt stderr.txt"
for f in $compared; do
  if [ "${UPDATE:-0}" = 1 ]; then cp "$out/$f" "$golden/$name.$f"; continue; fi
  if ! cmp -s "$golden/$name.$f" "$out/$f"; then
    echo "$f differs from $golden/$name.$f:"
    if [ "$f" = console.bin ]; then
      diff <(od -An -c -v "$golden/$name.$f") <(od -An -c -v "$out/$f") | head -20
    else
      diff "$golden/$name.$f" "$out/$f" | head -20
    fi
    failed=1
  fi
done
for f in "$out"/*.png; do
  base=$(basename "$f")
  if [ "${UPDATE:-0}" = 1 ]; then cp "$f" "$golden/$name.$base"; continue; fi
  if ! "$png_diff" "$golden/$name.$base" "$f"; then
    echo "$base differs from $golden/$name.$base (kept in $out)"
    failed=1
  fi
done
[ "${UPDATE:-0}" = 1 ] && echo "goldens of $name written"
exit $failed
