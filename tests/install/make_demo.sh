#!/usr/bin/env bash
# `make demo` installs only what building and running vilo needs: what `make -n demo` would run
# names no tool of the tests (while `make -n check` does), and names the compiler, CMake and SDL.
# Nothing is run or installed: make only prints the commands, into a throw-away build folder.
# Usage: make_demo.sh SOURCE_DIR OUT_DIR
set -u
source=$1 out=$2
fail() { echo "FAIL: $*"; exit 1; }
command -v make >/dev/null || { echo "make_demo.sh: make is not installed"; exit 2; }
rm -rf "$out" && mkdir -p "$out" || exit 1
dry_run() { # TARGET
    timeout 30 make -n -C "$source" "$1" BUILD="$out/build" SAN_BUILD="$out/build-sanitize" \
        HEADLESS_BUILD="$out/build-headless" SUDO=: 2>&1
}
demo=$(dry_run demo) || { echo "$demo"; fail "make -n demo failed"; }
check=$(dry_run check) || { echo "$check"; fail "make -n check failed"; }
test_tools=(libgtest-dev libbenchmark-dev clang-format clang libclang-rt xvfb xauth xdotool
    imagemagick x11-utils appstream desktop-file-utils lintian libvips-dev libimagequant-dev
    groff-base man-db dpkg-dev xfonts-shinonome)
for tool in "${test_tools[@]}"; do
    grep -qw -- "$tool" <<<"$demo" && fail "make -n demo names the test tool $tool:"$'\n'"$demo"
done
grep -qw -- libgtest-dev <<<"$check" || fail "make -n check names no libgtest-dev"
for need in build-essential cmake pkg-config libsdl2-dev; do
    grep -qw -- "$need" <<<"$demo" || fail "make -n demo does not install $need"
done
grep -q -- '-DVILO_TESTS=OFF' <<<"$demo" || fail "make demo configures the tests"
echo ok
