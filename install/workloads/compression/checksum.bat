# Operation 102: SHA-256 digest of the data.
. "$BENCHMARK_DIR/workloads/compression/common.sh"
"$PENWICK" run 102 -- sha256sum "$DATA" > "$WORK/data.sha256" || fail 3000 "checksum failed"
