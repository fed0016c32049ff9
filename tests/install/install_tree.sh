#!/usr/bin/env bash
# `cmake --install` into a throw-away DESTDIR: every file in its place, the desktop entry and the
# AppStream metainfo valid, the manual pages without a warning, the icons PNGs of their sizes, the
# type of hair scripts known to shared-mime-info, the window module where the installed vilo
# finds it, the installed vilo playing the installed demo to its end, and a scene opened through
# the desktop entry's command line finding the picture that lies beside it, and that entry's
# editor, as an ordinary user, loading the sample face and saving into the user's folder.
# Usage: install_tree.sh BUILD_DIR OUT_DIR WINDOW (1 when vilo is built with its window, else 0)
set -u
build=$1 out=$2 window=$3
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$out" && mkdir -p "$out" || exit 1
root=$out/root
DESTDIR=$root timeout 120 cmake --install "$build" --prefix /usr >"$out/install.log" 2>&1 ||
    { cat "$out/install.log"; fail "cmake --install failed"; }
share=$root/usr/share
for f in usr/bin/vilo usr/bin/vilo-picture usr/share/man/man6/vilo.6.gz \
    usr/share/man/man1/vilo-picture.1.gz usr/share/applications/vilo.desktop \
    usr/share/mime/packages/vilo.xml usr/share/doc/vilo/copyright \
    usr/share/doc/vilo/changelog.Debian.gz \
    usr/share/vilo/samples/HEAD.B1 usr/share/vilo/samples/HEAD.R1 usr/share/vilo/samples/HEAD.G1 \
    usr/share/vilo/samples/HEAD.E1 usr/share/vilo/samples/HEAD.ALG usr/share/vilo/demo1.hai \
    usr/share/vilo/demo4.hai; do
    [ -f "$root/$f" ] || fail "not installed: /$f"
