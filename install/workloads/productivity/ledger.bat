#   121  sort the ledger by account, largest amount first
#   122  the total of each account
MEASURING=1
. "$BENCHMARK_DIR/workloads/common.sh"
again cd "$WORK" && again nonempty ledger.csv || fail 3001 "no ledger; was the scenario initialised?"
"$BIN/penwick" run 121 -- sort -t, -k3,3 -k4,4nr -o sorted.csv ledger.csv || fail 3000 "sorting failed"
"$BIN/penwick" run 122 -- sh -c "$INTO" sh totals.csv \
  awk -F, '{ total[$3] += $4 } END { for (a in total) printf "%s,%.2f\n", a, total[a] }' sorted.csv || fail 3000 "the totals were not made"
