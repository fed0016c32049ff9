# The third script's wrong line: "記述に誤りがあります. 何かキーを押してください." with its name.
shot @OUT@/wrong.png
key RETURN
# Three bells, then "完了しました。" over the strands of all three scripts.
shot @OUT@/done.png
key RETURN