done
[ -x "$root/usr/bin/vilo" ] && [ -x "$root/usr/bin/vilo-picture" ] || fail "commands not executable"
metainfo=$(ls "$share"/metainfo/*.metainfo.xml 2>/dev/null)
[ "$(wc -w <<<"$metainfo")" = 1 ] || fail "not one metainfo file: $metainfo"
for size in 16 32 48 64 128 256; do
    for icon in apps/vilo.png mimetypes/text-x-vilo-hair-script.png; do
        icon=$share/icons/hicolor/${size}x${size}/$icon
        [ -f "$icon" ] || fail "no icon $icon"
        file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
            fail "$icon is $(file -b "$icon")"
    done
done

timeout 30 desktop-file-validate "$share/applications/vilo.desktop" || fail "desktop-file-validate"
entry=$share/applications/vilo.desktop
grep -qx 'Icon=vilo' "$entry" || fail "desktop entry: no Icon=vilo"
grep -qx 'MimeType=text/x-vilo-hair-script;' "$entry" || fail "desktop entry: no MimeType"
grep -qx 'StartupNotify=true' "$entry" || fail "desktop entry: no StartupNotify=true"
# The shared-mime-info database made from the installed type knows *.hai and its icon.
mime=$out/mime && cp -r "$share/mime" "$mime" || fail "cannot copy the MIME folder"
timeout 60 update-mime-database "$mime" >"$out/mime.log" 2>&1 || { cat "$out/mime.log"; fail "update-mime-database"; }
[ -s "$mime/text/x-vilo-hair-script.xml" ] || fail "the database has no text/x-vilo-hair-script"
grep -qx 'text/x-vilo-hair-script:\*\.hai' "$mime/globs" || fail "the database's globs lack *.hai"
grep -qx 'text/x-vilo-hair-script:text-x-vilo-hair-script' "$mime/icons" ||
    fail "the database names no icon of the type"
timeout 60 appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
for page in "$share/man/man6/vilo.6.gz" "$share/man/man1/vilo-picture.1.gz"; do
    # The terminal's device: the manual quotes the program's Japanese messages.
    warnings=$(zcat "$page" | LC_ALL=C.UTF-8 timeout 30 groff -Tutf8 -man -ww -z 2>&1) || fail "groff $page"
    [ -z "$warnings" ] || fail "groff $page: $warnings"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 timeout 30 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l $page: $warnings"
done

# The installed vilo finds its window module and loads it: with no display, the module says so.
# A vilo built without its window says that instead.
said=$(timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$root/usr/bin/vilo" 2>&1)
expected="vilo: no display available; run with --headless to work without a window"
[ "$window" = 1 ] || expected="vilo: this vilo is built without a window; run with --headless"
[ "$said" = "$expected" ] || fail "the installed vilo: $said, not: $expected"

# The installed vilo plays the installed demo; the tape answers the completion prompt.
printf 'key RETURN\nkey RETURN\n' >"$out/answer.tape"
(cd "$out" && timeout 120 "$root/usr/bin/vilo" --headless --input answer.tape \
    --drive "A=$share/vilo/samples" --screenshot demo.png "$share"/vilo/demo*.hai \
    >stdout.txt 2>stderr.txt)
status=$?
[ $status -eq 1 ] || { cat "$out/stderr.txt"; fail "the installed demo exited $status, not 1"; }
grep -q 'ｻｲﾅﾗｯ' "$out/stdout.txt" || fail "the installed demo ended without its closing message"
[ -s "$out/demo.png" ] || fail "no screenshot of the installed demo"

# The manual's EXAMPLES: one starts the editor and loads A:HEAD, one renders the
# demo headless without an input tape (headless, every wait past the tape is answered). The
# rendering is run as written, on the installed paths under the throw-away root.
examples=$(zcat "$share/man/man6/vilo.6.gz" | sed -n '/^\.SH EXAMPLES/,/^\.SH /p')
grep -qx 'vilo' <<<"$examples" && grep -qF 'A:HEAD' <<<"$examples" ||
    fail "the manual's EXAMPLES do not start the editor and load the sample face A:HEAD"
render=$(sed -n '/^\.EX/,/^\.EE/p' <<<"$examples" | sed -e ':a' -e '/\\e$/{N;s/\\e\n */ /;ba' -e '}' |
    sed 's/\\-/-/g' | grep -e '--headless' | grep -e '--screenshot' | grep -F 'demo*.hai')
[ "$(wc -l <<<"$render")" = 1 ] && [ -n "$render" ] ||
    fail "the manual's EXAMPLES have no one batch rendering: $render"
grep -qe '--input' <<<"$render" && fail "the manual's batch rendering reads a needless tape: $render"
read -r -a words <<<"${render//\/usr\//$root/usr/}"
render_words=("$root/usr/bin/vilo")
# A word with a * is a pattern, as the shell takes it (the installed paths hold no blanks).
for word in "${words[@]:1}"; do
    if [[ $word == *'*'* ]]; then render_words+=($word); else render_words+=("$word"); fi
done
(cd "$out" && rm -f demo.png && timeout 120 "${render_words[@]}" >render.stdout 2>render.stderr)
status=$?
[ $status -eq 1 ] || { cat "$out/render.stderr"; fail "the manual's rendering exited $status, not 1"; }
grep -q 'ｻｲﾅﾗｯ' "$out/render.stdout" || fail "the manual's rendering ended without its closing message"
[ -s "$out/demo.png" ] || fail "the manual's rendering wrote no demo.png"

