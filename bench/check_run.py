#!/usr/bin/env python3
"""Checks that a korvel_bench run ran what it should: every listed benchmark, each to its end.

Usage: check_run.py results.json expected.txt
expected.txt names one benchmark a line, as korvel_bench's JSON names it (# starts a comment).
A benchmark that ended in SkipWithError, one of the list that did not run (renamed, its
arguments changed, filtered out) and one that ran but is not in the list each fail the check,
so that what the bench measures changes only with the list.
"""
import json
import sys


def main(results_path, expected_path):
    with open(results_path, encoding="utf-8") as results:
        runs = json.load(results)["benchmarks"]
    with open(expected_path, encoding="utf-8") as listed:
        expected = [line.split("#", 1)[0].strip() for line in listed]
    expected = [name for name in expected if name]
    problems = []
    errors = set()
    ran = set()
    for run in runs:
        # A repeated benchmark may report its aggregates alone (mean, median, ...), each under
        # the name of the runs it sums up.
        name = run.get("run_name", run["name"])
        ran.add(name)
        if run.get("error_occurred") and name not in errors:
            errors.add(name)
            problems.append(f"{name}: stopped with an error: {run.get('error_message', '')}")
    for name in expected:
        if name not in ran:
            problems.append(f"{name}: listed in {expected_path}, but did not run")
    for name in sorted(ran - set(expected)):
        problems.append(f"{name}: ran, but is not listed in {expected_path}")
    if problems:
        print("bench check: FAILED\n  " + "\n  ".join(problems), file=sys.stderr)
        return 1
    print(f"bench check: all {len(expected)} listed benchmarks ran to their end")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
