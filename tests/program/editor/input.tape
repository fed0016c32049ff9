# The editor as it waits for its first key: the menu bar on row 25, the pointer in the middle.
shot @OUT@/menu.png
# The break key and CTRL+C reach the break guard and change nothing.
key STOP
key CTRL+C
# SHIFT+F1 delivers nothing; F1 with no hair planted says so, without a bell.
key SHIFT+F1
key F1
shot @OUT@/nohair.png
key RETURN
# Keys without a command ring the bell once each.
key RETURN
key HELP
# The hair colour chooser: colour 0 wraps to 15, then 14 (yellow).
key F5
key LEFT
key LEFT
shot @OUT@/colour.png
key RETURN
# A hair from (200, 200) to (300, 120): the root, the release, the tip chosen, the guide line.
move 200 200; press left
release left
move 260 150
move 300 120
press left
release left
# A second hair, dropped with the right button at its tip.
move 500 100; press left
release left
move 520 60
press right
release right
# A third, from (400, 300) to (420, 200).
move 400 300; press left
release left
move 420 200
press left
release left
shot @OUT@/planted.png
# The density: 1 up to 2, shown at column 25.
key F2
key UP
shot @OUT@/density.png
key RETURN
# The palette editor: entry 0's red level up twice.
key F9
key RIGHT
key UP
key UP
shot @OUT@/palette.png
key ESC
# ESC: one bell and the run ends without a question.
key ESC
