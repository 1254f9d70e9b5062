# Generates the scenario's input: about 20 MB of compressible text.
. "$BENCHMARK_DIR/workloads/compression/common.sh"
mkdir -p "$WORK" || fail 3000 "cannot make $WORK"
rm -f "$DATA" "$DATA.gz" "$WORK/data.sha256"
seq 1 400000 | sed 's/$/ the quick brown fox jumps over the lazy dog/' > "$DATA" || fail 3000 "cannot write $DATA"
