#!/usr/bin/env bash
# A pipe whose reader has gone is a write error of the output written to it, not a kill: the run
# ends with status 2 and `vilo: cannot write FILE: Broken pipe`, every other output (screenshot,
# GIF, picture files, trace, console log, saved tape) finished and in place, no hidden temporary
# file left.
#   1. `--trace /dev/stdout | head -c 100`: a trace of over a megabyte into a real pipe whose
#      reader leaves after 100 bytes.
#   2. The trace, the console log, the saved tape and the text screen each into a FIFO whose only
#      reader closes while the run waits for the next line of its tape; the run then ends and
#      writes to it.
#   broken_pipe.sh VILO GIF_INFO SOURCE_DIR OUT_DIR
set -u
vilo=$1 gif_info=$2 source=$3 out=$4
rm -rf "$out"; mkdir -p "$out"
cd "$out" || exit 1
. "$(dirname "$0")/../../support/poll.sh"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# The outputs in folder $1 other than $2 (the one written to the pipe) as the options that write
# them.
outputs() {
  local d=$1 skip=$2 option name
  for option in --trace:trace --console-log:console --save-input:tape --screenshot:shot.png \
                --record:run.gif --save-planes:pic; do
    name=${option#*:} option=${option%%:*}
    [ "$option" = "$skip" ] || printf '%s\n' "$option" "$d/$name"
  done
}

# The run in folder $1 ended with status 2 and only the message $2, its other outputs complete
# and nothing hidden left.
check() {
  local d=$1 message=$2 status=$3 skip=$4
  [ "$status" = 2 ] || fail "$d: status $status, not 2"
  [ "$(cat "$d/stderr")" = "$message" ] ||
    fail "$d: standard error is not '$message' but: $(head -c 500 "$d/stderr")"
  [ "$skip" = --screenshot ] || head -c 8 "$d/shot.png" | od -An -c | grep -q 'P   N   G' ||
    fail "$d: no screenshot"
  [ "$skip" = --record ] || "$gif_info" "$d/run.gif" > /dev/null || fail "$d: the GIF is not complete"
  for ext in B1 R1 G1 E1 ALG; do
    [ -s "$d/pic.$ext" ] || fail "$d: no pic.$ext"
  done
  [ "$skip" = --trace ] || [ -s "$d/trace" ] || fail "$d: no trace"
  [ "$skip" = --console-log ] || [ -s "$d/console" ] || fail "$d: no console log"
  [ "$skip" = --save-input ] || head -1 "$d/tape" | grep -q '^# vilo input tape' ||
    fail "$d: no saved tape"
  local hidden
  hidden=$(ls -A "$d" | grep '^\.')
  [ -z "$hidden" ] || fail "$d: temporary files left: $hidden"
}

# 1. A real pipe.
mkdir head
mapfile -t others < <(outputs head --trace)
timeout 60 "$vilo" --headless --seed 1 --pace off --drive "A=$source/assets/samples" \
    "${others[@]}" --trace /dev/stdout "$source/tests/program/picture/picture.hai" 2> head/stderr |
  head -c 100 > head/read
status=${PIPESTATUS[0]}
[ "$(wc -c < head/read)" = 100 ] || fail "head read $(wc -c < head/read) bytes of the trace"
check head "vilo: cannot write /dev/stdout: Broken pipe" "$status" --trace

# The picture files' five temporary files are in folder $1.
all_open() { [ "$(ls -A "$1" | grep -c '^\.pic')" = 5 ]; }
# The run in folder $1, whose option $2 writes into the FIFO, has taken its tape's last line: the
# tape writer writes a played step at the next wait for input, into the saved tape's growing file,
# or, with --save-input into the FIFO, into the FIFO the test holds open on descriptor 5 (what has
# come is read from it, at most a line at a time until the last).
taken() {
  local line
  if [ "$2" = --save-input ]; then
    while IFS= read -r -t 0.01 -u 5 line; do [ "$line" = "move 10 10" ] && return 0; done
    return 1
  fi
  grep -qsx 'move 10 10' "$1"/.tape.*
}

# 2. A FIFO whose reader closes during the run. The test holds the FIFO open for reading and
#    writing, so that the run's open finds a reader and neither waits; closing it leaves no
#    reader.
for option in --trace --console-log --save-input stdout; do
  d=fifo$option
  mkdir "$d"
  mkfifo "$d/out" "$d/input"
  mapfile -t others < <(outputs "$d" "$option")
  target=()
  [ "$option" = stdout ] || target=("$option" "$d/out")
  exec 5<> "$d/out"
  timeout -s KILL 20 "$vilo" --headless --seed 1 --input "$d/input" "${others[@]}" "${target[@]}" \
      > "$d/out" 2> "$d/stderr" 5<&- &
  pid=$!
  # Open for reading too, so that the open does not wait for a run that never started.
  exec 3<> "$d/input" # the run reads its first line, then waits for the next
  printf 'wait 10\nmove 10 10\n' >&3
  # Every output is open once the picture files' temporary files (opened last) are there.
  poll 200 0.1 all_open "$d" || fail "$d: the outputs were not all opened: $(ls -A "$d")"
  # The run has taken the tape's lines and waits for the next once its saved tape has the last.
  poll 400 0.05 taken "$d" "$option" || fail "$d: the run did not take the tape's lines"
  exec 5<&- # the reader goes
  printf 'wait 10\n' >&3
  exec 3>&- # the tape ends, and so does the run, writing to the FIFO
  wait "$pid"
  status=$?
  name=$d/out
  [ "$option" = stdout ] && name="the standard output"
  check "$d" "vilo: cannot write $name: Broken pipe" "$status" "$option"
  [ -p "$d/out" ] || fail "$d: the FIFO was replaced"
done
exit $failed
