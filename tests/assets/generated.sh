#!/usr/bin/env bash
# The committed files that tools/ generates are what their generators write today: each generator
# is run into OUT_DIR and every file it writes is compared byte for byte with the committed one.
#   generated.sh SOURCE_DIR OUT_DIR WHAT     WHAT: cp932 (the Shift-JIS tables), demo (the demo's
#                                            hair scripts), font (the text screen's font) or
#                                            legend_font (the window's legend's font)
# The font is made from the Shinonome fonts of the Debian package xfonts-shinonome, the legend's
# from GNU Unifont of xfonts-unifont; without them the check is skipped (status 77).
set -u
source=$1 out=$2 what=$3
rm -rf "$out"; mkdir -p "$out"
command -v python3 >/dev/null || { echo "generated.sh: python3 is not installed"; exit 2; }

# The committed files of each generator, and how it is run (writing into $out).
case $what in
  cp932)
    committed=("$source"/assets/cp932_decode.inc "$source"/assets/cp932_encode.inc)
    generate=(python3 "$source/tools/make_cp932.py" -o "$out") ;;
  demo)
    committed=("$source"/samples/demo*.hai)
    generate=(python3 "$source/tools/make_demo.py" "$out") ;;
  font)
    for font in shnm8x16r.pcf.gz shnmk16.pcf.gz; do
      [ -f "/usr/share/fonts/X11/misc/$font" ] || {
        echo "generated.sh: skipped, $font is not installed (apt-get install xfonts-shinonome)"
        exit 77
      }
    done
    committed=("$source"/assets/font16.bin)
    generate=(python3 "$source/tools/make_font.py" -o "$out/font16.bin") ;;
  legend_font)
    [ -f /usr/share/fonts/X11/misc/unifont.pcf.gz ] || {
      echo "generated.sh: skipped, unifont.pcf.gz is not installed (apt-get install xfonts-unifont)"
      exit 77
    }
    committed=("$source"/assets/legend_font.bin)
    generate=(python3 "$source/tools/make_legend_font.py" -o "$out/legend_font.bin"
              --table "$source/data/messages.tsv") ;;
  *) echo "generated.sh: unknown WHAT $what" >&2; exit 2 ;;
esac

"${generate[@]}" > "$out/generator.log" 2>&1 || {
  echo "FAILED: ${generate[*]} failed:"; cat "$out/generator.log"; exit 1
}
failed=0
for file in "${committed[@]}"; do
  made=$out/$(basename "$file")
  if [ ! -f "$made" ]; then
    echo "FAILED: the generator no longer writes $(basename "$file")"; failed=1
  elif ! cmp -s "$file" "$made"; then
    echo "FAILED: $file differs from what ${generate[1]#"$source"/} writes ($made):"
    case $file in
      *.bin) cmp -l "$file" "$made" | head -10 ;;
      *) diff "$file" "$made" | head -20 ;;
    esac
    failed=1
  fi
done
# A file the generator writes that is not committed.
for made in "$out"/*; do
  name=$(basename "$made")
  [ "$name" = generator.log ] && continue
  found=0
  for file in "${committed[@]}"; do [ "$(basename "$file")" = "$name" ] && found=1; done
  [ $found = 1 ] || { echo "FAILED: the generator writes $name, which is not committed"; failed=1; }
done
[ $failed = 0 ] && echo "generated.sh: ${#committed[@]} files of $what as their generator writes them"
exit $failed
