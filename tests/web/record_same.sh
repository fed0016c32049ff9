#!/bin/sh
# The WebAssembly build's --record GIF is the native build's byte for byte, and so are the
# console bytes: both run `--headless --record OUT.gif ARGS...` with drive A: on the samples.
#   record_same.sh VILO VILO_NODE SOURCE_DIR OUT_DIR ARGS...
set -u
vilo=$1 vilo_node=$2 source=$3 out=$4
shift 4
rm -rf "$out"; mkdir -p "$out"
"$vilo" --headless --drive "A=$source/assets/samples" --record "$out/native.gif" "$@" \
    > "$out/native.out" 2>&1
native=$?
"$vilo_node" --headless --drive "A=$source/assets/samples" --record "$out/wasm.gif" "$@" \
    > "$out/wasm.out" 2>&1
wasm=$?
[ "$native" = "$wasm" ] ||
  { echo "exit status: native $native, wasm $wasm"; cat "$out/wasm.out"; exit 1; }
[ -s "$out/native.gif" ] || { echo "the native run wrote no GIF"; cat "$out/native.out"; exit 1; }
cmp "$out/native.gif" "$out/wasm.gif" ||
  { echo "the GIFs differ (both in $out)"; exit 1; }
cmp "$out/native.out" "$out/wasm.out" ||
  { echo "the console bytes differ (both in $out)"; exit 1; }
