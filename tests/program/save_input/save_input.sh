#!/usr/bin/env bash
# --save-input of a played tape replays to the same end: for each tape of the table, the saved
# tape's waits are the tape's own, in order (a `wait 0` and the wait after the last step
# included, none merged or rounded), and replaying the saved tape gives the same console bytes
# and the same screenshot.
#   save_input.sh VILO PNG_DIFF OUT_DIR
set -u
vilo=$1 png_diff=$2 out=$3
rm -rf "$out"; mkdir -p "$out"
failed=0
plant='move 200 200; press left\nrelease left\nmove 260 150; press left\nrelease left\n'
# name | tape
while IFS='|' read -r name tape; do
  [ -n "$name" ] || continue
  printf '%b' "$tape" > "$out/$name.tape"
  for run in played replayed; do
    if [ $run = played ]; then input=$out/$name.tape; else input=$out/$name.saved.tape; fi
    timeout 20 "$vilo" --headless --seed 7 --input "$input" --save-input "$out/$name.$run.save" \
        --console-log "$out/$name.$run.console" --screenshot "$out/$name.$run.png" \
        > "$out/$name.$run.stdout" 2>&1
    [ $run = played ] && cp "$out/$name.played.save" "$out/$name.saved.tape"
  done
  grep '^wait' "$out/$name.tape" > "$out/$name.waits.played"
  grep '^wait' "$out/$name.saved.tape" > "$out/$name.waits.saved"
  if ! diff "$out/$name.waits.played" "$out/$name.waits.saved" > "$out/$name.waits.diff"; then
    echo "$name: the saved tape's waits are not those played:"; cat "$out/$name.waits.diff"
    failed=1
  fi
  if ! cmp -s "$out/$name.played.console" "$out/$name.replayed.console"; then
    echo "$name: the replay's console bytes differ (saved tape:)"; cat "$out/$name.saved.tape"
    failed=1
  fi
  if ! "$png_diff" "$out/$name.played.png" "$out/$name.replayed.png" > "$out/$name.png.diff"; then
    echo "$name: the replay's screenshot differs:"; head -3 "$out/$name.png.diff"; failed=1
  fi
done <<CASES
lone_wait_0|key F2\nwait 0\nkey UP\nkey RETURN\n
wait_0_then_wait|${plant}wait 0\nwait 100\nkey F1\nwait 3\nkey SPACE\n
wait_after_last_step|${plant}key F1\nwait 40\n
waits_beside_input|wait 2; key F3\nwait 0; key UP\nwait 1\nkey RETURN\nwait 7\n
quit_typed_during_tip_wait_0|move 44 180; press left\nrelease left\nkey ESC\nmove 66 254; press left\nrelease left\nwait 0\n
quit_typed_during_tip_wait_5|move 531 40; press left\nrelease left\nkey ESC\nmove 315 372; press left\nrelease left\nwait 5\n
growth_interrupted|${plant}key F4\nkey UP\nkey UP\nkey RETURN\nkey F1\nwait 1\nkey SPACE\nwait 0\n
CASES
exit $failed
