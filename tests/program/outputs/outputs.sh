#!/usr/bin/env bash
# The run's outputs at process level: closed standard descriptors, outputs that cannot be created
# (status 2 before the run), write errors at the end (status 2, the message, no file left half
# written), links written through, character devices and FIFOs written in place, block devices
# and sockets refused, and input tapes that are directories, endless devices or wrong further on.
#   outputs.sh VILO OUT_DIR
set -u
vilo=$1 out=$2
rm -rf "$out"; mkdir -p "$out"
cd "$out" || exit 1
. "$(dirname "$0")/../../support/poll.sh"
failed=0
fail() { echo "FAILED: $*"; failed=1; }
: > empty.tape
run() { timeout 60 "$vilo" --headless --seed 1 --input empty.tape "$@"; }

# 1. Closed standard descriptors: the trace is the same as with them open, without the text
#    screen printed at the end.
run --trace open.trace --console-log open.console > open.stdout 2>&1
[ -s open.stdout ] || fail "the run printed no text screen to compare with"
run --trace closed1.trace --console-log closed1.console >&- 2>&-
run --trace closed2.trace --console-log closed2.console >&- 2>&- <&-
for n in 1 2; do
  cmp -s open.trace closed$n.trace || fail "the trace with closed descriptors ($n) differs: $(diff open.trace closed$n.trace | tail -3)"
  cmp -s open.console closed$n.console || fail "the console log with closed descriptors ($n) differs"
done

# 2. Each output in a folder that does not exist: status 2 before anything runs (nothing printed
#    but the message).
for option in --trace --console-log --screenshot --record --save-input --save-planes; do
  name=missing/out
  case $option in --screenshot) name=missing/out.png ;; --record) name=missing/out.gif ;; esac
  run $option "$name" > start.stdout 2> start.stderr
  status=$?
  [ $status = 2 ] || fail "$option $name: status $status, not 2"
  grep -q "^vilo: cannot write missing/out" start.stderr || fail "$option $name: $(cat start.stderr)"
  [ -s start.stdout ] && fail "$option $name: the program ran: $(head -2 start.stdout)"
done

# 3. Write errors at the end (a device written in place): the message and status 2, not the
#    program's 1.
for name in full.B1 full.png full.gif; do ln -sf /dev/full $name; done
for option in "--trace /dev/full" "--console-log /dev/full" "--screenshot full.png" \
              "--record full.gif" "--save-input /dev/full" "--save-planes full"; do
  run $option > /dev/null 2> end.stderr
  status=$?
  [ $status = 2 ] || fail "$option: status $status, not 2"
  grep -q "^vilo: cannot write .*full.*: No space left on device" end.stderr ||
    fail "$option: $(cat end.stderr)"
done
rm -f full.B1 full.png full.gif

# 4. Through links: the file named is replaced, the link stays. No temporary file is left.
mkdir links
for name in trace.txt console.bin shot.png record.gif input.tape; do
  echo earlier > "links/real.$name"
  ln -s "real.$name" "links/link.$name"
done
run --trace links/link.trace.txt --console-log links/link.console.bin \
    --screenshot links/link.shot.png --record links/link.record.gif \
    --save-input links/link.input.tape > /dev/null 2> links.stderr
status=$?
[ $status = 1 ] || fail "the run through links ended with status $status, not the program's 1: $(cat links.stderr)"
for name in trace.txt console.bin shot.png record.gif input.tape; do
  [ -L "links/link.$name" ] || fail "link.$name was replaced with a file"
  [ "$(cat "links/real.$name")" != earlier ] || fail "real.$name behind its link was not written"
done
[ "$(ls -A links | wc -l)" = 10 ] || fail "files left beside the outputs: $(ls -A links)"
cmp -s open.trace links/real.trace.txt || fail "the trace through a link differs"
head -c 4 links/real.record.gif | grep -q GIF8 || fail "the linked GIF is not a GIF"

# 5. A FIFO without a reader fails at once (no wait for a reader); one with a reader gets the
#    trace in place.
mkfifo fifo
timeout 10 "$vilo" --headless --seed 1 --input empty.tape --trace fifo > /dev/null 2> fifo.stderr
status=$?
[ $status = 2 ] || fail "a FIFO without a reader: status $status, not 2"
grep -q "^vilo: cannot write fifo" fifo.stderr || fail "a FIFO without a reader: $(cat fifo.stderr)"
timeout 20 cat fifo > fifo.read &
reader=$!
# The reader is there once it waits in its open for a writer (the open of a FIFO for reading
# waits for the other end).
reader_waits() {
  local cat
  cat=$(pgrep -P "$reader") && grep -qE 'wait_for_partner|fifo_open' "/proc/$cat/wchan"
}
poll 200 0.05 reader_waits || fail "the FIFO's reader did not start"
run --trace fifo > /dev/null 2>&1
wait $reader
cmp -s open.trace fifo.read || fail "the trace through a FIFO differs from the file's"
[ -p fifo ] || fail "the FIFO was replaced"

