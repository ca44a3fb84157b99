#!/usr/bin/env python3
"""Turns korvel_bench's JSON results into the table of docs/bench.md and checks the goals.

Usage: results_table.py results.json
Prints a Markdown table per latency profile, the survey's peak heap, the field-file load
time, a one-line note of the machine, and one line per goal with "met" or "NOT met".
"""
import json
import platform
import re
import sys

OPERATIONS = ["CheckTag", "SignTag", "ReadTags"]


def cpu_model():
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as info:
            for line in info:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown CPU"


def milliseconds(run):
    factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run["real_time"] * factor


def main(path):
    with open(path, encoding="utf-8") as results:
        data = json.load(results)
    cases = {}
    heap = None
    load_ms = None
    for run in data["benchmarks"]:
        if run.get("error_occurred"):
            continue
        # Of repeated cases only the median is used.
        aggregate = run.get("aggregate_name") if run.get("run_type") == "aggregate" else None
        if aggregate not in (None, "median"):
            continue
        name = run["name"]
        match = re.match(r"BM_(\w+)/tags:(\d+)/realistic:(\d)", name)
        if match and match.group(1) in OPERATIONS:
            key = (match.group(1), int(match.group(2)), int(match.group(3)))
            if aggregate == "median" or key not in cases:
                cases[key] = run
        elif name.startswith("BM_ReadTagsPeakHeap"):
            heap = run
        elif name.startswith("BM_FieldFileLoad"):
            load_ms = milliseconds(run)

    context = data["context"]
    print(f"Machine: {cpu_model()}, {context['num_cpus']} CPUs, "
          f"{platform.system()} {platform.release()}, load average "
          f"{', '.join(f'{x:.1f}' for x in context.get('load_avg', []))}; "
          f"{context.get('korvel_build_type', '?')} build; TZ {context.get('TZ', '?')}.")
    print()
    for realistic, title in ((0, "Zero-delay profile"), (1, "Realistic profile")):
        print(f"{title}:")
        print()
        print("| Operation | Tags | Library ms | Baseline ms | Ratio | CPU ns/tag | Own ns/tag |")
        print("|---|---:|---:|---:|---:|---:|---:|")
        for operation in OPERATIONS:
            for (op, tags, real), run in sorted(cases.items()):
                if op != operation or real != realistic:
                    continue
                ratio_digits = 4 if realistic else 3  # realistic ratios differ in the 4th
                print(f"| {op} | {tags} | {milliseconds(run):.3f} | {run['base_ms']:.3f} | "
                      f"{run['ratio']:.{ratio_digits}f} | {run['cpu_ns_tag']:.0f} | "
                      f"{run['own_ns_tag']:.0f} |")
        print()
    if heap:
        print(f"Peak heap of one survey attempt at 65535 tags: library {heap['lib_MiB']:.1f} MiB, "
              f"baseline (the simulator alone) {heap['base_MiB']:.1f} MiB, "
              f"the library's own {heap['own_MiB']:.1f} MiB.")
    if load_ms is not None:
        print(f"Field file of 100000 tags: loaded in {load_ms:.0f} ms.")
    print()

    def verdict(ok):
        return "met" if ok else "NOT met"

    zero = {k: v for k, v in cases.items() if k[2] == 0}
    realistic = {k: v for k, v in cases.items() if k[2] == 1}
    worst_large = max(((v["ratio"], k) for k, v in zero.items() if k[1] >= 100), default=None)
    worst_small = max(((v["ratio"], k) for k, v in zero.items() if k[1] < 100), default=None)
    if worst_small:
        print(f"Goal: zero-delay ratio <= 1.5 below 100 tags: worst {worst_small[0]:.3f} "
              f"({worst_small[1][0]}, {worst_small[1][1]} tags): {verdict(worst_small[0] <= 1.5)}")
    if worst_large:
        print(f"Goal: zero-delay ratio <= 1.3 from 100 tags: worst {worst_large[0]:.3f} "
              f"({worst_large[1][0]}, {worst_large[1][1]} tags): {verdict(worst_large[0] <= 1.3)}")
    for operation in OPERATIONS:
        small = zero.get((operation, 1000, 0))
        large = zero.get((operation, 65535, 0))
        if small and large:
            growth = large["cpu_ns_tag"] / small["cpu_ns_tag"]
            print(f"Goal: {operation} CPU per tag at 65535 within 1.5 x that at 1000: "
                  f"{large['cpu_ns_tag']:.0f} / {small['cpu_ns_tag']:.0f} ns = {growth:.2f}: "
                  f"{verdict(growth <= 1.5)}")
    if realistic:
        worst = max((v["ratio"], k) for k, v in realistic.items())  # not empty here
        print(f"Goal: realistic ratio <= 1.01: worst {worst[0]:.4f} "
              f"({worst[1][0]}, {worst[1][1]} tags): {verdict(worst[0] <= 1.01)}")
    if load_ms is not None:
        print(f"Goal: 100000-tag field file loads in under a second: {load_ms:.0f} ms: "
              f"{verdict(load_ms < 1000)}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
