# 132: SHA-256 digest of the data.
MEASURING=1
. "$BENCHMARK_DIR/workloads/common.sh"
"$BIN/penwick" run 132 -- sha256sum "$WORK/data.txt" > "$WORK/data.sha256" || fail 3000 "checksum failed"
