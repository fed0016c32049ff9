#!/usr/bin/env bash
# The Debian package: CPack makes it from the build, its control names the libraries' packages,
# lintian finds no error in it (its warnings are printed), its files are the list of
# package_files.txt beside this script (so a file left among the samples is not shipped), its
# maintainer scripts call no ldconfig (the window module is no library for it), it holds the
# machine-readable copyright,
# the compressed changelog and manual pages, its version and maintainer are the project's, and
# unpacked into a throw-away root with dpkg -x its vilo finds its window module and plays its demo to the completion prompt,
# which the tape's key answers: status 1 and the closing message of a finished run.
# Usage: package.sh BUILD_DIR OUT_DIR
set -u
build=$1 out=$2
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$out" && mkdir -p "$out" || exit 1
(cd "$build" && timeout 200 cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) ||
    { cat "$out/cpack.log"; fail "cpack failed"; }
deb=$(ls "$out"/vilo_*.deb 2>/dev/null)
[ "$(wc -w <<<"$deb")" = 1 ] || fail "not one package: $deb"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libpng16-16 libvips42 libimagequant0; do
    grep -q "$lib" <<<"$depends" || fail "Depends names no $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = vilo ] || fail "the package is not called vilo"
# The paths of the package's files and folders: dpkg-deb -c's sixth column on.
expected=$(dirname "$0")/package_files.txt
dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | LC_ALL=C sort \
    >"$out/files.txt" || fail "dpkg-deb -c failed"
diff -u "$expected" "$out/files.txt" || fail "the package's files are not those of $expected"
dpkg-deb -e "$deb" "$out/control" || fail "dpkg-deb -e failed"
if grep -l ldconfig "$out/control"/* 2>/dev/null; then
    fail "the package's control files above call ldconfig"
fi

root=$out/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
share=$root/usr/share/vilo
[ -x "$root/usr/bin/vilo" ] && [ -f "$share/demo1.hai" ] && [ -f "$share/samples/HEAD.B1" ] ||
    fail "the package lacks vilo, the demo or the sample picture"
# The package's version is the one its vilo prints, with the Debian revision after it.
version=$(dpkg-deb -f "$deb" Version)
[ "$("$root/usr/bin/vilo" --version)" = "vilo ${version%-*}" ] ||
    fail "the package's version $version is not vilo's: $("$root/usr/bin/vilo" --version)"
doc=$root/usr/share/doc/vilo
[ "$(head -1 "$doc/copyright" 2>/dev/null)" = \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "no machine-readable /usr/share/doc/vilo/copyright"
changelog=$(gzip -dc "$doc/changelog.Debian.gz") || fail "no changelog.Debian.gz"
[ "$(head -1 <<<"$changelog")" = "vilo ($version) unstable; urgency=medium" ] ||
    fail "the changelog's first line is not version $version: $(head -1 <<<"$changelog")"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
grep -qF -- " -- $maintainer  " <<<"$changelog" ||
    fail "the changelog is not signed by the package's maintainer $maintainer"
grep -qxF "Upstream-Contact: $maintainer" "$doc/copyright" ||
    fail "the copyright's contact is not the maintainer $maintainer"
for page in man6/vilo.6 man1/vilo-picture.1; do
    gzip -t "$root/usr/share/man/$page.gz" 2>/dev/null || fail "no compressed manual page $page.gz"
done
# lintian: no error; what it warns of is printed.
timeout 250 lintian --fail-on error "$deb" >"$out/lintian.txt" 2>&1
lintian_status=$?
grep -v 'running with root privileges' "$out/lintian.txt"
[ $lintian_status -eq 0 ] || fail "lintian found errors (status $lintian_status)"

# The packaged vilo finds its window module and loads it: with no display, the module says so.
said=$(timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$root/usr/bin/vilo" 2>&1)
[ "$said" = "vilo: no display available; run with --headless to work without a window" ] ||
    fail "the packaged vilo does not open its window module: $said"

# Ended by the tape without an answer, a run says another goodbye: the key is what finishes it.
printf 'key RETURN\n' >"$out/answer.tape"
(cd "$out" && timeout 120 "$root/usr/bin/vilo" --headless --input answer.tape \
    --drive "A=$share/samples" "$share/demo1.hai" >stdout.txt 2>stderr.txt)
status=$?
[ $status -eq 1 ] || { cat "$out/stderr.txt"; fail "the packaged vilo exited $status, not 1"; }
grep -q '(^^)/~~~ ｻｲﾅﾗｯ!' "$out/stdout.txt" ||
    fail "no closing message of a finished run: $(cat "$out/stdout.txt")"
echo "ok: $deb"
