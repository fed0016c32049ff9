# "ファイルが読み込めません." for the missing script.
shot @OUT@/missing.png
key RETURN
# The same for /dev/null: a device is no file to read.
shot @OUT@/device.png
key RETURN
# The third script, empty, shows its caption, grows nothing and clears the message line; three
# bells, then "完了しました。" waits for one key.
shot @OUT@/done.png
key RETURN
