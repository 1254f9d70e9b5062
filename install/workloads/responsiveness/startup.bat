# Program start-up, three starts each:
#   311  the picture editor (ImageMagick)
#   312  the sound editor (SoX)
#   313  the PostScript and PDF interpreter (Ghostscript)
. "$BENCHMARK_DIR/workloads/common.sh"
"$BIN/penwick" run 311 -- sh -c "$THREE_TIMES" sh convert -version || fail 3000 "the picture editor did not start"
"$BIN/penwick" run 312 -- sh -c "$THREE_TIMES" sh sox --version || fail 3000 "the sound editor did not start"
"$BIN/penwick" run 313 -- sh -c "$THREE_TIMES" sh gs -q -dNODISPLAY -dBATCH -dNOPAUSE -c quit ||
  fail 3000 "the interpreter did not start"
