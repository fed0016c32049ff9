#!/usr/bin/env bash
# The page's start and ends in headless chromium (web/tools/page_ends.mjs), served with the
# isolation headers (the worker build) or, plain, without (the single-thread build). The site is
# served three times from OUT_DIR/sites: whole/ as built, missing/ without its two modules,
# refused/ with two modules that are not WebAssembly.
#   page_ends.sh SOURCE_DIR SITE_DIR OUT_DIR CHECK isolated|plain
set -u
source=$1 site=$2 out=$3 check=$4
isolation=()
build=(--build worker)
[ "$5" = plain ] && isolation=(--no-isolation) build=(--build single)
. "$source/tests/support/poll.sh"
. "$source/tests/web/serve_site.sh"
rm -rf "$out"; mkdir -p "$out/sites"
ln -s "$(realpath "$site")" "$out/sites/whole"
cp -r "$site" "$out/sites/missing"
rm "$out/sites/missing/vilo.wasm" "$out/sites/missing/vilo-async.wasm"
cp -r "$site" "$out/sites/refused"
for module in vilo.wasm vilo-async.wasm; do
    echo 'not a module' >"$out/sites/refused/$module"
done
serve_site "$source" "$out/sites" "$out/serve.txt" "${isolation[@]}"
node "$source/web/tools/page_ends.mjs" "$url" --only "$check" "${build[@]}"
