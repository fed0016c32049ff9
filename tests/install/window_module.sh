#!/usr/bin/env bash
# vilo opens its window from its window module, found next to it (the build tree) or in the
# installation's folder for it relative to its own: with no display, the module found and loaded
# says so. A module missing, not a shared object, not vilo's or of another version is one line
# naming it, with status 2, and nothing runs. Each case is a copy of vilo in a folder of its own.
#   window_module.sh VILO MODULE NOT_VILO OTHER_VERSION MODULE_FROM_BINDIR VERSION OUT_DIR
set -u
vilo=$1 module=$2 not_vilo=$3 other_version=$4 from_bindir=$5 version=$6 out=$7
failed=0
rm -rf "$out" && mkdir -p "$out" || exit 1
out=$(realpath "$out")
no_display="vilo: no display available; run with --headless to work without a window"

# case NAME EXPECTED (a regular expression of the whole line): the copy of vilo in OUT/NAME/bin.
case_of() {
    local name=$1 expected=$2 bin=$out/$1/bin
    timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$bin/vilo" \
        >"$out/$name/stdout" 2>"$out/$name/stderr"
    local status=$?
    local said
    said=$(cat "$out/$name/stderr")
    if [ $status != 2 ] || [ -s "$out/$name/stdout" ] || [ "$(wc -l <"$out/$name/stderr")" != 1 ] ||
        ! grep -qxE "$expected" <<<"$said"; then
        echo "FAIL $name: status $status, said: $said"
        echo "    expected status 2 and one line: $expected"
        failed=1
    fi
}
place() { # place NAME [FILE]: vilo in NAME/bin, FILE as the module beside it
    mkdir -p "$out/$1/bin" && cp "$vilo" "$out/$1/bin/vilo" || exit 1
    [ $# -lt 2 ] || ln -s "$(realpath "$2")" "$out/$1/bin/vilo-window.so" || exit 1
}
quoted() { sed 's/[][\.*^$()+?{}|/]/\\&/g' <<<"$1"; }

place beside "$module"
case_of beside "$(quoted "$no_display")"

place installed
mkdir -p "$out/installed/bin/$from_bindir" &&
    ln -s "$(realpath "$module")" "$out/installed/bin/$from_bindir/vilo-window.so" || exit 1
case_of installed "$(quoted "$no_display")"

place missing
case_of missing "$(quoted "vilo: no window module: neither $out/missing/bin/vilo-window.so nor \
$out/missing/bin/$from_bindir/vilo-window.so exists; run with --headless")"

place not_elf
printf 'not a shared object, but text long enough to be read as one\n%.0s' {1..8} \
    >"$out/not_elf/bin/vilo-window.so"
case_of not_elf "$(quoted "vilo: cannot load the window module: $out/not_elf/bin/vilo-window.so: ").+"

place not_vilo "$not_vilo"
case_of not_vilo "$(quoted "vilo: $out/not_vilo/bin/vilo-window.so is not a window module of vilo")"

place other_version "$other_version"
case_of other_version "$(quoted "vilo: $out/other_version/bin/vilo-window.so is the window module of \
vilo 0.0, not of vilo $version")"
exit $failed
