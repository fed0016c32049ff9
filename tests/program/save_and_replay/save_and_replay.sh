#!/usr/bin/env bash
# A scene made in the editor and saved with F8 is a hair script that playback reproduces: the file
# equals its golden byte for byte, and playing it (density 0: nothing grows) leaves the same
# picture and palette on the display as the editor had with its hairs erased.
#   save_and_replay.sh VILO SOURCE_DIR OUT_DIR
set -u
vilo=$1 source=$2 out=$3
rm -rf "$out"; mkdir -p "$out"
golden=$source/tests/program/save_and_replay
"$vilo" --headless --seed 1 --input "$golden/input.tape" \
    --drive "A=$source/assets/samples" --drive "B=$out" --save-planes "$out/EDITOR" \
    > "$out/editor.stdout.txt" 2>&1
failed=0
if [ "${UPDATE:-0}" = 1 ]; then
  cp "$out/SCENE.HAI" "$golden/scene.hai"
elif ! cmp "$golden/scene.hai" "$out/SCENE.HAI"; then
  echo "the saved scene differs from $golden/scene.hai:"
  diff "$golden/scene.hai" "$out/SCENE.HAI" | head -20
  failed=1
fi
: > "$out/empty.tape"
"$vilo" --headless --seed 1 --input "$out/empty.tape" --drive "A=$source/assets/samples" \
    --drive "B=$out" --save-planes "$out/REPLAY" B:SCENE.HAI > "$out/replay.stdout.txt" 2>&1
for part in B1 R1 G1 E1 ALG; do
  if ! cmp "$out/EDITOR.$part" "$out/REPLAY.$part"; then
    echo "the replay's $part differs from the editor's"; failed=1
  fi
done
exit $failed
