# Writes the song fuzz target's inputs that are too large to keep in the
# repository into OUT: lines of 10 MB and 100,000 pattern lines.
#   cmake -DOUT=folder -P song_inputs.cmake
file(MAKE_DIRECTORY ${OUT})
set(CRLF "\r\n")

# 10 MiB of note letters and rests, of drum digits, and of anything else.
string(REPEAT "qwe " 2621440 notes)
string(REPEAT "1 2 " 2621440 beats)
string(REPEAT "x[]=" 2621440 junk)

file(WRITE ${OUT}/long_pattern_lines.ini
  "[Drums]${CRLF}\"${beats}\"${CRLF}[Bass]${CRLF}stretch double${CRLF}\"${notes}\"${CRLF}"
  "[Chords]${CRLF}\"qqqq\"${CRLF}")
file(WRITE ${OUT}/long_chord_line.ini
  "[Chords]${CRLF}\"${notes}\"${CRLF}[Melody]${CRLF}\"q\"${CRLF}")
file(WRITE ${OUT}/long_other_lines.ini
  "[Drums]${CRLF}${junk}${CRLF}[${junk}${CRLF}STRETCH${junk}${CRLF}\"1\"${CRLF}${notes}")

# 100,000 pattern lines, 20,000 in each group.
string(REPEAT "\"1 2 \"${CRLF}" 20000 drums)
string(REPEAT "\"qwer\"${CRLF}" 20000 melodic)
file(WRITE ${OUT}/many_patterns.ini
  "[Drums]${CRLF}${drums}[Chords]${CRLF}${melodic}[Bass]${CRLF}${melodic}"
  "[Melody]${CRLF}${melodic}[Accompany]${CRLF}${melodic}")
