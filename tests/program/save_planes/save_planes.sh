#!/usr/bin/env bash
# --save-planes: a run that loads the sample picture and grows nothing leaves the display page
# holding that picture, so the saved plane files equal the sample's byte for byte and the saved
# palette shows the same colours.
#   save_planes.sh VILO VILO_PICTURE PNG_DIFF SOURCE_DIR OUT_DIR
set -u
vilo=$1 picture=$2 png_diff=$3 source=$4 out=$5
rm -rf "$out"; mkdir -p "$out"
: > "$out/empty.tape"
"$vilo" --headless --input "$out/empty.tape" --drive "A=$source/assets/samples" \
    --drive "B=$source/tests/program/picture" --save-planes "$out/SAVED" B:PICTURE.HAI > "$out/stdout.txt" 2>&1
failed=0
for plane in B1 R1 G1 E1; do
  if ! cmp "$source/assets/samples/HEAD.$plane" "$out/SAVED.$plane"; then
    echo "SAVED.$plane differs from the sample's HEAD.$plane"; failed=1
  fi
done
"$picture" export "$source/assets/samples/HEAD" "$out/expected.png" || failed=1
"$picture" export "$out/SAVED" "$out/saved.png" || failed=1
"$png_diff" "$out/expected.png" "$out/saved.png" || { echo "the saved palette shows other colours"; failed=1; }
exit $failed