# The desktop entry's command line (its first Exec, the one the file manager opens scenes with),
# run as the desktop would with %F standing for the scene, the installed paths under the throw-away
# root and headless: each scene plays over the picture beside it, found by its name with or
# without a drive letter, or over the sample picture of drive A: when none lies beside it. The
# picture shown at the end is compared with the planes of the picture that should have loaded.
exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -1)
read -r -a exec_words <<<"$exec_line"
[ "${exec_words[0]}" = vilo ] || fail "desktop entry: Exec does not start vilo: $exec_line"
grep -q ' %F$' <<<"$exec_line" || fail "desktop entry: Exec does not end in %F: $exec_line"
samples=$share/vilo/samples
scenes=$out/scenes
mkdir -p "$scenes/face" "$scenes/named" "$scenes/sub/PICS" "$scenes/none" || exit 1
# A picture of its own: the sample's planes in another order.
beside_picture() { # FOLDER BASE
    cp "$samples/HEAD.R1" "$1/$2.B1" && cp "$samples/HEAD.G1" "$1/$2.R1" &&
        cp "$samples/HEAD.B1" "$1/$2.G1" && cp "$samples/HEAD.E1" "$1/$2.E1" &&
        cp "$samples/HEAD.ALG" "$1/$2.ALG"
}
beside_picture "$scenes/face" HEAD && beside_picture "$scenes/named" FACE &&
    beside_picture "$scenes/sub/PICS" FACE || fail "cannot make the pictures beside the scenes"
printf 'F,A:HEAD\r\nM,0\r\n' >"$scenes/face/with drive.hai"
printf 'F,FACE\r\nM,0\r\n' >"$scenes/named/bare.hai"
printf 'F,PICS\\FACE\r\nM,0\r\n' >"$scenes/sub/relative.hai"
printf 'F,A:HEAD\r\nM,0\r\n' >"$scenes/none/sample.hai"
printf 'key RETURN\nkey RETURN\n' >"$out/answer.tape"
for case in "face/with drive.hai:face/HEAD" "named/bare.hai:named/FACE" \
    "sub/relative.hai:sub/PICS/FACE" "none/sample.hai:SAMPLE"; do
    scene=$scenes/${case%%:*} expected=${case#*:}
    [ "$expected" = SAMPLE ] && expected=$samples/HEAD || expected=$scenes/$expected
    command=("$root/usr/bin/vilo")
    for word in "${exec_words[@]:1}"; do
        case $word in
        %F) command+=(--headless --input "$out/answer.tape" --save-planes "$out/shown" "$scene") ;;
        *) command+=("${word//\/usr\//$root/usr/}") ;;
        esac
    done
    rm -f "$out"/shown.*
    # The user's folder of --user-drive in the throw-away folder, never in the real home.
    (cd "$out" && XDG_DATA_HOME=$out/data HOME=$out/home timeout 60 "${command[@]}" \
        >"$out/scene.stdout" 2>"$out/scene.stderr")
    status=$?
    [ $status -eq 1 ] || { cat "$out/scene.stderr"; fail "${command[*]} exited $status, not 1"; }
    [ -s "$out/scene.stderr" ] && { cat "$out/scene.stderr"; fail "${case%%:*}: reports on stderr"; }
    for plane in B1 R1 G1 E1; do
        cmp -s "$out/shown.$plane" "$expected.$plane" ||
            fail "${case%%:*}: the picture shown is not $expected (plane $plane differs)"
    done
done

# The desktop entry's editor as an ordinary user (nobody, when this runs as root), with
# XDG_DATA_HOME in a throw-away folder of that user's: F7 A:HEAD loads the sample face from beneath
# drive A:, and F8 MINE.HAI saves into the user's folder, XDG_DATA_HOME/vilo, made on first use.
# Nothing lands among the samples, which that user could not write anyway.
user=$out/user
rm -rf "$user" && mkdir -p "$user/data" || exit 1
as_user=()
if [ "$(id -u)" = 0 ]; then
    chown -R nobody "$user" || fail "cannot give $user to nobody"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
    echo "not root: the desktop entry's editor runs as $(id -un), not as nobody"
fi
printf 'key F7\ntext A:HEAD\nkey RETURN\nkey F8\ntext MINE.HAI\nkey RETURN\nkey ESC\n' >"$user/input.tape"
command=("$root/usr/bin/vilo")
for word in "${exec_words[@]:1}"; do
    case $word in
    %F) command+=(--headless --input "$user/input.tape" --save-planes "$user/shown") ;;
    *) command+=("${word//\/usr\//$root/usr/}") ;;
    esac
