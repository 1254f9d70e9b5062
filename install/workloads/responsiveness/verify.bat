# Checks that the document's first page was drawn as a picture of a whole
# page at 96 dots per inch. Removes the work files afterwards.
. "$BENCHMARK_DIR/workloads/common.sh"
again cd "$WORK" || fail 3001 "no work folder; was the scenario initialised?"
# Asked again when it fails (again, common.sh): a tool that met one refusal
# of the disk reads as a page that was not drawn.
page_size() { size=$(identify -format '%w %h' page.png 2>/dev/null); }
again page_size || fail 3000 "the document's first page was not drawn"
set -- $size
[ "$1" -ge 790 ] && [ "$1" -le 820 ] && [ "$2" -ge 1050 ] && [ "$2" -le 1125 ] ||
  fail 3000 "the document's first page is $1 x $2 pixels"
cd / && again rm -rf "$WORK"
