# Checks what the scenario made: four developed pictures of 600 x 450, the
# contact sheet of 2 x 2 tiles, and two encodings of the 20-second mix.
# Removes the work files afterwards.
. "$BENCHMARK_DIR/workloads/common.sh"
again cd "$WORK" || fail 3001 "no work folder; was the scenario initialised?"
# Each check is asked again when it fails (again, common.sh): a tool that
# met one refusal of the disk reads as work that was wrong.
pictures_are_developed() { [ "$(identify -format '%wx%h\n' developed/*.jpg | grep -c '^600x450$')" -eq 4 ]; }
sheet_has_its_size() { [ "$(identify -format '%wx%h' sheet.jpg)" = "632x482" ]; }
lasts_20_seconds() { [ "$(soxi -D "$1" 2>/dev/null | cut -d. -f1)" = 20 ]; }
again pictures_are_developed || fail 3000 "the developed pictures are not all 600 x 450"
again sheet_has_its_size || fail 3000 "the contact sheet has the wrong size"
for encoded in mix.flac mix.ogg; do
  again lasts_20_seconds "$encoded" || fail 3000 "$encoded does not last 20 seconds"
done
cd / && again rm -rf "$WORK"
