#!/usr/bin/env bash
# The page as an app: its service worker caches the site on the first visit and adds the
# cross-origin isolation headers to what it serves. Served without the headers (as GitHub Pages
# serves it), the first visit runs the single-thread build and the second, through the service
# worker, the worker build; with the network gone (the server stopped, the browser offline) the
# third still plays the instant demo to the native screen. Served with the headers, the first
# visit runs the worker build. Each visit prints its build and whether the service worker served
# it; the first also what the browser finds missing for installing the page as an app (nothing).
# Then a new build at the same address (one file changed that the worker build never fetches,
# vilo-async.wasm, and the service worker stamped anew as the build stamps it): a visit installs
# its worker, which caches the whole new site, that file included.
#   page_offline.sh VILO PNG_DIFF SOURCE_DIR SITE_DIR OUT_DIR
set -u
vilo=$1 png_diff=$2 source=$3 site=$4 out=$5
. "$source/tests/support/poll.sh"
. "$source/tests/web/serve_site.sh"
rm -rf "$out"; mkdir -p "$out"
echo "shot $out/native.png" > "$out/native.tape"
"$vilo" --headless --seed 1 --pace off --drive "A=$source/assets/samples" --input "$out/native.tape" \
    "$source"/samples/demo*.hai > "$out/native.stdout.txt" 2>&1

serve() { # serve NAME [--no-isolation]: the site's address in $url
  serve_site "$source" "$site" "$out/serve_$1.txt" "${@:2}"
}

# visit NAME BUILD CONTROLLED PROFILE [page_shot options]: the demo (?demo), its build and
# whether the service worker served the page as expected, its screen the native one.
visit() {
  local name=$1 build=$2 controlled=$3 profile=$4
  shift 4
  node "$source/web/tools/page_shot.mjs" "${url}?demo&seed=1&pace=off" "$out/$name.png" --until waiting \
      --profile "$profile" --timeout 60 "$@" > "$out/$name.json" 2> "$out/$name.stderr.txt" ||
    { echo "$name: the page did not reach its first wait:"; cat "$out/$name.stderr.txt"; exit 1; }
  echo "$name: $(cat "$out/$name.json")"
  grep -q "\"build\":\"$build\"" "$out/$name.json" || { echo "$name: not the $build build"; exit 1; }
  grep -q "\"offline\":$controlled" "$out/$name.json" ||
    { echo "$name: the service worker's control is not $controlled"; exit 1; }
  "$png_diff" "$out/native.png" "$out/$name.png" ||
    { echo "$name: the screen differs from the native run's (both in $out)"; exit 1; }
}

serve plain --no-isolation
visit plain_first single false "$out/profile_plain" --cached --installable
grep -q '"installabilityErrors":\[\]' "$out/plain_first.json" ||
  { echo "the page does not install as an app"; exit 1; }
visit plain_second worker true "$out/profile_plain"
kill $server; wait $server 2>/dev/null; server=
visit plain_offline worker true "$out/profile_plain" --offline

serve isolated
visit isolated_first worker false "$out/profile_isolated" --cached
visit isolated_second worker true "$out/profile_isolated"

port=${url##*:}; port=${port%%/*}
kill $server; wait $server 2>/dev/null; server=
rm -rf "$out/site2"; cp -r "$site" "$out/site2"
printf 'a new build' >> "$out/site2/vilo-async.wasm"
cmake -DSITE_DIR="$out/site2" -DSW_SOURCE="$source/web/site/sw.js" \
    -P "$source/cmake/WebSiteVersion.cmake" || { echo "the new build's worker was not stamped"; exit 1; }
cmp -s "$site/sw.js" "$out/site2/sw.js" && { echo "the new build's worker is the old one's bytes"; exit 1; }
serve_site "$source" "$out/site2" "$out/serve_update.txt" --port "$port"
visit isolated_update worker true "$out/profile_isolated" --cached \
    --cache-file vilo-async.wasm "$out/cached-vilo-async.wasm"
cmp -s "$out/site2/vilo-async.wasm" "$out/cached-vilo-async.wasm" ||
  { echo "after the new build's visit, the cache still has the old build's vilo-async.wasm"; exit 1; }
