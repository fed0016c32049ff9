#!/usr/bin/env bash
# The browser's own decoding against vilo-picture import: the PNGs, options and native files that
# web_image_import left in CASES_DIR, and fixtures/turned.jpg (120 x 80 pixels saved by libvips
# with EXIF orientation 6, so both turn it upright to 80 x 120), decoded by headless chromium
# (imageDataFromBlob) and imported by image_import.wasm from WASM_DIR, must give the same bytes.
# Skipped (status 77) without chromium or python3.
# Usage: image_import_browser.sh SOURCE_DIR VILO_PICTURE WASM_DIR CASES_DIR OUT_DIR
set -u
source_dir=$1 tool=$2 wasm_dir=$3 cases=$4 out=$5
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ] || ! command -v python3 >/dev/null 2>&1; then
    echo "SKIP: no chromium or no python3"
    exit 77
fi
if [ ! -s "$cases/cases.json" ] || [ ! -s "$wasm_dir/image_import.wasm" ]; then
    echo "FAIL: no cases in $cases or no module in $wasm_dir (web_image_import makes them)"
    exit 1
fi
rm -rf "$out"
mkdir -p "$out/site" "$out/profile"
python3 -c 'import json,sys
for c in json.load(open(sys.argv[1])): print(c["name"], c["file"])' "$cases/cases.json" |
    while read -r name file; do
        cp "$cases/$file" "$out/site/"
        for ext in B1 R1 G1 E1 ALG; do cp "$cases/$name.$ext" "$out/site/"; done
    done
cp "$source_dir/tests/web/fixtures/turned.jpg" "$out/site/"
"$tool" import "$out/site/turned.jpg" "$out/site/turned_jpeg" || { echo "FAIL: vilo-picture import"; exit 1; }
python3 -c 'import json,sys
cases = json.load(open(sys.argv[1]))
cases.append({"name": "turned_jpeg", "file": "turned.jpg", "options": {}})
json.dump(cases, open(sys.argv[2], "w"))' "$cases/cases.json" "$out/site/cases.json"
cp "$wasm_dir/image_import.wasm" "$wasm_dir/image_import.js" "$out/site/"
cp "$source_dir/tests/web/image_import_page.html" "$out/site/index.html"

server_pid= browser_pid=
finish() {
    [ -n "$browser_pid" ] && kill "$browser_pid" 2>/dev/null
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
}
trap finish EXIT
python3 "$source_dir/tests/web/result_server.py" "$out/site" "$out/port" "$out/result.txt" &
server_pid=$!
. "$source_dir/tests/support/poll.sh"
poll 100 0.1 test -s "$out/port" || { echo "FAIL: the server did not start"; exit 1; }
"$browser" --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir="$out/profile" \
    --remote-debugging-port=0 "http://127.0.0.1:$(cat "$out/port")/index.html" \
    >"$out/browser.log" 2>&1 &
browser_pid=$!
if ! poll 900 0.1 test -s "$out/result.txt"; then
    echo "FAIL: the page gave no result; the browser said:"
    tail -20 "$out/browser.log"
    exit 1
fi
cat "$out/result.txt"
if grep -q '^FAIL' "$out/result.txt" || ! grep -q '^ok' "$out/result.txt"; then exit 1; fi
echo "the browser's decoding gives the same files as vilo-picture import"
