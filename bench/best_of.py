#!/usr/bin/env python3
"""Runs a Google Benchmark program with interleaved repetitions and prints the
best MB/s of each benchmark (the figure least disturbed by other load).

  bench/best_of.py build/main/bench/qz_json_bench [--repetitions 15] [--filter REGEX]
"""
import argparse, collections, json, subprocess, sys

ap = argparse.ArgumentParser()
ap.add_argument("program")
ap.add_argument("--repetitions", type=int, default=15)
ap.add_argument("--filter", default=".")
args = ap.parse_args()
out = subprocess.run([args.program, f"--benchmark_filter={args.filter}", "--benchmark_min_time=0.3",
                      f"--benchmark_repetitions={args.repetitions}", "--benchmark_enable_random_interleaving=true",
                      "--benchmark_format=json"], capture_output=True, text=True, check=True).stdout
best = collections.defaultdict(float)
labels = {}
for b in json.loads(out)["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    name, _, arg = b["run_name"].partition("/")
    labels[arg] = b.get("label", arg)
    best[(name, arg)] = max(best[(name, arg)], b["bytes_per_second"] / 1e6)
args_sorted = sorted(labels)
print(f"{'MB/s (best of ' + str(args.repetitions) + ')':34}" + "".join(f"{labels[a]:>10}" for a in args_sorted))
for name in sorted({n for n, _ in best}):
    print(f"{name:34}" + "".join(f"{best[(name, a)]:10.0f}" for a in args_sorted))
