#!/usr/bin/env bash
# The page's drive A: against the native vilo with drive A: a folder of the samples and the
# user's files. A picture opened from disk (the samples' head under another name, MINE: its
# palette dropped onto the page, its planes through the page's button) is loaded by F7 with its bare name, a hair is planted and F8 saves the
# scene by its bare name (tests/web/drive.actions): the screen is the native run's, and the
# scene the page's download link gives is the file the native run saved. Then a later visit
# (the same browser profile) still lists both files, and the list's Play button for SCENE.HAI
# plays the saved scene over the picture from the drive to the native playback's screen. Last, two pages open at once:
# the picture opened on one is on the other's drive for its session (web/tools/page_tabs.mjs).
#   page_drive.sh VILO PNG_DIFF SOURCE_DIR SITE_DIR OUT_DIR isolated|plain
set -u
vilo=$1 png_diff=$2 source=$3 site=$4 out=$5 mode=$6
. "$source/tests/support/poll.sh"
. "$source/tests/web/serve_site.sh"
rm -rf "$out"; mkdir -p "$out/disk" "$out/A"
for plane in B1 R1 G1 E1 ALG; do cp "$source/assets/samples/HEAD.$plane" "$out/disk/MINE.$plane"; done
cp "$source"/assets/samples/* "$out/disk"/* "$out/A/"
actions=$source/tests/web/drive.actions

# Native: the session, then the saved scene played.
{ grep -v '^#' "$actions"; echo "shot $out/native.png"; } > "$out/native.tape"
"$vilo" --headless --seed 1 --drive "A=$out/A" --input "$out/native.tape" \
    > "$out/native.stdout.txt" 2>&1
[ -f "$out/A/SCENE.HAI" ] || { echo "the native run saved no SCENE.HAI:"; cat "$out/native.stdout.txt"; exit 1; }
echo "shot $out/native_play.png" > "$out/play.tape"
"$vilo" --headless --seed 1 --drive "A=$out/A" --input "$out/play.tape" "$out/A/SCENE.HAI" \
    > "$out/native_play.stdout.txt" 2>&1

isolation=()
[ "$mode" = plain ] && isolation=(--no-isolation)
serve_site "$source" "$site" "$out/serve.txt" "${isolation[@]}"
shot="node $source/web/tools/page_shot.mjs"
uploads=(--drop "$out/disk/MINE.ALG")
for plane in B1 R1 G1 E1; do uploads+=(--upload "$out/disk/MINE.$plane"); done

$shot "${url}?editor&seed=1" "$out/page.png" --until waiting --profile "$out/profile" \
    "${uploads[@]}" --actions "$actions" --saved SCENE.HAI "$out/page_SCENE.HAI" --timeout 60 \
    > "$out/page.json" 2> "$out/page.stderr.txt" ||
  { echo "the page's session failed:"; cat "$out/page.stderr.txt"; exit 1; }
cat "$out/page.json"
"$png_diff" "$out/native.png" "$out/page.png" ||
  { echo "the page's screen after the session differs from the native run's (both in $out)"; exit 1; }
cmp "$out/A/SCENE.HAI" "$out/page_SCENE.HAI" ||
  { echo "the scene the page saved differs from the native one:"; diff "$out/A/SCENE.HAI" "$out/page_SCENE.HAI"; exit 1; }

$shot "${url}?editor&seed=1" "$out/page_play.png" --until waiting --profile "$out/profile" \
    --navigate '#drive-files li[data-name="SCENE.HAI"] button[data-role=play]' --timeout 60 > "$out/page_play.json" 2> "$out/page_play.stderr.txt" ||
  { echo "the later visit did not play the scene:"; cat "$out/page_play.stderr.txt"; exit 1; }
cat "$out/page_play.json"
for name in MINE.B1 MINE.R1 MINE.G1 MINE.E1 MINE.ALG SCENE.HAI; do
  grep -q "\"$name\"" "$out/page_play.json" || { echo "the later visit's drive has no $name"; exit 1; }
done
"$png_diff" "$out/native_play.png" "$out/page_play.png" ||
  { echo "the saved scene played on the page differs from the native playback (both in $out)"; exit 1; }

planes=()
for plane in B1 R1 G1 E1 ALG; do planes+=("$out/disk/MINE.$plane"); done
node "$source/web/tools/page_tabs.mjs" "${url}?editor&seed=1" "$actions" \
    "$out/tabs.png" "${planes[@]}" > "$out/tabs.json" 2> "$out/tabs.stderr.txt" ||
  { echo "two pages at once:"; cat "$out/tabs.stderr.txt"; exit 1; }
"$png_diff" "$out/native.png" "$out/tabs.png" ||
  { echo "the second page's session over the picture opened on the first differs from native (both in $out)"; exit 1; }
