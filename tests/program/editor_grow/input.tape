# Two hairs in yellow, grown twice over, then erased. The guide lines go when the growth starts.
key F5
key LEFT
key LEFT
key RETURN
move 200 200; press left
release left
move 300 120
press left
release left
move 400 300; press left
release left
move 420 200
press left
release left
key F2
key UP
key RETURN
# F1: the page restored, "準備はいいですか？" takes any key (ESC too), two passes, one bell.
key F1
shot @OUT@/ready.png
key ESC
wait 300
shot @OUT@/grown.png
# F6 answered with another key changes nothing; with RETURN the counter shows 000 and the
# picture is clean.
key F6
key SPACE
key F6
key RETURN
shot @OUT@/erased.png
# F10 answered with ESC goes on; with RETURN the run ends.
key F10
key ESC
key F10
key RETURN
