# The editor waits for a key; the tape ends there, which switches the machine off.
shot @OUT@/menu.png
