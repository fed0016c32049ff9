#!/usr/bin/env bash
# Names of saved scenes: a picture name with a blank in it survives F7, F8 and playback; a name
# without a drive is on drive A:, which --drive maps, and a script named on the command line
# relative to the shell's folder still plays, and so does one whose `..` climbs above it or whose
# name has a character DOS never takes, since it is the shell's path; a scene saved twice on a drive with 300 bytes free
# fits both times, since the file it replaces gives its bytes back; a name with characters DOS
# never takes creates no file. (vilo always ends with 1.)
#   save_names.sh VILO SOURCE_DIR OUT_DIR
set -u
vilo=$1 source=$2 out=$3
rm -rf "$out"; mkdir -p "$out/blank/My Pics" "$out/bare/disk" "$out/refused"
golden=$source/tests/program/save_names
: > "$out/empty.tape"
failed=0

cp "$source"/assets/samples/HEAD.* "$out/blank/My Pics/"
(cd "$out/blank" &&
  "$vilo" --headless --seed 1 --input "$golden/blank.tape" --save-planes EDITOR \
    > editor.stdout.txt 2>&1
  "$vilo" --headless --seed 1 --input "$out/empty.tape" --save-planes REPLAY SCENE.HAI \
    > replay.stdout.txt 2>&1)
first=$(head -n 1 "$out/blank/SCENE.HAI" | tr -d '\r')
[ "$first" = "F,My Pics/HEAD" ] || { echo "the F line is '$first'"; failed=1; }
for part in B1 R1 G1 E1 ALG; do
  cmp -s "$out/blank/EDITOR.$part" "$out/blank/REPLAY.$part" ||
    { echo "the replay's $part differs from the editor's (see $out/blank)"; failed=1; }
done

(cd "$out/bare" &&
  "$vilo" --headless --seed 1 --input "$golden/twice.tape" --drive A=disk \
    --drive-free A=300 > stdout.txt 2>&1)
[ ! -e "$out/bare/OLD.HAI" ] || { echo "OLD.HAI went to the shell's folder"; failed=1; }
if [ ! -e "$out/bare/disk/OLD.HAI" ]; then
  echo "OLD.HAI is not on drive A:"; failed=1
else
  size=$(wc -c < "$out/bare/disk/OLD.HAI")
  [ "$size" -eq 268 ] || { echo "the scene has $size bytes, not 268"; failed=1; }
  density=$(grep '^M,' "$out/bare/disk/OLD.HAI" | tr -d '\r')
  [ "$density" = "M, 0" ] || { echo "the second save did not land: $density"; failed=1; }
fi

(cd "$source" &&
  "$vilo" --headless --input "$out/empty.tape" --drive "A=$out/bare/disk" \
    tests/program/playback/empty.hai > "$out/command_line.stdout.txt" 2>&1)
if grep -q "empty.hai" "$out/command_line.stdout.txt"; then
  echo "the script named on the command line was not played:"
  cat "$out/command_line.stdout.txt"; failed=1
fi

mkdir -p "$out/shell/scenes" "$out/shell/here"
cp "$source/tests/program/playback/empty.hai" "$out/shell/scenes/up.hai"
cp "$source/tests/program/playback/empty.hai" "$out/shell/here/what?.hai"
for name in ../scenes/up.hai 'what?.hai' ./../here/../scenes/up.hai; do
  (cd "$out/shell/here" && "$vilo" --headless --input "$out/empty.tape" "$name") \
    > "$out/shell.stdout.txt" 2>&1
  if grep -aq "^vilo: " "$out/shell.stdout.txt"; then
    echo "the script $name named on the command line was not played:"
    grep -a "^vilo: " "$out/shell.stdout.txt"; failed=1
  fi
done

"$vilo" --headless --seed 1 --input "$golden/refused.tape" --drive "A=$out/refused" \
  > "$out/refused.stdout.txt" 2>&1
left=$(ls -A "$out/refused")
[ -z "$left" ] || { echo "a name DOS refuses was created: $left"; failed=1; }
exit $failed