done
(cd "$user" && timeout 60 "${as_user[@]}" env XDG_DATA_HOME="$user/data" HOME="$user" \
    "${command[@]}" >"$user/stdout.txt" 2>"$user/stderr.txt")
status=$?
[ $status -eq 1 ] || { cat "$user/stderr.txt"; fail "the desktop entry's editor exited $status, not 1"; }
for plane in B1 R1 G1 E1; do
    cmp -s "$user/shown.$plane" "$samples/HEAD.$plane" ||
        fail "the desktop entry's editor: F7 A:HEAD did not load the sample face (plane $plane)"
done
[ "$(head -1 "$user/data/vilo/MINE.HAI" 2>/dev/null | tr -d '\r')" = "F,A:HEAD" ] ||
    fail "the desktop entry's editor: F8 MINE.HAI is not in XDG_DATA_HOME/vilo: $(ls -R "$user/data")"
[ -e "$samples/MINE.HAI" ] && fail "the desktop entry's editor saved MINE.HAI among the samples"

# The entry's action "Play the demo" plays the installed demo to its completion prompt.
grep -qx 'Name=Play the demo' "$entry" || fail "desktop entry: no action \"Play the demo\""
read -r -a demo_words <<<"$(sed -n '/^\[Desktop Action demo\]/,/^\[/s/^Exec=//p' "$entry")"
[ "${demo_words[0]:-}" = vilo ] || fail "desktop entry: the demo action does not start vilo"
command=("$root/usr/bin/vilo" --headless --input "$out/answer.tape")
for word in "${demo_words[@]:1}"; do command+=("${word//\/usr\//$root/usr/}"); done
(cd "$out" && timeout 120 "${command[@]}" >"$out/action.stdout" 2>"$out/action.stderr")
status=$?
[ $status -eq 1 ] || { cat "$out/action.stderr"; fail "the demo action exited $status, not 1"; }
[ -s "$out/action.stderr" ] && { cat "$out/action.stderr"; fail "the demo action reported errors"; }
[ "$(grep -c 'demo[1-4].hai' <<<"${demo_words[*]}")" = 1 ] &&
    [ "$(grep -o 'demo[1-4]\.hai' <<<"${demo_words[*]}" | wc -l)" = 4 ] ||
    fail "the demo action does not play the four demo scripts: ${demo_words[*]}"

# The entry's action "Resume the last session" takes up a kept session: one that loaded the
# sample face, then ended by ESC. Headless, the run ends after the replay with the face shown.
grep -qx 'Name=Resume the last session' "$entry" || fail "desktop entry: no action \"Resume the last session\""
read -r -a resume_words <<<"$(sed -n '/^\[Desktop Action resume\]/,/^\[/s/^Exec=//p' "$entry")"
[ "${resume_words[*]}" = "vilo --resume" ] || fail "desktop entry: the resume action runs ${resume_words[*]}"
state=$out/state
mkdir -p "$state/vilo/sessions" "$out/resumed"
printf '%s\n' "# vilo input tape; replay: vilo --headless --seed 1 --input x.tape" \
    "# session drive A=$out/resumed" "# session lower A=$samples" \
    "key F7" "text A:HEAD" "key RETURN" "key ESC" "# session ended: exit" \
    >"$state/vilo/sessions/20270101-120000-000.tape"
(cd "$out" && XDG_STATE_HOME=$state timeout 60 "$root/usr/bin/vilo" "${resume_words[@]:1}" \
    --headless --save-planes "$out/resumed/shown" >"$out/resume.stdout" 2>"$out/resume.stderr")
status=$?
[ $status -eq 1 ] || { cat "$out/resume.stderr"; fail "the resume action exited $status, not 1"; }
for plane in B1 R1 G1 E1; do
    cmp -s "$out/resumed/shown.$plane" "$samples/HEAD.$plane" ||
        fail "the resume action did not show the session's sample face (plane $plane)"
done
echo ok
