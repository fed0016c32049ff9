# A scene of 268 bytes saved by a name without a drive, the density lowered, and the scene
# saved again under the same name; ESC ends the run (a second ESC gives up a save offered again).
key F8
text OLD.HAI
key RETURN
key F2
key DOWN
key RETURN
key F8
key RETURN
key ESC
key ESC
