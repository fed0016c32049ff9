#!/usr/bin/env bash
# The page in headless chromium comes to the same screen as the native vilo, pixel for pixel.
# WHAT `demo`: the page (?demo) plays the demo's hair scripts; its screenshot when the program first waits
# for input (the completion message) is compared with the native headless run's at the same
# moment (a tape's first shot). WHAT an actions file (tests/web/*.actions: input tape lines):
# the page's editor gets them as mouse and keyboard events on the canvas, the native editor as
# its tape, and the screens after them are compared. WHAT PLAY:FILE plays the actions on the page
# another way (page_shot.mjs --play: touch, the key bar, text through an input method);
# touch@WxH:FILE with a finger on a screen of W x H CSS pixels (a phone's). WHAT `scene=FILE`:
# the page opened with the hair script FILE in its address (#scene=) plays it to the screen of
# the native playback of FILE at its first wait; `slow:scene=FILE` the same on a page whose
# processor is slowed twenty times (a slow phone's), which must still draw frames as it goes
# (at least eight), not only at the end. WHAT `tape=FILE`: the page opened with the input tape FILE in its address
# (#tape=) runs the editor with it to its end, as `vilo --headless --input FILE` does: the same
# last screen, and each file the native run saved on drive A: is the page's drive's, as the
# file's download link gives it; and the page's Share button gives an address that plays the
# scene saved last to the native playback's screen of that file.
#   page_run.sh VILO PNG_DIFF SOURCE_DIR SITE_DIR OUT_DIR isolated|plain WHAT [VILO OPTIONS...]
# isolated: the server sends the cross-origin isolation headers and the page must run the
# worker build; plain: it does not, and the page must run the single-thread build. The options
# (--pace off) go to both runs, to the page as its query.
set -u
vilo=$1 png_diff=$2 source=$3 site=$4 out=$5 mode=$6 what=$7
shift 7
. "$source/tests/support/poll.sh"
. "$source/tests/web/serve_site.sh"
rm -rf "$out"; mkdir -p "$out"

query="seed=1"
options=()
while [ $# -gt 0 ]; do
  query="$query&${1#--}=$2"; options+=("$1" "$2"); shift 2
done
scripts=()
actions=()
page=()
slow=
until=waiting
b64url() { base64 -w0 "$1" | tr '+/' '-_' | tr -d '='; }
case $what in
  touch@*:*)
    viewport=${what%%:*}
    actions=(--play touch --viewport "${viewport#touch@}"); what=${what#*:} ;;
  touch:* | bar:* | ime:*) actions=(--play "${what%%:*}"); what=${what#*:} ;;
  slow:*) actions=(--throttle 20); slow=1; what=${what#slow:} ;;
esac
if [ "$what" = demo ]; then
  query="demo&$query"
  scripts=("$source"/samples/demo*.hai)
  : > "$out/native.tape"
elif [ "${what%%=*}" = scene ]; then
  scripts=("${what#scene=}")
  : > "$out/native.tape"
  fragment="#scene=$(b64url "${what#scene=}")"
elif [ "${what%%=*}" = tape ]; then
  cp "${what#tape=}" "$out/native.tape"
  fragment="#tape=$(b64url "${what#tape=}")"
  until=ended
  page=(--share "$out/share.txt")
else
  query="editor&$query"
  actions+=(--actions "$what")
  grep -v '^#' "$what" > "$out/native.tape"
fi
# Drive A: is a copy of the samples, as on the page, where the program may save onto it.
mkdir -p "$out/A" && cp "$source"/assets/samples/* "$out/A/"
if [ "$until" = ended ]; then
  "$vilo" --headless --seed 1 "${options[@]}" --drive "A=$out/A" --input "$out/native.tape" \
      --screenshot "$out/native.png" > "$out/native.stdout.txt" 2>&1
  for f in "$out"/A/*; do
    name=${f##*/}
    [ -e "$source/assets/samples/$name" ] && continue
    page+=(--saved "$name" "$out/page_$name")
    shared=$name
  done
  echo "shot $out/native_shared.png" > "$out/shared.tape"
  "$vilo" --headless --seed 1 "${options[@]}" --drive "A=$out/A" --input "$out/shared.tape" \
      "$out/A/$shared" > "$out/native_shared.stdout.txt" 2>&1
else
  echo "shot $out/native.png" >> "$out/native.tape"
  "$vilo" --headless --seed 1 "${options[@]}" --drive "A=$out/A" \
      --input "$out/native.tape" "${scripts[@]}" > "$out/native.stdout.txt" 2>&1
fi

isolation=()
[ "$mode" = plain ] && isolation=(--no-isolation)
serve_site "$source" "$site" "$out/serve.txt" "${isolation[@]}"

node "$source/web/tools/page_shot.mjs" "$url?$query${fragment:-}" "$out/page.png" --until $until \
    "${actions[@]}" "${page[@]}" --timeout 90 > "$out/page.json" 2> "$out/page.stderr.txt" ||
  { echo "the page did not reach its first wait (or its end):"; cat "$out/page.stderr.txt"; exit 1; }
cat "$out/page.json"
want=worker
[ "$mode" = plain ] && want=single
grep -q "\"build\":\"$want\"" "$out/page.json" ||
  { echo "the page did not run the $want build"; exit 1; }
"$png_diff" "$out/native.png" "$out/page.png" ||
  { echo "the page's screen differs from the native run's (both in $out)"; exit 1; }
if [ -n "$slow" ]; then
  drawn=$(sed -n 's/.*"framesDrawn":\([0-9]*\).*/\1/p' "$out/page.json")
  [ "${drawn:-0}" -ge 8 ] ||
    { echo "the slow page drew ${drawn:-no} frames while it ran, not at least 8"; exit 1; }
fi
[ "$until" = ended ] || exit 0
for ((i = 3; i < ${#page[@]}; i += 3)); do
  name=${page[i]}
  cmp "$out/A/$name" "$out/page_$name" ||
    { echo "$name as the page saved it differs from the native run's (both in $out)"; exit 1; }
done
node "$source/web/tools/page_shot.mjs" "$(cat "$out/share.txt")" "$out/page_shared.png" --until waiting \
    --timeout 90 > "$out/page_shared.json" 2> "$out/page_shared.stderr.txt" ||
  { echo "the shared address did not play:"; cat "$out/share.txt" "$out/page_shared.stderr.txt"; exit 1; }
"$png_diff" "$out/native_shared.png" "$out/page_shared.png" ||
  { echo "the shared scene's screen differs from the native playback of $shared (both in $out)"; exit 1; }
