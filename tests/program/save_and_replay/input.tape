# The sample picture loaded by name, entry 0's red raised, colour 15, two hairs, density 0, the
# scene saved to B:SCENE.HAI, then the hairs erased so the picture is clean again.
key F7
text A:HEAD
key RETURN
key F9
key RIGHT
key UP
key UP
key ESC
key F5
key LEFT
key RETURN
move 250 80; press left
release left
move 280 40
press left
release left
move 400 90; press left
release left
move 380 50
press left
release left
key F2
key DOWN
key RETURN
key F8
text B:SCENE.HAI
key RETURN
key F6
key RETURN
key ESC
