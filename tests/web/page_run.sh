#!/usr/bin/env bash
# The page in headless chromium comes to the same screen as the native vilo, pixel for pixel.
# WHAT `demo`: the page plays the demo's hair scripts; its screenshot when the program first waits
# for input (the completion message) is compared with the native headless run's at the same
# moment (a tape's first shot). WHAT an actions file (tests/web/*.actions: input tape lines):
# the page's editor gets them as mouse and keyboard events on the canvas, the native editor as
# its tape, and the screens after them are compared. WHAT PLAY:FILE plays the actions on the page
# another way (page_shot.mjs --play: touch, the key bar, text through an input method);
# touch@WxH:FILE with a finger on a screen of W x H CSS pixels (a phone's).
#   page_run.sh VILO PNG_DIFF SOURCE_DIR SITE_DIR OUT_DIR isolated|plain WHAT [VILO OPTIONS...]
# isolated: the server sends the cross-origin isolation headers and the page must run the
# worker build; plain: it does not, and the page must run the single-thread build. The options
# (--pace off) go to both runs, to the page as its query.
set -u
vilo=$1 png_diff=$2 source=$3 site=$4 out=$5 mode=$6 what=$7
shift 7
. "$source/tests/support/poll.sh"
rm -rf "$out"; mkdir -p "$out"

query="seed=1"
options=()
while [ $# -gt 0 ]; do
  query="$query&${1#--}=$2"; options+=("$1" "$2"); shift 2
done
scripts=()
actions=()
case $what in
  touch@*:*)
    viewport=${what%%:*}
    actions=(--play touch --viewport "${viewport#touch@}"); what=${what#*:} ;;
  touch:* | bar:* | ime:*) actions=(--play "${what%%:*}"); what=${what#*:} ;;
esac
if [ "$what" = demo ]; then
  scripts=("$source"/samples/demo*.hai)
  : > "$out/native.tape"
else
  query="editor&$query"
  actions+=(--actions "$what")
  grep -v '^#' "$what" > "$out/native.tape"
fi
echo "shot $out/native.png" >> "$out/native.tape"
# Drive A: is a copy of the samples, as on the page, where the program may save onto it.
mkdir -p "$out/A" && cp "$source"/assets/samples/* "$out/A/"
"$vilo" --headless --seed 1 "${options[@]}" --drive "A=$out/A" \
    --input "$out/native.tape" "${scripts[@]}" > "$out/native.stdout.txt" 2>&1

isolation=()
[ "$mode" = plain ] && isolation=(--no-isolation)
node "$source/web/tools/serve.mjs" --port 0 "${isolation[@]}" "$site" > "$out/serve.txt" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null' EXIT
serving() { grep -q '^serving ' "$out/serve.txt"; }
poll 100 0.1 serving || { echo "the server did not start:"; cat "$out/serve.txt"; exit 1; }
url=$(sed -n 's/^serving //p' "$out/serve.txt")

node "$source/web/tools/page_shot.mjs" "$url?$query" "$out/page.png" --until waiting "${actions[@]}" \
    --timeout 90 > "$out/page.json" 2> "$out/page.stderr.txt" ||
  { echo "the page did not reach its first wait:"; cat "$out/page.stderr.txt"; exit 1; }
cat "$out/page.json"
want=worker
[ "$mode" = plain ] && want=single
grep -q "\"build\":\"$want\"" "$out/page.json" ||
  { echo "the page did not run the $want build"; exit 1; }
"$png_diff" "$out/native.png" "$out/page.png" ||
  { echo "the page's screen differs from the native run's (both in $out)"; exit 1; }
