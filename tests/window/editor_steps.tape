# What the editor window test does with xdotool, as an input tape: colour 15, three hairs, grown.
# The third is planted with instant clicks in the window; here its press and release are steps of
# their own, as the program must take them.
key F5
key LEFT
key RETURN
move 100 100; press left
release left
move 200 150
press left
release left
move 400 300; press left
release left
move 420 200
press left
release left
move 300 250; press left
release left
move 330 180
press left
release left
key F1
key SPACE
wait 200
shot @OUT@/expected.png
