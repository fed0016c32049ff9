# An editor session as an input tape: the sample head loaded by F7 with its bare name, a hair planted with the mouse, a second dropped with the
# right button, a hair colour (F5), the palette (F9), the scene saved with F8 by a bare name,
# and F10 answered with RETURN.
key F7
text HEAD
key RETURN
move 200 200; press left
release left
move 260 150
move 300 120
press left
release left
move 500 100; press left
release left
move 520 60
press right
release right
key F5
key LEFT
key RETURN
key F9
key RIGHT
key UP
key UP
key ESC
key F8
text TAPE.HAI
key RETURN
key F10
key RETURN
