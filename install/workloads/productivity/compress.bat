# 131: gzip the data, keeping the original.
MEASURING=1
. "$BENCHMARK_DIR/workloads/common.sh"
again nonempty "$WORK/data.txt" || fail 3001 "no input data; was the scenario initialised?"
"$BIN/penwick" run 131 -- gzip -6 -k -f "$WORK/data.txt" || fail 3000 "compression failed"
