# Opening a file, three times each:
#   321  a picture, decoded whole
#   322  a document, its first page drawn at screen resolution (pdftoppm)
#   323  a recording, decoded whole
. "$BENCHMARK_DIR/workloads/common.sh"
again cd "$WORK" && again nonempty recording.flac || fail 3001 "no files to open; was the scenario initialised?"
"$BIN/penwick" run 321 -- sh -c "$THREE_TIMES" sh convert picture.jpg null: || fail 3000 "the picture did not open"
"$BIN/penwick" run 322 -- sh -c "$THREE_TIMES" sh pdftoppm -f 1 -l 1 -r 96 -png -singlefile notes.pdf page ||
  fail 3000 "the document did not open"
"$BIN/penwick" run 323 -- sh -c "$THREE_TIMES" sh sox -V1 recording.flac -n || fail 3000 "the recording did not open"
