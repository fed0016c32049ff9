#!/usr/bin/env bash
# Drive A: with the samples beneath it, through the real vilo headless: a copy of vilo with a
# samples folder of its own beside it, as in the build tree. For drive A: as the current folder
# (plain vilo) and as the user's folder (--user-drive, XDG_DATA_HOME in a throw-away folder), F7
# loads a name found on A: only, beneath only, or on both (A: wins), and F8 saves a scene under a
# name the samples hold: it lands on A:, and the sample stays as it was.
# Usage: drive_layers.sh VILO OUT_DIR
set -u
vilo=$(realpath "$1") out=$2
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$out" && mkdir -p "$out/bin/samples" || exit 1
source=$(dirname "$(realpath "$0")")/../../assets/samples
cp "$vilo" "$out/bin/vilo" || fail "cannot copy vilo"
# Two pictures told apart by their planes: the sample's, and its planes in another order.
cp "$source"/HEAD.* "$out/bin/samples/" || fail "cannot copy the samples"
own_picture() { # FOLDER BASE
    cp "$source/HEAD.R1" "$1/$2.B1" && cp "$source/HEAD.G1" "$1/$2.R1" &&
        cp "$source/HEAD.B1" "$1/$2.G1" && cp "$source/HEAD.E1" "$1/$2.E1" &&
        cp "$source/HEAD.ALG" "$1/$2.ALG"
}
printf 'the sample scene\r\n' >"$out/bin/samples/SCENE.HAI"
mkdir -p "$out/own" && own_picture "$out/own" HEAD || exit 1

# MODE: plain or user. CASE: where the picture lies, the name F7 types, the picture that loads.
for mode in plain user; do
    for case in "drive:FACE:own" "beneath:A:HEAD:sample" "both:HEAD:own"; do
        where=${case%%:*} rest=${case#*:}
        name=${rest%:*} expected=${rest##*:}
        run=$out/$mode-$where
        mkdir -p "$run/cwd" "$run/data" || exit 1
        drive=$run/cwd args=()
        [ $mode = user ] && drive=$run/data/vilo args=(--user-drive)
        mkdir -p "$drive"
        case $where in
        drive) own_picture "$drive" FACE ;;
        both) own_picture "$drive" HEAD ;;
        esac
        printf 'key F7\ntext %s\nkey RETURN\nkey F8\ntext SCENE.HAI\nkey RETURN\nkey ESC\n' \
            "$name" >"$run/input.tape"
        (cd "$run/cwd" && XDG_DATA_HOME=$run/data timeout 60 "$out/bin/vilo" --headless \
            --input "$run/input.tape" --save-planes "$run/shown" "${args[@]}" \
            >"$run/stdout.txt" 2>"$run/stderr.txt")
        status=$?
        [ $status -eq 1 ] || { cat "$run/stderr.txt"; fail "$mode $where: vilo exited $status"; }
        [ "$expected" = own ] && picture=$out/own/HEAD || picture=$source/HEAD
        for plane in B1 R1 G1 E1; do
            cmp -s "$run/shown.$plane" "$picture.$plane" ||
                fail "$mode $where: F7 $name did not load $picture (plane $plane differs)"
        done
        # F8: on drive A:, the sample's scene untouched.
        [ "$(head -1 "$drive/SCENE.HAI" 2>/dev/null | tr -d '\r')" = "F,$name" ] ||
            fail "$mode $where: F8 SCENE.HAI did not save the scene in $drive"
        [ "$(cat "$out/bin/samples/SCENE.HAI")" = $'the sample scene\r' ] ||
            fail "$mode $where: F8 wrote over the sample's SCENE.HAI"
    done
done
echo ok
