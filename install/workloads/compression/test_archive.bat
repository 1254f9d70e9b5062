# Operation 103: integrity test of the archive.
. "$BENCHMARK_DIR/workloads/compression/common.sh"
"$PENWICK" run 103 -- gzip -t "$DATA.gz" || fail 3000 "the archive is damaged"
