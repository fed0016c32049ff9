#!/bin/sh
# Builds image_import.wasm, vilo-picture's framing, resampling and quantising for the browser,
# and its JavaScript wrapper image_import.js into OUT (build-web/picture by default):
#   tools/build_picture_wasm.sh [OUT]
# It needs Debian's clang with the wasm32-wasi packages (wasi-libc, libc++-N-dev-wasm32,
# libc++abi-N-dev-wasm32, libclang-rt-N-dev-wasm32, lld) and dpkg-dev; wasm-opt (binaryen) shrinks
# the module when it is there. libimagequant is built from its Debian source package of the same
# version as the installed libimagequant-dev (so that it quantises as vilo-picture does on this
# machine), fetched once into OUT/source by tools/fetch_debian_source.sh. IMAGEQUANT_SOURCE=DIR
# takes an unpacked (and, on amd64, patched) source instead.
# Exit status 0 built, 1 failed, 77 the toolchain is missing.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-web/picture}
mkdir -p "$out"
out=$(cd "$out" && pwd)

missing=
command -v clang >/dev/null 2>&1 || missing="$missing clang"
command -v wasm-ld >/dev/null 2>&1 || missing="$missing lld (wasm-ld)"
[ -e /usr/lib/wasm32-wasi/libc.a ] || missing="$missing wasi-libc"
if [ -n "$missing" ]; then
    echo "build_picture_wasm: missing:$missing" >&2
    exit 77
fi
if ! printf '#include <string>\nint main() { return std::string("x").size() - 1; }\n' |
    clang++ --target=wasm32-wasi -x c++ - -o "$out/.toolchain-check.wasm" 2>"$out/.toolchain-check.log"; then
    echo "build_picture_wasm: clang++ cannot build for wasm32-wasi (libc++-N-dev-wasm32," \
        "libc++abi-N-dev-wasm32 and libclang-rt-N-dev-wasm32 for the installed clang):" >&2
    cat "$out/.toolchain-check.log" >&2
    exit 77
fi
rm -f "$out/.toolchain-check.wasm" "$out/.toolchain-check.log"

# libimagequant's source. Debian builds it with SSE on amd64 and x32 only, and its SSE code sums a
# colour difference's channels in another order than its plain C: there the source is patched to
# sum them as the native library does, so that both round alike.
source_dir=${IMAGEQUANT_SOURCE:-}
if [ -z "$source_dir" ]; then
    version=$(dpkg-query -W -f='${source:Version}' libimagequant-dev 2>/dev/null || true)
    if [ -z "$version" ]; then
        echo "build_picture_wasm: libimagequant-dev is not installed (its version is the one built)" >&2
        exit 1
    fi
    upstream=${version#*:}
    upstream=${upstream%-*}
    source_dir=$out/source/libimagequant-$upstream
    if [ ! -e "$source_dir/.patched" ]; then
        rm -rf "$source_dir"
        "$root/tools/fetch_debian_source.sh" libimagequant "$version" "$out/source" >/dev/null
        case $(dpkg --print-architecture) in
        amd64 | x32)
            patch -d "$source_dir" -p1 --quiet \
                <"$root/src/picture_tool/wasm/imagequant-sse-order.patch"
            ;;
        esac
        touch "$source_dir/.patched"
    fi
fi

# A build folder configured from another source folder (the tree moved or was renamed) is made
# anew: CMake refuses to reuse it.
if [ -f "$out/cmake/CMakeCache.txt" ] &&
   ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$root/src/picture_tool/wasm" "$out/cmake/CMakeCache.txt"; then
    rm -rf "$out/cmake"
fi
if ! { cmake -S "$root/src/picture_tool/wasm" -B "$out/cmake" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/wasm32-wasi.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DIMAGEQUANT_SOURCE_DIR="$source_dir" && cmake --build "$out/cmake" -j "${JOBS:-4}"; } \
    >"$out/build.log" 2>&1; then
    cat "$out/build.log" >&2
    exit 1
fi
if command -v wasm-opt >/dev/null 2>&1; then
    wasm-opt -Oz "$out/cmake/image_import.wasm" -o "$out/image_import.wasm"
else
    cp "$out/cmake/image_import.wasm" "$out/image_import.wasm"
fi
cp "$root/web/import/image_import.js" "$out/image_import.js"
echo "build_picture_wasm: $out/image_import.wasm ($(wc -c <"$out/image_import.wasm") bytes)"
