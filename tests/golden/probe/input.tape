# Keys through the default table, typed text, then through the probe's own table.
key F1
key SHIFT+F1
key UP
text aあｱ
key CTRL+A; key RETURN
text q
key F1
key SHIFT+F1
key UP
wait 10
text q
# The mouse: the first press ends the probe's wait.
move 100 50
press left
release left
wait 5
shot @OUT@/mid.png
