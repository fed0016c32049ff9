#!/usr/bin/env bash
# The page's GIFs. WHAT `whole=TAPE`: the page opened with ?record and the input tape TAPE in
# its address (#tape=) records its whole run, and the clip it offers is byte for byte the GIF of
# `vilo --headless --record OUT.gif --input TAPE` with the same options. WHAT `press`: in the
# editor the key bar's Record control is pressed, a picture is loaded (F7 HEAD), and the control
# is pressed again: while it recorded it said so, the clip is a 640 x 400 GIF89a of more than one
# frame, and its last picture is the native editor's screen after the same keys. WHAT
# `scene=FILE`: ?record on a shared scene (#scene=, with a tape of the key that ends it) at the
# machine's own pace gives the GIF of the native run of FILE as SHARED.HAI on drive A:.
#   page_record.sh VILO GIF_INFO PNG_DIFF SOURCE_DIR SITE_DIR OUT_DIR isolated|plain WHAT
#       [VILO OPTIONS...]
# isolated: the worker build; plain: the single-thread build. The options go to both runs, to
# the page as its query.
set -u
vilo=$1 gif_info=$2 png_diff=$3 source=$4 site=$5 out=$6 mode=$7 what=$8
shift 8
. "$source/tests/support/poll.sh"
. "$source/tests/web/serve_site.sh"
rm -rf "$out"; mkdir -p "$out"

query="seed=1"
options=(--seed 1)
while [ $# -gt 0 ]; do
  query="$query&${1#--}=$2"; options+=("$1" "$2"); shift 2
done
b64url() { base64 -w0 "$1" | tr '+/' '-_' | tr -d '='; }
mkdir -p "$out/A" && cp "$source"/assets/samples/* "$out/A/"
isolation=()
[ "$mode" = plain ] && isolation=(--no-isolation)
serve_site "$source" "$site" "$out/serve.txt" "${isolation[@]}"
want=worker
[ "$mode" = plain ] && want=single

if [ "${what%%=*}" = whole ]; then
  tape=${what#whole=}
  "$vilo" --headless "${options[@]}" --drive "A=$out/A" --input "$tape" \
      --record "$out/native.gif" > "$out/native.stdout.txt" 2>&1
  [ -s "$out/native.gif" ] || { echo "the native run recorded nothing"; exit 1; }
  node "$source/web/tools/page_record.mjs" "$url?$query&record#tape=$(b64url "$tape")" \
      "$out/page.gif" --timeout 90 > "$out/page.json" 2> "$out/page.stderr.txt" ||
    { echo "the page gave no clip:"; cat "$out/page.stderr.txt"; exit 1; }
  cat "$out/page.json"
  grep -q "\"build\":\"$want\"" "$out/page.json" || { echo "the page did not run the $want build"; exit 1; }
  cmp "$out/native.gif" "$out/page.gif" ||
    { echo "the page's GIF differs from the native run's (both in $out)"; exit 1; }
  exit 0
fi

if [ "${what%%=*}" = scene ]; then
  # A shared scene at the machine's own pace, ended by a key at its last prompt: the page lends it
  # to drive A: as SHARED.HAI and names it bare, with every drive on its drive A:.
  scene=${what#scene=}
  cp "$scene" "$out/A/SHARED.HAI"
  printf 'key RETURN\n' > "$out/end.tape"
  drives=()
  for d in {A..Z}; do drives+=(--drive "$d=$out/A"); done
  (cd "$out" && "$vilo" --headless "${options[@]}" "${drives[@]}" --input "$out/end.tape" \
      --record "$out/native.gif" -- SHARED.HAI) > "$out/native.stdout.txt" 2>&1
  [ -s "$out/native.gif" ] || { echo "the native run recorded nothing"; exit 1; }
  node "$source/web/tools/page_record.mjs" \
      "$url?$query&record#scene=$(b64url "$scene")&tape=$(b64url "$out/end.tape")" \
      "$out/page.gif" --timeout 120 > "$out/page.json" 2> "$out/page.stderr.txt" ||
    { echo "the page gave no clip:"; cat "$out/page.stderr.txt"; exit 1; }
  cat "$out/page.json"
  grep -q "\"build\":\"$want\"" "$out/page.json" || { echo "the page did not run the $want build"; exit 1; }
  cmp "$out/native.gif" "$out/page.gif" ||
    { echo "the page's GIF of the shared scene differs from the native run's (both in $out)"; exit 1; }
  exit 0
fi

# `press`: the keys played while the control records.
lines=("key F7" "text HEAD" "key RETURN")
printf '%s\n' "${lines[@]}" "shot $out/native.png" > "$out/native.tape"
"$vilo" --headless "${options[@]}" --drive "A=$out/A" --input "$out/native.tape" \
    > "$out/native.stdout.txt" 2>&1
node "$source/web/tools/page_record.mjs" "$url?editor&$query" "$out/page.gif" --timeout 90 \
    --press "${lines[@]}" > "$out/page.json" 2> "$out/page.stderr.txt" ||
  { echo "the page gave no clip:"; cat "$out/page.stderr.txt"; exit 1; }
cat "$out/page.json"
grep -q "\"build\":\"$want\"" "$out/page.json" || { echo "the page did not run the $want build"; exit 1; }
grep -q '"pressed":"true","title":"Stop recording"' "$out/page.json" ||
  { echo "the control did not say that it recorded"; exit 1; }
grep -q '"after":"false"' "$out/page.json" || { echo "the control still said that it recorded"; exit 1; }
grep -q '"download":"vilo.gif"' "$out/page.json" || { echo "the page offered no download of vilo.gif"; exit 1; }
[ "$(head -c 6 "$out/page.gif")" = GIF89a ] || { echo "the clip is not a GIF89a"; exit 1; }
"$gif_info" --last "$out/last.png" "$out/page.gif" > "$out/page.gif.txt" ||
  { echo "the clip does not parse"; exit 1; }
frames=$(sed -n 's/^screen 640x400, \([0-9]*\) frames$/\1/p' "$out/page.gif.txt")
[ "${frames:-0}" -ge 2 ] ||
  { echo "the clip is not 640 x 400 with frames after the press:"; head -3 "$out/page.gif.txt"; exit 1; }
"$png_diff" "$out/native.png" "$out/last.png" ||
  { echo "the clip's last picture is not the editor's screen (both in $out)"; exit 1; }
