# Checks that the archive unpacks to the data whose digest was recorded.
. "$BENCHMARK_DIR/workloads/compression/common.sh"
[ -s "$WORK/data.sha256" ] || fail 3001 "no checksum was recorded"
gzip -d -c "$DATA.gz" | sha256sum | cut -d' ' -f1 > "$WORK/unpacked.sha256" || fail 3000 "cannot unpack the archive"
[ "$(cut -d' ' -f1 "$WORK/data.sha256")" = "$(cat "$WORK/unpacked.sha256")" ] || fail 3000 "the unpacked data differs"
rm -f "$DATA" "$DATA.gz"
