# The editor as it waits for its first key: the menu bar on row 25.
shot @OUT@/menu.png
# The break key and CTRL+C reach the break guard and change nothing.
key STOP
key CTRL+C
# SHIFT+F1 delivers nothing; F1 delivers the single code 2, the first key read.
key SHIFT+F1
key F1
