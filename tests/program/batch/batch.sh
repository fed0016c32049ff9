#!/usr/bin/env bash
# Batch rendering headless without a tape: every wait is answered, so a missing script does not
# stop the ones after it; each prompt answered and each file that could not be opened is reported
# once on standard error, a wrong line by its script and line; a clean batch leaves standard error
# empty; the editor still ends at the end of its tape, and reports the files F7 could not open.
# The prompts are reported in English from the message table, or as they are shown when the
# user's language is Japanese. The runs start in the growth golden's folder and name its hair
# scripts by their file names.
#   batch.sh VILO PNG_DIFF SOURCE_DIR OUT_DIR
set -u
vilo=$1 png_diff=$2 source=$3 out=$4
rm -rf "$out"; mkdir -p "$out"
cd "$source/tests/program/growth" || exit 1
failed=0
fail() { echo "FAILED: $*"; failed=1; }
run() { # NAME ARGS...: status, stdout and stderr of a headless run without a tape, in the
  # language $lang (unset: English)
  local name=$1; shift
  timeout 60 env -u LC_ALL -u LC_MESSAGES -u LANG ${lang:+LANG=$lang} "$vilo" --headless --seed 1 --screenshot "$out/$name.png" "$@" \
      > "$out/$name.stdout" 2> "$out/$name.stderr"
  echo $? > "$out/$name.status"
}
expect_stderr() { # NAME TEXT
  printf '%s' "$2" | cmp -s - "$out/$1.stderr" ||
    fail "$1: standard error is not what was expected: $(cat "$out/$1.stderr")"
}

# A clean batch: status 1, the closing message, nothing on standard error.
run clean growth1.hai
[ "$(cat "$out/clean.status")" = 1 ] || fail "clean: status $(cat "$out/clean.status")"
[ -s "$out/clean.stdout" ] || fail "clean: no closing screen printed"
expect_stderr clean ""

# A missing script first: the one after it plays to the same picture and ends the same way; the
# missing file and its prompt are reported.
run missing NOFILE.HAI growth1.hai
[ "$(cat "$out/missing.status")" = 1 ] || fail "missing: status $(cat "$out/missing.status")"
"$png_diff" "$out/clean.png" "$out/missing.png" || fail "missing: the script after it did not play"
cmp -s "$out/clean.stdout" "$out/missing.stdout" || fail "missing: the run did not end as playback does"
expect_stderr missing "vilo: NOFILE.HAI: not found
vilo: Cannot read the script NOFILE.HAI.
"
lang=ja_JP.UTF-8 run missing_ja NOFILE.HAI growth1.hai
expect_stderr missing_ja "vilo: NOFILE.HAI: not found
vilo: ファイルが読み込めません.:NOFILE.HAI
"

# A missing script, a script with a wrong line and a good one: all three play, both errors are
# reported, and the run ends as playback does.
run mixed NOFILE.HAI growth3.hai growth1.hai
[ "$(cat "$out/mixed.status")" = 1 ] || fail "mixed: status $(cat "$out/mixed.status")"
cmp -s "$out/clean.stdout" "$out/mixed.stdout" || fail "mixed: the run did not end as playback does"
grep -qx 'vilo: Cannot read the script NOFILE.HAI.' "$out/mixed.stderr" ||
  fail "mixed: the missing script is not reported: $(cat "$out/mixed.stderr")"
grep -qx 'vilo: growth3.hai:9: A line of the script is wrong and is skipped.' "$out/mixed.stderr" ||
  fail "mixed: the wrong line is not reported by its script and line: $(cat "$out/mixed.stderr")"
"$png_diff" "$out/missing.png" "$out/mixed.png" > /dev/null &&
  fail "mixed: the script with the wrong line drew nothing"

# Wrong lines are named by their script and line: a line read in pieces keeps its number (a
# comment of 300 characters whose second piece is wrong), and the line count starts again in
# each script.
{ printf 'M,0\r\n;ok\r\nQ\r\n;'; printf 'x%.0s' $(seq 252); printf 'wrong\r\n\r\nZ\r\n'; } \
  > "$out/LINES.HAI"
lang=ja_JP.UTF-8 run lines --drive "B=$out" B:LINES.HAI B:LINES.HAI
expect_stderr lines "vilo: B:LINES.HAI:3: 記述に誤りがあります. 何かキーを押してください.
vilo: B:LINES.HAI:4: 記述に誤りがあります. 何かキーを押してください.
vilo: B:LINES.HAI:6: 記述に誤りがあります. 何かキーを押してください.
vilo: B:LINES.HAI:3: 記述に誤りがあります. 何かキーを押してください.
vilo: B:LINES.HAI:4: 記述に誤りがあります. 何かキーを押してください.
vilo: B:LINES.HAI:6: 記述に誤りがあります. 何かキーを押してください.
"

# A picture that is not there, named by two scripts: each of its files reported once, at the
# script's line that names it. The second script's missing picture file comes after the first's.
printf 'F,A:NOPIC\n' > "$out/NOPIC.HAI"
run picture --drive "B=$out" B:NOPIC.HAI B:NOPIC.HAI
for f in B1 R1 G1 E1; do
  [ "$(grep -c "^vilo: B:NOPIC.HAI:1: A:NOPIC.$f: not found\$" "$out/picture.stderr")" = 1 ] ||
    fail "picture: A:NOPIC.$f not reported once: $(cat "$out/picture.stderr")"
done

# The editor (no script): the end of the tape is the close button, nothing is answered or
# reported.
run editor
[ "$(cat "$out/editor.status")" = 1 ] || fail "editor: status $(cat "$out/editor.status")"
expect_stderr editor ""
# The editor's F7 with a name that has no plane files: the name editor comes back, and each file
# is reported once, though the name is accepted twice.
printf 'key F7\ntext NOPIC\nkey RETURN\nkey RETURN\nkey ESC\n' > "$out/nopic.tape"
run editor_picture --input "$out/nopic.tape"
[ "$(cat "$out/editor_picture.status")" = 1 ] ||
  fail "editor_picture: status $(cat "$out/editor_picture.status")"
expect_stderr editor_picture "vilo: NOPIC.E1: not found
vilo: NOPIC.G1: not found
vilo: NOPIC.R1: not found
vilo: NOPIC.B1: not found
"
exit $failed
