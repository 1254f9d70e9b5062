# The scenario's energy measurement starts here.
#   111  typeset the report to PostScript (groff)
#   112  make it a PDF document (Ghostscript)
#   113  extract the document's text (pdftotext)
. "$BENCHMARK_DIR/workloads/common.sh"
"$BIN/ampwell" start || fail 3002 "the energy measurement did not start"
MEASURING=1
again cd "$WORK" && again nonempty report.ms || fail 3001 "no report to typeset; was the scenario initialised?"
"$BIN/penwick" run 111 -- sh -c "$INTO" sh report.ps groff -ms -Tps report.ms || fail 3000 "typesetting failed"
# groff's PostScript writer takes a refused write of its temporary file
# without a word and leaves a broken document, which only the PDF step
# finds: that step, when it fails, typesets the report again (untimed: the
# first timing stands) before it is asked again.
make_pdf() {
  "$BIN/penwick" run 112 -- ps2pdf report.ps report.pdf && return 0
  sh -c "$INTO" sh report.ps groff -ms -Tps report.ms
  return 1
}
again make_pdf || fail 3000 "the PDF document was not made"
"$BIN/penwick" run 113 -- pdftotext -layout report.pdf report.txt || fail 3000 "the text was not extracted"