# 6. Input tapes: a directory, an endless device, an error further on in a stream, an error ahead
#    in a file.
run --input . > tape.stdout 2> tape.stderr
status=$?
[ $status = 2 ] || fail "--input a directory: status $status"
grep -q "cannot read the input tape .: Is a directory" tape.stderr || fail "--input .: $(cat tape.stderr)"
timeout 20 "$vilo" --headless --input /dev/zero > /dev/null 2> tape.stderr
status=$?
[ $status = 2 ] || fail "--input /dev/zero: status $status"
grep -q "^vilo: /dev/zero:1: a line longer than 65536 bytes" tape.stderr || fail "--input /dev/zero: $(head -c 300 tape.stderr)"
printf 'wait 1\nwait 2\nkey NOKEY\n' > bad.tape
cat bad.tape | timeout 60 "$vilo" --headless --input /dev/stdin > stream.stdout 2> tape.stderr
status=$?
[ $status = 2 ] || fail "an error further on in a stream: status $status"
grep -q "^vilo: /dev/stdin:3: unknown key NOKEY" tape.stderr || fail "stream error: $(cat tape.stderr)"
[ -s stream.stdout ] || fail "the stream's run did not run up to the error"
timeout 60 "$vilo" --headless --input bad.tape > file.stdout 2> tape.stderr
status=$?
[ $status = 2 ] || fail "an error in a tape file: status $status"
grep -q "^vilo: bad.tape:3: unknown key NOKEY" tape.stderr || fail "file error: $(cat tape.stderr)"
[ -s file.stdout ] && fail "the tape file's error was not found before the run"

# 7. A tape's shot: one into a missing folder is found as a tape file is read through, before
#    the run; from a stream, and one that fails as it is written (/dev/full), as the run reaches
#    it. Each is reported with its line, status 2.
printf 'wait 1\nshot missing/x.png\n' > shot.tape
timeout 60 "$vilo" --headless --input shot.tape > shot.stdout 2> shot.stderr
status=$?
[ $status = 2 ] || fail "a shot into a missing folder: status $status"
grep -q "^vilo: shot.tape:2: cannot write missing/x.png: No such file or directory" shot.stderr ||
  fail "shot into a missing folder: $(cat shot.stderr)"
[ -s shot.stdout ] && fail "the shot into a missing folder was not found before the run"
cat shot.tape | timeout 60 "$vilo" --headless --input /dev/stdin > shot.stdout 2> shot.stderr
status=$?
[ $status = 2 ] || fail "a stream's shot into a missing folder: status $status"
grep -q "^vilo: /dev/stdin:2: cannot write missing/x.png" shot.stderr ||
  fail "a stream's shot: $(cat shot.stderr)"
ln -sf /dev/full full.png
printf 'shot full.png\n' > full.tape
timeout 60 "$vilo" --headless --input full.tape > /dev/null 2> shot.stderr
status=$?
[ $status = 2 ] || fail "a failed shot: status $status"
grep -q "^vilo: full.tape:1: cannot write full.png: No space left on device" shot.stderr ||
  fail "shot: $(cat shot.stderr)"
rm -f full.png

# 8. A block device or a socket, named or through a link, is refused before the run as a folder
#    is, by each option and by a tape's shot. The device number has no driver (240 is for local
#    use), so a write that got through would fail instead of reaching a disk.
kinds=socket
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' socket ||
  fail "cannot make a socket"
if mknod block b 240 0 2> mknod.stderr; then
  kinds="$kinds block"
else
  echo "skipped the block device: $(cat mknod.stderr)"
fi
for kind in $kinds; do
  case $kind in socket) reason="Is a socket" ;; block) reason="Is a block device" ;; esac
  for name in $kind $kind.png $kind.gif; do ln -s $kind link.$name; done
  for option in "--trace $kind" "--console-log link.$kind" "--screenshot link.$kind.png" \
                "--record link.$kind.gif" "--save-input $kind" "--save-planes $kind"; do
    [ "$option" = "--save-planes $kind" ] && ln -sf $kind $kind.B1
    run $option > kind.stdout 2> kind.stderr
    status=$?
    [ $status = 2 ] || fail "$option ($kind): status $status, not 2"
    grep -q "^vilo: cannot write .*$kind.*: $reason\$" kind.stderr || fail "$option: $(cat kind.stderr)"
    [ -s kind.stdout ] && fail "$option ($kind): the program ran"
    rm -f $kind.B1
  done
  printf 'wait 1\nshot link.%s.png\n' $kind > kind.tape
  timeout 60 "$vilo" --headless --input kind.tape > kind.stdout 2> kind.stderr
  status=$?
  [ $status = 2 ] || fail "a shot onto a $kind: status $status"
  grep -q "^vilo: kind.tape:2: cannot write link.$kind.png: $reason\$" kind.stderr ||
    fail "a shot onto a $kind: $(cat kind.stderr)"
  [ -s kind.stdout ] && fail "the shot onto a $kind was not found before the run"
done
[ -S socket ] || fail "the socket was replaced"
[ ! -e block ] || [ -b block ] || fail "the block device was replaced"
exit $failed
