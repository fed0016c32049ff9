#!/usr/bin/env bash
# The drive's scene thumbnails (web/tools/page_thumbs.mjs), served with the isolation headers
# (the worker build) or, plain, without (the single-thread build): the thumbnail of
# samples/demo1.hai's bytes opened as SHOW.HAI is, pixel for pixel, the screenshot the native
# `vilo --headless --seed 1` writes of it with every drive a folder of the samples and the scene.
#   page_thumbs.sh VILO PNG_DIFF SOURCE_DIR SITE_DIR OUT_DIR isolated|plain
set -u
vilo=$1 png_diff=$2 source=$3 site=$4 out=$5 mode=$6
. "$source/tests/support/poll.sh"
. "$source/tests/web/serve_site.sh"
rm -rf "$out"; mkdir -p "$out/A" "$out/page"
cp "$source"/assets/samples/* "$out/A/"
cp "$source/samples/demo1.hai" "$out/A/SHOW.HAI"
drives=()
for d in {A..Z}; do drives+=(--drive "$d=$out/A"); done
"$vilo" --headless --seed 1 "${drives[@]}" --screenshot "$out/native.png" -- "$out/A/SHOW.HAI" \
    > "$out/native.txt" 2>&1
[ -f "$out/native.png" ] || { echo "the native run wrote no screenshot:"; cat "$out/native.txt"; exit 1; }

isolation=() build=(--build worker)
[ "$mode" = plain ] && isolation=(--no-isolation) build=(--build single)
serve_site "$source" "$site" "$out/serve.txt" "${isolation[@]}"
node "$source/web/tools/page_thumbs.mjs" "$url" "$source" "$out/page" "${build[@]}" || exit 1
"$png_diff" "$out/native.png" "$out/page/SHOW.png" ||
  { echo "the thumbnail differs from the native screenshot (both in $out)"; exit 1; }
