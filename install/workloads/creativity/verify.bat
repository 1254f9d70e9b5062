# Checks what the scenario made: four developed pictures of 600 x 450, the
# contact sheet of 2 x 2 tiles, and two encodings of the 20-second mix.
# Removes the work files afterwards.
. "$BENCHMARK_DIR/workloads/common.sh"
cd "$WORK" || fail 3001 "no work folder; was the scenario initialised?"
[ "$(identify -format '%wx%h\n' developed/*.jpg | grep -c '^600x450$')" -eq 4 ] ||
  fail 3000 "the developed pictures are not all 600 x 450"
[ "$(identify -format '%wx%h' sheet.jpg)" = "632x482" ] || fail 3000 "the contact sheet has the wrong size"
for encoded in mix.flac mix.ogg; do
  [ "$(soxi -D "$encoded" 2>/dev/null | cut -d. -f1)" = 20 ] || fail 3000 "$encoded does not last 20 seconds"
done
cd / && rm -rf "$WORK"
