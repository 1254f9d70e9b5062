# Checks that the document's first page was drawn as a picture of a whole
# page at 96 dots per inch. Removes the work files afterwards.
. "$BENCHMARK_DIR/workloads/common.sh"
cd "$WORK" || fail 3001 "no work folder; was the scenario initialised?"
size=$(identify -format '%w %h' page.png 2>/dev/null) || fail 3000 "the document's first page was not drawn"
set -- $size
[ "$1" -ge 790 ] && [ "$1" -le 820 ] && [ "$2" -ge 1050 ] && [ "$2" -le 1125 ] ||
  fail 3000 "the document's first page is $1 x $2 pixels"
cd / && rm -rf "$WORK"
