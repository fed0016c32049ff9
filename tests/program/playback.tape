# "ファイルが読み込めません." for the missing script.
shot @OUT@/missing.png
key RETURN
# The second script opened, and reported as not playable yet.
shot @OUT@/opened.png
key RETURN
# Three bells, then "完了しました。" waits for one key.
shot @OUT@/done.png
key RETURN
