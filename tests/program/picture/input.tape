# The picture loaded and shown by the copy from the picture page, the message band cleared;
# "完了しました。" waits for one key.
shot @OUT@/done.png
key RETURN
