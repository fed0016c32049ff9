#!/usr/bin/env bash
# Runs a program headless with an input tape and compares what the run made with the goldens of
# its test's folder. The folder holds the tape (input.tape) and one golden a file, named as the run
# names it: console.bin, trace.txt, stdout.txt (with the line `exit STATUS` added), stderr.txt,
# final.png, and the PNGs the tape takes with `shot @OUT@/X.png`. UPDATE=1 writes the goldens
# instead; GOLDEN_SKIP_TRACE=1 leaves the trace out of both.
#   run_golden.sh PROGRAM PNG_DIFF GOLDEN_DIR OUT_DIR [PROGRAM ARGS...]
set -u
program=$1 png_diff=$2 golden=$3 out=$4
shift 4
name=$(basename "$golden")
mkdir -p "$out"
rm -f "$out"/*
sed "s#@OUT@#$out#g" "$golden/input.tape" > "$out/input.tape"
"$program" --headless --seed 1 --input "$out/input.tape" --console-log "$out/console.bin" \
    --trace "$out/trace.txt" --screenshot "$out/final.png" "$@" > "$out/stdout.txt" 2> "$out/stderr.txt"
echo "exit $?" >> "$out/stdout.txt"

failed=0
compared="console.bin trace.txt stdout.txt stderr.txt"
[ "${GOLDEN_SKIP_TRACE:-0}" = 1 ] && compared="console.bin stdout.txt stderr.txt"
for f in $compared; do
  if [ "${UPDATE:-0}" = 1 ]; then cp "$out/$f" "$golden/$f"; continue; fi
  if ! cmp -s "$golden/$f" "$out/$f"; then
    echo "$f differs from $golden/$f:"
    if [ "$f" = console.bin ]; then
      diff <(od -An -c -v "$golden/$f") <(od -An -c -v "$out/$f") | head -20
    else
      diff "$golden/$f" "$out/$f" | head -20
    fi
    failed=1
  fi
done
for f in "$out"/*.png; do
  base=$(basename "$f")
  if [ "${UPDATE:-0}" = 1 ]; then cp "$f" "$golden/$base"; continue; fi
  if ! "$png_diff" "$golden/$base" "$f"; then
    echo "$base differs from $golden/$base (kept in $out)"
    failed=1
  fi
done
[ "${UPDATE:-0}" = 1 ] && echo "goldens of $name written into $golden"
exit $failed
