# Operation 101: gzip the data, keeping the original.
. "$BENCHMARK_DIR/workloads/compression/common.sh"
[ -s "$DATA" ] || fail 3001 "no input data; was the scenario initialised?"
"$PENWICK" run 101 -- gzip -6 -k -f "$DATA" || fail 3000 "compression failed"
