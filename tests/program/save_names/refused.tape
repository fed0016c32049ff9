# F8 with a name DOS refuses: the name editor comes back, and ESC gives it up. A second ESC
# ends the run.
key F8
text A:<>|.HAI
key RETURN
key ESC
key ESC
