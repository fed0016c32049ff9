#!/usr/bin/env bash
# The picture a --record GIF ends on is the screen the run left, as --screenshot of the same run
# shows it, also when the run ends before the next retrace presents that screen (a wait answered
# at once by the tape or by batch playback). The runs start in tests/program and name their hair
# scripts by their paths from there.
#   record_end.sh VILO GIF_INFO PNG_DIFF SOURCE_DIR OUT_DIR
set -u
vilo=$1 gif_info=$2 png_diff=$3 source=$4 out=$5
rm -rf "$out"; mkdir -p "$out"
samples=$source/assets/samples
failed=0
# name | tape | vilo options and arguments
while IFS='|' read -r name tape args; do
  [ -n "$name" ] || continue
  printf '%b' "$tape" > "$out/$name.tape"
  # shellcheck disable=SC2086
  (cd "$source/tests/program" && "$vilo" --headless --seed 1 --input "$out/$name.tape" \
      --record "$out/$name.gif" --screenshot "$out/$name.png" $args \
      > "$out/$name.stdout.txt" 2>&1)
  if ! "$gif_info" --last "$out/$name.last.png" "$out/$name.gif" > "$out/$name.gif.txt"; then
    echo "$name: no GIF could be read"; failed=1; continue
  fi
  if ! "$png_diff" "$out/$name.png" "$out/$name.last.png" > "$out/$name.diff.txt"; then
    echo "$name: the GIF's last picture differs from the screenshot:"
    cat "$out/$name.diff.txt"; failed=1
  fi
done <<CASES
picture_key|key SPACE\n|--drive A=$samples picture/picture.hai
picture_key_instant|key SPACE\n|--drive A=$samples --pace off picture/picture.hai
picture_answered||--drive A=$samples picture/picture.hai
picture_answered_instant||--drive A=$samples --pace off picture/picture.hai
growth_key|key SPACE\n|record/record_one_hair.hai
editor_quit|key F10\nkey RETURN\n|
editor_close|wait 30\nclose\n|
CASES
exit $failed
