# A picture in a folder with a blank in its name, loaded with F7 by a name without a drive, and
# the scene saved with F8 beside it; ESC then ends the run.
key F7
text My Pics/HEAD
key RETURN
key F8
text SCENE.HAI
key RETURN
key ESC
