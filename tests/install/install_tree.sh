#!/usr/bin/env bash
# `cmake --install` into a throw-away DESTDIR: every file in its place, the desktop entry and the
# AppStream metainfo valid, the manual pages without a warning, the icons PNGs of their sizes, and
# the installed vilo playing the installed demo to its end.
# Usage: install_tree.sh BUILD_DIR OUT_DIR
set -u
build=$1 out=$2
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$out" && mkdir -p "$out" || exit 1
root=$out/root
DESTDIR=$root timeout 120 cmake --install "$build" --prefix /usr >"$out/install.log" 2>&1 ||
    { cat "$out/install.log"; fail "cmake --install failed"; }
share=$root/usr/share
for f in usr/bin/vilo usr/bin/vilo-picture usr/share/man/man6/vilo.6 \
    usr/share/man/man1/vilo-picture.1 usr/share/applications/vilo.desktop \
    usr/share/vilo/samples/HEAD.B1 usr/share/vilo/samples/HEAD.R1 usr/share/vilo/samples/HEAD.G1 \
    usr/share/vilo/samples/HEAD.E1 usr/share/vilo/samples/HEAD.ALG usr/share/vilo/demo1.hai \
    usr/share/vilo/demo4.hai; do
    [ -f "$root/$f" ] || fail "not installed: /$f"
done
[ -x "$root/usr/bin/vilo" ] && [ -x "$root/usr/bin/vilo-picture" ] || fail "commands not executable"
metainfo=$(ls "$share"/metainfo/*.metainfo.xml 2>/dev/null)
[ "$(wc -w <<<"$metainfo")" = 1 ] || fail "not one metainfo file: $metainfo"
for size in 16 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x${size}/apps/vilo.png
    [ -f "$icon" ] || fail "no icon $icon"
    file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "$icon is $(file -b "$icon")"
done

timeout 30 desktop-file-validate "$share/applications/vilo.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=vilo' "$share/applications/vilo.desktop" || fail "desktop entry: no Exec=vilo"
grep -qx 'Icon=vilo' "$share/applications/vilo.desktop" || fail "desktop entry: no Icon=vilo"
timeout 60 appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
for page in "$share/man/man6/vilo.6" "$share/man/man1/vilo-picture.1"; do
    # The terminal's device: the manual quotes the program's Japanese messages.
    warnings=$(LC_ALL=C.UTF-8 timeout 30 groff -Tutf8 -man -ww -z "$page" 2>&1) || fail "groff $page"
    [ -z "$warnings" ] || fail "groff $page: $warnings"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 timeout 30 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l $page: $warnings"
done

# The installed vilo plays the installed demo; the tape answers the completion prompt.
printf 'key RETURN\nkey RETURN\n' >"$out/answer.tape"
(cd "$out" && timeout 120 "$root/usr/bin/vilo" --headless --input answer.tape \
    --drive "A=$share/vilo/samples" --screenshot demo.png "$share"/vilo/demo*.hai \
    >stdout.txt 2>stderr.txt)
status=$?
[ $status -eq 1 ] || { cat "$out/stderr.txt"; fail "the installed demo exited $status, not 1"; }
grep -q 'ｻｲﾅﾗｯ' "$out/stdout.txt" || fail "the installed demo ended without its closing message"
[ -s "$out/demo.png" ] || fail "no screenshot of the installed demo"
echo ok
