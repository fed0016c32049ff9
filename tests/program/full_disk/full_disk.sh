#!/usr/bin/env bash
# Saving onto a full disk: the earlier file of that name stays whole, no other file is left in its
# directory, and the name editor is offered again (the screen shows the dialog with the name).
#   full_disk.sh VILO PNG_DIFF SOURCE_DIR OUT_DIR
set -u
vilo=$1 png_diff=$2 source=$3 out=$4
rm -rf "$out"; mkdir -p "$out/disk"
golden=$source/tests/program/full_disk
printf 'F,EARLIER\r\nM, 3\r\n' > "$out/disk/SCENE.HAI"
cp "$out/disk/SCENE.HAI" "$out/earlier.hai"
sed "s#@OUT@#$out#g" "$golden/input.tape" > "$out/input.tape"
"$vilo" --headless --seed 1 --input "$out/input.tape" --drive "B=$out/disk" \
    --drive-free B=200 > "$out/stdout.txt" 2>&1
failed=0
cmp "$out/earlier.hai" "$out/disk/SCENE.HAI" || { echo "the earlier file was changed"; failed=1; }
left=$(ls -A "$out/disk")
[ "$left" = "SCENE.HAI" ] || { echo "files left on the disk: $left"; failed=1; }
if [ "${UPDATE:-0}" = 1 ]; then
  cp "$out/offered_again.png" "$golden/offered_again.png"
elif ! "$png_diff" "$golden/offered_again.png" "$out/offered_again.png"; then
  echo "the dialog after the failed write differs (see $out)"; failed=1
fi
exit $failed
