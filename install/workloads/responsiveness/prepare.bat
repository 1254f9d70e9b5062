# Makes the files the scenario opens: a five-page PDF document, a picture of
# 1600 x 1200 pixels and a 20-second FLAC recording.
. "$BENCHMARK_DIR/workloads/common.sh"
again rm -rf "$WORK" && keep_temp_in_work || fail 3000 "cannot make $WORK"
again cd "$WORK" || fail 3000 "cannot enter $WORK"
make_document() {
  sh -c "$INTO" sh notes.ms awk 'BEGIN {
  print ".TL\nMeeting Notes\n"
  for (s = 1; s <= 5; s++) {
    printf ".NH\nItem %d\n", s
    for (p = 1; p <= 10; p++) print ".PP\nThe team went through the open points of the item and agreed on the next steps."
    print ".bp"
  }
}' && sh -c "$INTO" sh notes.ps groff -ms -Tps notes.ms && ps2pdf notes.ps notes.pdf
}
# Asked again whole: groff's PostScript writer takes a refused write of its
# temporary file without a word, and only the PDF step finds the document
# broken.
again make_document || fail 3000 "cannot make the document"
again convert -size 1600x1200 gradient:'#246'-'#fc6' -quality 92 picture.jpg || fail 3000 "cannot make the picture"
again sox -V1 -n -r 44100 -b 16 -c 2 recording.flac synth 20 pluck 220 synth 20 pluck mix 277.2 fade 0 20 1 ||
  fail 3000 "cannot make the recording"
