#!/usr/bin/env bash
# SIGINT, SIGTERM and SIGHUP end a run as the close button does: the program's way out (status 1,
# its closing screen), the GIF, the screenshot and the console log finished and put in place, no
# hidden temporary file left. The run waits at the editor for the next line of a tape from a FIFO
# that never comes, so only the signal can end it. The console log must equal that of a run whose
# tape simply ends there. With --window the run is in a real window (under Xvfb): SIGINT while it
# reads the FIFO, SIGTERM while it sleeps for its own input after a tape file that has ended.
# SIGTERM while the open of a FIFO tape still waits for its writer ends the run the same way.
#   signals.sh VILO GIF_INFO OUT_DIR [--window]
set -u
vilo=$1 gif_info=$2 out=$3 mode=${4:-}
. "$(dirname "$0")/../../support/poll.sh"
if [ "$mode" = --window ]; then
  . "$(dirname "$0")/../../window/in_xvfb.sh"
  in_xvfb "$0" "$@" --
  signals="INT TERM"
  display=(--scale 1)
else
  signals="INT TERM HUP"
  display=(--headless)
fi
rm -rf "$out"; mkdir -p "$out"
cd "$out" || exit 1
failed=0
fail() { echo "FAILED: $*"; failed=1; }
# The growing saved tape of the run for signal $1 has the tape's line played.
played() { grep -qsx 'wait 10' ".$1.session.tape".*; }

# The same run ended by the end of its tape: the console log a signal's end must match.
printf 'wait 10\n' > ended.tape
timeout 60 "$vilo" --headless --seed 1 --input ended.tape --console-log ended.console \
    > ended.stdout 2>&1
[ -s ended.console ] || fail "the reference run wrote no console log"

for signal in $signals; do
  mkdir "$signal"
  tape=$signal/tape
  fifo=1
  [ "$mode" = --window ] && [ "$signal" = TERM ] && { tape=ended.tape; fifo=0; }
  [ $fifo = 1 ] && mkfifo "$tape"
  # The session's input is saved beside the folder checked: the tape writer writes a step played
  # from the tape at the next wait for input, so the saved tape's growing file shows when the
  # run has played the tape's line and waits at the editor.
  timeout -s KILL 20 "$vilo" "${display[@]}" --seed 1 --input "$tape" \
      --console-log "$signal/console" --record "$signal/run.gif" --screenshot "$signal/shot.png" \
      --save-input "$signal.session.tape" > "$signal/stdout" 2> "$signal/stderr" &
  pid=$!
  if [ $fifo = 1 ]; then
    # Open for reading too, so that the open does not wait for a run that never started.
    exec 3<> "$tape" # the run reads its first line, then waits for the next
    printf 'wait 10\n' >&3
  fi
  # Up to 20 seconds for the run to start and reach the editor's wait.
  poll 400 0.05 played "$signal" ||
    fail "SIG$signal: the run did not reach the editor's wait: $(cat "$signal/stderr")"
  kill -s "$signal" "$pid"
  wait "$pid"
  status=$?
  [ $fifo = 1 ] && exec 3>&-
  [ $status = 1 ] || fail "SIG$signal: status $status, not the program's 1: $(cat "$signal/stderr")"
  "$gif_info" "$signal/run.gif" > /dev/null || fail "SIG$signal: the GIF is not complete"
  head -c 8 "$signal/shot.png" | od -An -c | grep -q 'P   N   G' || fail "SIG$signal: no screenshot"
  cmp -s ended.console "$signal/console" ||
    fail "SIG$signal: the console log differs from the ended run's: $(cmp ended.console "$signal/console")"
  hidden=$(ls -A "$signal" | grep '^\.')
  [ -z "$hidden" ] || fail "SIG$signal: temporary files left: $hidden"
done

# No writer ever opens the FIFO: the run waits in the open of its tape, before the machine is on.
mkdir writerless
mkfifo writerless/tape
timeout -s KILL 20 "$vilo" "${display[@]}" --seed 1 --input writerless/tape \
    --record writerless/run.gif --screenshot writerless/shot.png > writerless/stdout \
    2> writerless/stderr &
pid=$!
# timeout's child, vilo, waits in the open; timeout passes the signal on to it.
waits_for_writer() {
  local run
  run=$(pgrep -P "$pid") && grep -qE 'wait_for_partner|fifo_open' "/proc/$run/wchan"
}
poll 400 0.05 waits_for_writer || fail "the writerless run did not wait in the FIFO's open"
kill -s TERM "$pid"
wait "$pid"
status=$?
[ $status = 1 ] || fail "SIGTERM in the open: status $status, not 1: $(cat writerless/stderr)"
"$gif_info" writerless/run.gif > /dev/null || fail "SIGTERM in the open: the GIF is not complete"
head -c 8 writerless/shot.png | od -An -c | grep -q 'P   N   G' ||
  fail "SIGTERM in the open: no screenshot"
hidden=$(ls -A writerless | grep '^\.')
[ -z "$hidden" ] || fail "SIGTERM in the open: temporary files left: $hidden"
exit $failed
