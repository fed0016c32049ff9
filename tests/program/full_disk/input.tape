# F8 onto a drive with too little room: the write fails, the name editor is offered again as for
# a name that cannot be created, and ESC gives up. ESC then ends the run.
key F8
text B:SCENE.HAI
key RETURN
shot @OUT@/offered_again.png
key ESC
key ESC
