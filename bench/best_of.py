#!/usr/bin/env python3
"""Runs a Google Benchmark program with interleaved repetitions and prints the
best figure of each benchmark (the one least disturbed by other load): the
highest MB/s of benchmarks that count bytes, else the lowest time per
iteration, with the benchmark's counters from that repetition.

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
runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]

# Throughput benchmarks: one row per benchmark, one column per argument.
best = collections.defaultdict(float)
labels = {}
for b in runs:
    if "bytes_per_second" not in b:
        continue
    name, _, arg = b["run_name"].partition("/")
    labels[arg] = b.get("label", arg)
    best[(name, arg)] = max(best[(name, arg)], b["bytes_per_second"] / 1e6)
if best:
    args_sorted = sorted(labels)
    print(f"{'MB/s (best of ' + str(args.repetitions) + ')':34}" + "".join(f"{labels[a]:>10}" for a in args_sorted))
    for name in sorted({n for n, _ in best}):
        print(f"{name:34}" + "".join(f"{best[(name, a)]:10.0f}" for a in args_sorted))

# Timed benchmarks: one line each, the fastest repetition with its counters.
fastest = {}
skip = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
        "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "label"}
for b in runs:
    if "bytes_per_second" in b:
        continue
    if b["run_name"] not in fastest or b["real_time"] < fastest[b["run_name"]]["real_time"]:
        fastest[b["run_name"]] = b
if fastest:
    print(f"{'time (best of ' + str(args.repetitions) + ')':34}{'real':>14}  counters")
    for name in sorted(fastest):
        b = fastest[name]
        counters = "  ".join(f"{k}={v:g}" for k, v in b.items() if k not in skip and isinstance(v, (int, float)))
        label = f"  [{b['label']}]" if b.get("label") else ""
        print(f"{name:34}{b['real_time']:11.1f} {b['time_unit']:2}  {counters}{label}")
