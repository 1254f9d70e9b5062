# 133: integrity test of the archive. The scenario's energy measurement ends
# here.
MEASURING=1
. "$BENCHMARK_DIR/workloads/common.sh"
"$BIN/penwick" run 133 -- gzip -t "$WORK/data.txt.gz" || fail 3000 "the archive is damaged"
MEASURING=0
"$BIN/ampwell" stop || fail 3002 "the energy measurement was not recorded"
