# Makes the scenario's input: a report of 40 sections for the typesetter
# (groff's ms macros), a ledger of 120,000 bookings over 12 accounts, and
# about 10 MB of text to archive. Fixed seeds: every run gets the same files.
. "$BENCHMARK_DIR/workloads/common.sh"
again rm -rf "$WORK" && keep_temp_in_work || fail 3000 "cannot make $WORK"
again cd "$WORK" || fail 3000 "cannot enter $WORK"
again sh -c "$INTO" sh report.ms awk 'BEGIN {
  srand(7)
  n = split("the of and a to in is that it for on with as was by this be are from at or an which have not", w, " ")
  print ".TL\nQuarterly Report\n.AU\nCorvane Accounting\n.AB\nFigures and notes of the quarter.\n.AE"
  for (s = 1; s <= 40; s++) {
    printf ".NH\nSection %d\n", s
    for (p = 0; p < 12; p++) {
      print ".PP"
      line = ""
      for (i = 1; i <= 120; i++) {
        line = line w[int(rand() * n) + 1] " "
        if (i % 15 == 0) { print line; line = "" }
      }
    }
  }
}' || fail 3000 "cannot write the report"
again sh -c "$INTO" sh ledger.csv awk 'BEGIN {
  srand(11)
  for (i = 1; i <= 120000; i++)
    printf "%d,2024-%02d-%02d,account-%02d,%.2f\n", i, int(rand() * 12) + 1, int(rand() * 28) + 1, int(rand() * 12) + 1, rand() * 5000
}' || fail 3000 "cannot write the ledger"
again sh -c "$INTO" sh data.txt \
  awk 'BEGIN { for (i = 1; i <= 200000; i++) print i " the quick brown fox jumps over the lazy dog" }' ||
  fail 3000 "cannot write the data"
