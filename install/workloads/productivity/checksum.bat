# 132: SHA-256 digest of the data.
MEASURING=1
. "$BENCHMARK_DIR/workloads/common.sh"
"$BIN/penwick" run 132 -- sh -c "$INTO" sh "$WORK/data.sha256" sha256sum "$WORK/data.txt" || fail 3000 "checksum failed"
