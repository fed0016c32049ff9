#!/usr/bin/env bash
# A scene saved over an earlier file, natively and by the WebAssembly build under node's WASI:
# for each earlier mode of the table, both runs leave the same mode and the same bytes. A file
# that may be written keeps its earlier mode (a private scene stays private); a read-only one is
# refused and stays as it was; a new file takes the mode the umask gives.
#   wasi_modes.sh VILO VILO_NODE OUT_DIR
set -u
vilo=$(realpath "$1") vilo_node=$(realpath "$2") out=$3
rm -rf "$out"; mkdir -p "$out"
printf 'key F8\ntext SCENE.HAI\nkey RETURN\n' > "$out/save.tape"
umask 022
failed=0
# earlier mode (none: no earlier file) | the mode after | the earlier bytes kept
while read -r earlier after kept; do
  was=$failed
  failed=0
  for build in native wasm; do
    dir=$out/$earlier.$build
    mkdir -p "$dir"
    if [ "$earlier" != none ]; then
      printf 'M,1\r\n' > "$dir/SCENE.HAI"
      chmod "$earlier" "$dir/SCENE.HAI"
    fi
    run=$vilo
    [ $build = wasm ] && run=$vilo_node
    (cd "$dir" && timeout 30 "$run" --headless --seed 1 --drive A=. --input ../save.tape \
      > ../$earlier.$build.out.txt 2>&1)
    mode=$(stat -c %a "$dir/SCENE.HAI" 2>/dev/null || echo none)
    if [ "$mode" != "$after" ]; then
      echo "FAILED: earlier $earlier, $build: the mode is $mode, not $after"; failed=1
    fi
    if [ "$kept" = yes ] && [ "$(cat "$dir/SCENE.HAI")" != "$(printf 'M,1\r\n')" ]; then
      echo "FAILED: earlier $earlier, $build: the read-only file was written"; failed=1
    fi
    if [ "$kept" = no ] && [ "$(cat "$dir/SCENE.HAI")" = "$(printf 'M,1\r\n')" ]; then
      echo "FAILED: earlier $earlier, $build: the scene was not saved"; failed=1
    fi
    leftovers=$(ls -A "$dir" | grep -v '^SCENE.HAI$')
    if [ -n "$leftovers" ]; then
      echo "FAILED: earlier $earlier, $build: left $leftovers"; failed=1
    fi
  done
  cmp -s "$out/$earlier.native/SCENE.HAI" "$out/$earlier.wasm/SCENE.HAI" ||
    { echo "FAILED: earlier $earlier: the two builds saved different bytes"; failed=1; }
  [ $failed = 0 ] && echo "ok: earlier $earlier: $after"
  [ $was = 1 ] && failed=1
done <<'TABLE'
600 600 no
640 640 no
604 604 no
666 666 no
755 755 no
444 444 yes
400 400 yes
none 644 no
TABLE
exit $failed
