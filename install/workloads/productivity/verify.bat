# Checks what the scenario made: the PDF report with its text, the sorted
# ledger and its totals, and an archive that unpacks to the data whose digest
# was recorded. Removes the work files afterwards.
. "$BENCHMARK_DIR/workloads/common.sh"
again cd "$WORK" || fail 3001 "no work folder; was the scenario initialised?"
# Each check is asked again when it fails (again, common.sh): a tool that
# met one refusal of the disk reads as work that was wrong.
report_has_pages() {
  pages=$(pdfinfo report.pdf 2>/dev/null | sed -n 's/^Pages: *//p')
  [ "${pages:-0}" -ge 30 ]
}
ledger_is_sorted() { [ "$(wc -l < sorted.csv)" -eq 120000 ] && sort -c -t, -k3,3 -k4,4nr sorted.csv; }
totals_are_whole() { [ "$(wc -l < totals.csv)" -eq 12 ]; }
unpacked_data_is_the_same() {
  [ "$(gzip -d -c data.txt.gz | sha256sum | cut -d' ' -f1)" = "$(cut -d' ' -f1 data.sha256)" ]
}
again report_has_pages || fail 3000 "the report PDF has ${pages:-no} pages"
again grep -q "Quarterly Report" report.txt || fail 3000 "the report's text was not extracted"
again ledger_is_sorted || fail 3000 "the ledger is not sorted"
again totals_are_whole || fail 3000 "the ledger's totals are incomplete"
again nonempty data.sha256 || fail 3001 "no checksum was recorded"
again unpacked_data_is_the_same || fail 3000 "the unpacked data differs"
cd / && again rm -rf "$WORK"
