#!/usr/bin/env python3
"""Measures the log window on a large Tavo log.

Generates a log of N lines (default 1,000,000) with the generator of
tavo_log_bench.py, opens it in a log window under the offscreen platform
(the program log_window_bench) and prints the time until the list holds every
row, the peak memory and the time of sorts of all rows, each the median and
range of --runs fresh processes. When lnav is installed it also times
`lnav -n` extracting every field of the same file, in turn, and prints the
ratio of the medians (below 1: the window is faster).

With --sqlite the window keeps its entries in the SQLite entry storage.

Usage: bench/log_window_bench.py [-n N] [--sqlite] [--runs 5] [--binary build/viewer/log_window_bench]
Targets: all rows shown and sorted (by time, then by event text) within
lnav's time; peak memory under 300 MB; a sort by event text under 0.5 s.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tavo_log_bench  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("-n", type=int, default=1000000)
    ap.add_argument("--sqlite", action="store_true", help="the SQLite entry storage")
    ap.add_argument("--binary", default="build/viewer/log_window_bench")
    ap.add_argument("--runs", type=int, default=5, help="fresh processes, in turn with lnav (default 5)")
    args = ap.parse_args()
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    storage = ["--sqlite"] if args.sqlite else []
    return tavo_log_bench.run_against_lnav(args.n, lambda path: [os.path.abspath(args.binary)] + storage + [path],
                                           r"all rows shown", "window", env, args.runs)


if __name__ == "__main__":
    sys.exit(main())
