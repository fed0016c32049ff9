#!/usr/bin/env bash
# A picture of another format opened onto the page's drive becomes a plane picture of its name,
# as `vilo-picture import` makes it: a PNG (the sample head exported) opened as FACE.png through
# the page's button is on the drive as FACE.B1 … FACE.ALG, the very bytes the native import
# writes, and F7's FACE loads it to the native editor's screen.
#   page_import.sh VILO VILO_PICTURE PNG_DIFF SOURCE_DIR SITE_DIR OUT_DIR
set -u
vilo=$1 tool=$2 png_diff=$3 source=$4 site=$5 out=$6
. "$source/tests/support/poll.sh"
. "$source/tests/web/serve_site.sh"
rm -rf "$out"; mkdir -p "$out/disk" "$out/A"
"$tool" export "$source/assets/samples/HEAD" "$out/disk/FACE.png" || exit 1
"$tool" import "$out/disk/FACE.png" "$out/A/FACE" || exit 1
printf 'key F7\ntext FACE\nkey RETURN\n' > "$out/load.actions"
{ cat "$out/load.actions"; echo "shot $out/native.png"; } > "$out/native.tape"
"$vilo" --headless --seed 1 --drive "A=$out/A" --input "$out/native.tape" \
    > "$out/native.stdout.txt" 2>&1

serve_site "$source" "$site" "$out/serve.txt"
saved=()
for part in B1 R1 G1 E1 ALG; do saved+=(--saved "FACE.$part" "$out/page_FACE.$part"); done
node "$source/web/tools/page_shot.mjs" "${url}?editor&seed=1" "$out/page.png" --until waiting \
    --upload "$out/disk/FACE.png" --actions "$out/load.actions" "${saved[@]}" --timeout 60 \
    > "$out/page.json" 2> "$out/page.stderr.txt" ||
  { echo "the page's session failed:"; cat "$out/page.stderr.txt"; exit 1; }
for part in B1 R1 G1 E1 ALG; do
  cmp "$out/A/FACE.$part" "$out/page_FACE.$part" ||
    { echo "FACE.$part imported on the page differs from vilo-picture import's (both in $out)"; exit 1; }
done
"$png_diff" "$out/native.png" "$out/page.png" ||
  { echo "the page's screen with the imported picture differs from the native run's (both in $out)"; exit 1; }
echo "FACE.png imported on the page: the files and the screen of the native import"
