# The run ends at start-up, before the program waits for anything.
