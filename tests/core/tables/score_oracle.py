#!/usr/bin/env python3
"""Independent computation of a project's scores, read through the sqlcipher
shell, compared with what the program returned and stored.

usage: score_oracle.py DATABASE PROJECT_ID RETURNED_FILE   (key on stdin)

RETURNED_FILE lines: "<kind> <scenario> <iteration> <value>" with kinds
iteration, mean, energy_iteration, energy_mean, overall, overall_energy.
Exit status 0 when everything agrees; the differences go to stdout."""
import math
import subprocess
import sys

REL = 1e-9


def query(db, key, sql):
    script = "PRAGMA key=\"x'%s'\";\n.nullvalue NULL\n.separator |\n%s\n" % (key, sql)
    out = subprocess.run(["sqlcipher", "-batch", "-bail", db], input=script, capture_output=True, text=True,
                         check=True).stdout
    return [line.split("|") for line in out.splitlines() if line]


def stored(v):  # what a score row holds: six decimals
    return float("%.6f" % v)


def main():
    db, project = sys.argv[1], int(sys.argv[2])
    returned_file = sys.argv[3]
    key = sys.stdin.readline().strip()
    q = lambda sql: query(db, key, sql)

    iterations = int(q("SELECT iterations FROM project WHERE id = %d;" % project)[0][0])
    selected = q("SELECT scenario_list FROM project WHERE id = %d;" % project)[0][0].split(",")
    rows = q("SELECT scenario_id, subscenario_id, abbr, calibration, ifnull(energy_cal, 0), use_overall FROM scenario;")
    scen = {}
    for sid, sub, abbr, cal, ecal, overall in rows:
        scen.setdefault(int(sid), {})[int(sub)] = dict(abbr=abbr, cal=int(cal or 0), ecal=float(ecal),
                                                       overall=overall == "1")
    by_abbr = {v[0]["abbr"]: k for k, v in scen.items() if 0 in v}
    opids = {}
    for sid, sub, opid in q("SELECT scenario_id, subscenario_id, opid FROM scenario_opid;"):
        opids.setdefault((int(sid), int(sub)), []).append(int(opid))
    meas = {}  # (opid, iteration) -> {retry: value}
    for opid, it, retry, value in q("SELECT opid, iteration, retry_count, measurement FROM measure_performance "
                                    "WHERE project_id = %d;" % project):
        meas.setdefault((int(opid), int(it)), {})[int(retry)] = int(value)
    max_retry = {}
    for sid, it, retry in q("SELECT scenario_id, iteration, MAX(retry_count) FROM measure_performance "
                            "WHERE project_id = %d GROUP BY scenario_id, iteration;" % project):
        max_retry[(int(sid), int(it))] = int(retry)
    energy = {}
    for sid, it, retry, value in q("SELECT scenario_id, iteration, retry_count, measurement FROM measure_energy "
                                   "WHERE project_id = %d AND measurement IS NOT NULL;" % project):
        energy[(int(sid), int(it), int(retry))] = float(value)

    def runtime(sid, sub, it):
        total = 0
        for opid in opids[(sid, sub)]:
            runs = meas[(opid, it)]
            total += runs[max(runs)]  # the operation's own highest retry
        return total

    expected = {}      # returned values
    expected_rows = {}  # (scenario, subscenario, iteration, flags) -> value of the stored row
    sub_iteration = {}
    for abbr in selected:
        sid = by_abbr[abbr]
        subs = sorted(k for k in scen[sid] if k > 0)
        scores = []
        for it in range(1, iterations + 1):
            if len(subs) == 1 or not (sid, 0) in opids or len(subs) == 0:
                factors = []
                for sub in subs:
                    factor = scen[sid][sub]["cal"] * 1000.0 / runtime(sid, sub, it)
                    sub_iteration.setdefault((sid, sub), []).append(stored(factor))
                    expected_rows[(sid, sub, it, "perf")] = factor
                    factors.append(factor)
                score = math.exp(sum(map(math.log, factors)) / len(subs))
            else:  # the scenario as a whole, rooted over its subscenario rows
                whole = scen[sid][0]["cal"] * 1000.0 / runtime(sid, 0, it)
                score = whole ** (1.0 / len(subs))
            expected[("iteration", sid, it)] = score
            expected_rows[(sid, 0, it, "perf")] = score
            scores.append(score)
        expected[("mean", sid, 0)] = sum(scores) / iterations
        expected_rows[(sid, None, None, "scenario")] = expected[("mean", sid, 0)]
    logs = []
    for abbr in selected:
        sid = by_abbr[abbr]
        for sub in sorted(k for k in scen[sid] if k > 0):
            values = sub_iteration.get((sid, sub))
            if values:
                m = sum(values) / len(values)
                expected_rows[(sid, sub, None, "perf")] = m
                if scen[sid][0]["overall"]:
                    logs.append(math.log(m))
    expected[("overall", 0, 0)] = math.exp(sum(logs) / len(logs))
    expected_rows[(None, None, None, "overall")] = expected[("overall", 0, 0)]

    total_energy = 0.0
    for abbr in selected:
        sid = by_abbr[abbr]
        if not (scen[sid][0]["overall"] and scen[sid][0]["ecal"] > 0):
            continue
        values = []
        for it in range(1, iterations + 1):
            e = energy[(sid, it, max_retry[(sid, it)])]
            expected[("energy_iteration", sid, it)] = e
            expected_rows[(sid, None, it, "energy")] = e
            values.append(e)
        expected[("energy_mean", sid, 0)] = sum(values) / iterations
        expected_rows[(sid, None, None, "energy_scenario")] = expected[("energy_mean", sid, 0)]
        total_energy += expected[("energy_mean", sid, 0)]
    expected[("overall_energy", 0, 0)] = total_energy
    expected_rows[(None, None, None, "energy_overall")] = total_energy

    failures = []
    returned = {}
    for line in open(returned_file):
        kind, sid, it, value = line.split()
        returned[(kind, int(sid), int(it))] = float(value)
    for k, v in expected.items():
        if k not in returned:
            failures.append("not returned: %s" % (k,))
        elif abs(returned[k] - v) > REL * abs(v):
            failures.append("returned %s: %.17g, expected %.17g" % (k, returned[k], v))
    for k in returned:
        if k not in expected:
            failures.append("unexpected value %s" % (k,))

    kinds = {"1|0|0|0|0": "perf", "1|0|0|1|0": "scenario", "1|0|0|0|1": "overall", "0|1|0|0|0": "energy",
             "0|1|0|1|0": "energy_scenario", "0|1|0|0|1": "energy_overall"}
    seen = set()
    for row in q("SELECT scenario_id, subscenario_id, iteration, score, performance, energy, battery, "
                 "scenario_score, overall_score FROM scores WHERE project_id = %d;" % project):
        conv = lambda t: None if t == "NULL" else int(t)
        k = (conv(row[0]), conv(row[1]), conv(row[2]), kinds["|".join(row[4:9])])
        seen.add(k)
        if k not in expected_rows:
            failures.append("unexpected stored row %s" % (row,))
            continue
        v = expected_rows[k]
        if abs(float(row[3]) - v) > 5e-7 + REL * abs(v):
            failures.append("stored %s: %s, expected %.6f" % (k, row[3], v))
    for k in expected_rows:
        if k not in seen:
            failures.append("missing stored row %s" % (k,))
    print("\n".join(failures))
    print("checked %d values and %d rows" % (len(expected), len(expected_rows)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
