#!/usr/bin/env python3
"""Runs a benchmark program several times and prints, for each pair of benchmarks that differ only in
the side measured (Tamsine's name first, the peer's second), the ratio of their times in each run:
min / median / max. One repetition of every benchmark per run, so the two sides of a pair run next to
each other under the same load. Pin it to one core: taskset -c 3 bench/ratios.py PROGRAM RUNS PAIR..."""
import json
import statistics
import subprocess
import sys


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: ratios.py PROGRAM RUNS OURS=PEER [OURS=PEER...] (benchmark name prefixes)")
    program, runs, pairs = sys.argv[1], int(sys.argv[2]), [p.split("=") for p in sys.argv[3:]]
    ratios, labels = {}, {}
    for _ in range(runs):
        out = subprocess.run([program, "--benchmark_format=json"], check=True, capture_output=True, text=True)
        # Wall time on both sides: a peer that runs as a child process has no CPU time of ours.
        benchmarks = json.loads(out.stdout)["benchmarks"]
        times = {b["name"]: b["real_time"] for b in benchmarks}
        labels.update({b["name"]: b.get("label", "") for b in benchmarks})
        for ours, peer in pairs:
            for name, value in times.items():
                if not name.startswith(ours):
                    continue
                other = peer + name[len(ours):]
                match = [v for n, v in times.items() if n.split("/real_time")[0] == other]
                if match and match[0]:
                    ratios.setdefault(name, []).append(value / match[0])
    for name, values in ratios.items():
        print(f"{name + ' ' + labels.get(name, ''):40s} ratio min {min(values):.2f}  median {statistics.median(values):.2f}  "
              f"max {max(values):.2f}  ({len(values)} runs)")


main()
