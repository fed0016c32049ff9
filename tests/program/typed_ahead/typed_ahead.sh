#!/usr/bin/env bash
# Keys typed ahead are read before the end of the tape closes the run: a mouse poll while the
# program reads keys from a full buffer is no wait for input, so it takes no step from the tape
# and does not meet its end. Keys that lie unread while the program waits for the mouse alone do
# not keep the run from ending there. Each case gives the bytes the program read (`dos getch`)
# and whether the run was closed (`switch off`) rather than left with F10 and RETURN.
#   typed_ahead.sh VILO OUT_DIR
set -u
vilo=$1 out=$2
rm -rf "$out"; mkdir -p "$out"
failed=0
root='move 200 200; press left\nrelease left\n'
tip='move 300 120; press left\nrelease left\n'
# name | tape | bytes read, in order | how the run ended
while IFS='|' read -r name tape expected ending; do
  [ -n "$name" ] || continue
  printf '%b' "$tape" > "$out/$name.tape"
  timeout 20 "$vilo" --headless --seed 1 --input "$out/$name.tape" --trace "$out/$name.trace" \
      > "$out/$name.stdout.txt" 2>&1
  status=$?
  read_bytes=$(sed -n 's/^dos getch -> //p' "$out/$name.trace" | tr '\n' ' ' | sed 's/ $//')
  if grep -qx 'switch off' "$out/$name.trace"; then got=closed; else got=quit; fi
  if [ "$status" -ne 1 ] || [ "$read_bytes" != "$expected" ] || [ "$got" != "$ending" ]; then
    echo "$name: status $status, read '$read_bytes', $got; expected status 1, read '$expected', $ending"
    failed=1
  fi
done <<CASES
keys_then_quit|key F10\nkey RETURN\n|1C 0D|quit
help_during_tip_wait|${root}key HELP\nkey HELP\nkey HELP\n${tip}key F10\nkey RETURN\n|15 15 15 1C 0D|quit
help_after_hair|${root}${tip}key HELP; key HELP; key HELP\nkey F10\nkey RETURN\n|15 15 15 1C 0D|quit
tape_ends_in_tip_wait|${root}key HELP\nkey F10\n||closed
CASES
exit $failed
