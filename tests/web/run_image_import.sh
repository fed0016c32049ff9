#!/bin/sh
# Builds the image importer for the browser (tools/build_picture_wasm.sh) into WASM_DIR and
# checks under node that it writes the very files vilo-picture import writes. Skipped (status 77)
# without node or the wasm32-wasi toolchain.
# Usage: run_image_import.sh SOURCE_DIR VILO_PICTURE WASM_DIR OUT_DIR
set -u
source_dir=$1 tool=$2 wasm_dir=$3 out=$4
if ! command -v node >/dev/null 2>&1; then
    echo "SKIP: no node"
    exit 77
fi
"$source_dir/tools/build_picture_wasm.sh" "$wasm_dir"
status=$?
[ $status -eq 0 ] || exit $status
rm -rf "$out"
exec node "$source_dir/tests/web/image_import.test.mjs" "$tool" "$wasm_dir/image_import.js" "$out"
