# Checks what the scenario made: the PDF report with its text, the sorted
# ledger and its totals, and an archive that unpacks to the data whose digest
# was recorded. Removes the work files afterwards.
. "$BENCHMARK_DIR/workloads/common.sh"
cd "$WORK" || fail 3001 "no work folder; was the scenario initialised?"
pages=$(pdfinfo report.pdf 2>/dev/null | sed -n 's/^Pages: *//p')
[ "${pages:-0}" -ge 30 ] || fail 3000 "the report PDF has ${pages:-no} pages"
grep -q "Quarterly Report" report.txt || fail 3000 "the report's text was not extracted"
[ "$(wc -l < sorted.csv)" -eq 120000 ] && sort -c -t, -k3,3 -k4,4nr sorted.csv || fail 3000 "the ledger is not sorted"
[ "$(wc -l < totals.csv)" -eq 12 ] || fail 3000 "the ledger's totals are incomplete"
[ -s data.sha256 ] || fail 3001 "no checksum was recorded"
[ "$(gzip -d -c data.txt.gz | sha256sum | cut -d' ' -f1)" = "$(cut -d' ' -f1 data.sha256)" ] ||
  fail 3000 "the unpacked data differs"
cd / && rm -rf "$WORK"
