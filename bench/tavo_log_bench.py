#!/usr/bin/env python3
"""Measures how fast the viewer reads a Tavo log file, as a user gets it.

Generates two logs of N lines (default 1,000,000, about 53 MB each): one line
a minute and three lines a second. Each figure is one read in a fresh process
(the program tavo_log_bench), --runs rounds (default 5): the median and the
range are printed, with TZ unset and with TZ=Europe/Berlin. When lnav is
installed, it reads the same file through a Tavo log format, also once per
fresh process: `SELECT count(*)` (indexing) and a query that touches every
field; nothing is written to a file. A peer that is not installed is skipped.

No process follows one identical to it, as a user's read follows other work:
each round runs, for every log and zone in turn, lnav's indexing, the viewer's
read and lnav's every-field query.

Usage: bench/tavo_log_bench.py [-n N] [--runs 5] [--binary build/viewer/sources/tavo_log_bench]
Targets: at least 2 million lines/s; the whole process within 0.75 times
lnav's indexing; at most 150 bytes per entry beyond its text.
"""

import argparse
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CODES = [("HSES+", "GUEST{}"), ("HSES-", "GUEST{}"), ("HSESRC+", "GUEST{}"), ("*ACTFILE+", "C:\\data\\file{}.txt"),
         ("GCONCALL", "host-{}"), ("HCON+", None), ("HSECPW!", "user{}"), ("HCFGOTOP*", "on"),
         ("HGW GUEST+", "gw{}"), ("ZZUNKNOWN", "x{}")]

FORMAT = {
    "tavo_log": {
        "title": "Tavo log",
        "description": "Comma-separated Tavo log lines",
        "regex": {
            "line": {
                "pattern": r"^(?<timestamp>\d{8},\d{2}:\d{2}:\d{2}),(?<local>[^,]*),(?<f4>[^,]*),(?<f5>[^,]*),"
                           r"(?<f6>[^,]*),(?<code>[^,]*)(?:,(?<arg>.*))?$"
            }
        },
        "timestamp-format": ["%Y%m%d,%H:%M:%S"],
        "value": {name: {"kind": "string"} for name in ("local", "f4", "f5", "f6", "code", "arg")},
        "sample": [{"line": "20160314,09:05:33,HOSTA,1,2,3,HSES+,GUEST1"}],
    }
}

LNAV_QUERIES = [
    ("index", "SELECT count(*) FROM tavo_log"),
    ("every field", "SELECT count(*), sum(length(log_time) + length(local) + length(f4) + length(f5) + length(f6)"
                    " + length(code) + ifnull(length(arg), 0)) FROM tavo_log"),
]

# name: (first line, seconds between lines). The minute log spans two years
# of daylight-saving changes; the second log crosses the change of 27 March 2016.
FIXTURES = {
    "one line a minute": (1451606400, 60.0),
    "three lines a second": (1458864000, 1 / 3),
}

ZONES = [("TZ unset", None), ("TZ=Europe/Berlin", "Europe/Berlin")]


def generate(path, n, start=1457942700, spacing=1 / 3):
    rnd = random.Random(7)
    with open(path, "w") as f:
        for i in range(n):
            code, arg = CODES[rnd.randrange(len(CODES))]
            stamp = time.strftime("%Y%m%d,%H:%M:%S", time.gmtime(start + int(i * spacing)))
            host = "HOST{:03d}.site".format(rnd.randrange(200))
            line = "{},{},{},{},{},{}".format(stamp, host, rnd.randrange(10), 0, 1, code)
            if arg:
                line += "," + arg.format(rnd.randrange(10000))
            f.write(line + "\n")
    os.sync()  # the new file's writeback would otherwise run during the first figures


def environment(zone, base=None):
    env = dict(base if base is not None else os.environ)
    env.pop("TZ", None)
    if zone:
        env["TZ"] = zone
    return env


def spread(values, unit="s", digits=3):
    """Median and range of values."""
    return "{:.{d}f} {u} ({:.{d}f}-{:.{d}f})".format(statistics.median(values), min(values), max(values),
                                                      d=digits, u=unit)


def lnav_seconds(path, query, env):
    """Seconds of one fresh lnav process running query headless, or None when it fails."""
    home = tempfile.mkdtemp()
    try:
        formats = os.path.join(home, ".lnav", "formats", "installed")
        os.makedirs(formats)
        with open(os.path.join(formats, "tavo_log.json"), "w") as f:
            json.dump(FORMAT, f)
        start = time.monotonic()
        out = subprocess.run(["lnav", "-n", "-c", ";" + query, path], env=dict(env, HOME=home),
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        seconds = time.monotonic() - start
        if out.returncode != 0:
            print("lnav failed:", out.stderr.strip()[:300])
            return None
        return seconds
    finally:
        shutil.rmtree(home, ignore_errors=True)


def ours(command, env, pattern):
    """(seconds the program reports, seconds of the whole process, its output)."""
    start = time.monotonic()
    out = subprocess.run(command, capture_output=True, text=True, env=env)
    wall = time.monotonic() - start
    if out.returncode != 0:
        sys.exit("{} failed: {}".format(command[0], out.stderr.strip()[:300]))
    found = re.search(pattern, out.stdout)
    return float(found.group(1)) if found else wall, wall, out.stdout


def figure(stdout, pattern):
    found = re.search(pattern, stdout)
    return float(found.group(1)) if found else None


class Cell:
    """The figures of one log in one zone."""

    def __init__(self, path, env):
        self.path, self.env = path, env
        self.reads, self.walls, self.outputs = [], [], []
        self.peer = {label: [] for label, _ in LNAV_QUERIES}  # emptied when lnav fails


def lnav_once(cell, label, query):
    if not cell.peer:
        return
    seconds = lnav_seconds(cell.path, query, cell.env)
    if seconds is None:
        cell.peer = {}
    else:
        cell.peer[label].append(seconds)


def run_round(cell, binary, lnav):
    """lnav's indexing, one read of ours and lnav's every-field query, each a fresh process."""
    if lnav:
        lnav_once(cell, *LNAV_QUERIES[0])
    seconds, wall, stdout = ours([binary, cell.path], cell.env, r"read ([0-9.]+) s")
    cell.reads.append(seconds)
    cell.walls.append(wall)
    cell.outputs.append(stdout)
    if lnav:
        lnav_once(cell, *LNAV_QUERIES[1])


def report(cell, n, lnav):
    """Prints the figures of one cell; returns the targets missed."""
    per_entry = [figure(o, r"beyond the text (-?[0-9]+) bytes") for o in cell.outputs]
    peaks = [figure(o, r"peak rss ([0-9.]+) MB") for o in cell.outputs]
    rate = n / statistics.median(cell.reads)
    print("  viewer read:     {}, {:.2f} M lines/s".format(spread(cell.reads), rate / 1e6))
    print("  viewer process:  {}".format(spread(cell.walls)))
    print("  beyond the text: {:.0f} bytes per entry; peak {}".format(statistics.median(per_entry),
                                                                      spread(peaks, "MB", 1)))
    missed = []
    if rate < 2e6:
        missed.append("2 M lines/s")
    if statistics.median(per_entry) > 150:
        missed.append("150 bytes per entry")
    if not lnav or not cell.peer:
        print("  lnav: not installed or failed, skipped")
        return missed
    for label, times in cell.peer.items():
        print("  lnav {:12s} {}; viewer process / lnav {:.2f}".format(
            label + ":", spread(times), statistics.median(cell.walls) / statistics.median(times)))
    if statistics.median(cell.walls) > 0.75 * statistics.median(cell.peer["index"]):
        missed.append("0.75 x lnav's indexing")
    return missed


FIGURE = re.compile(r"^(.+?) ([0-9.]+) (s|MB)$")


def program_figures(output):
    """The figures of the lines "name value unit" a program printed, by name."""
    figures = {}
    for line in output.splitlines():
        found = FIGURE.match(line)
        if found:
            figures[found.group(1)] = (float(found.group(2)), found.group(3))
    return figures


def run_against_lnav(n, command, seconds_name, label, env=None, runs=5):
    """Generates a log of n lines (three a second); in runs rounds runs
    command + [path] and one lnav process extracting every field in turn,
    each a fresh process, and prints the other lines of the command's first
    run, the median and range of every figure it prints ("name value unit"),
    lnav's, and the ratio of the medians of its figure seconds_name to
    lnav's."""
    work = tempfile.mkdtemp()
    try:
        path = os.path.join(work, "tavo.log")
        generate(path, n)
        print("file: {} lines, {:.1f} MB; each figure: median (min-max) of {} fresh processes, "
              "in turn with lnav".format(n, os.path.getsize(path) / 1e6, runs))
        has_lnav = shutil.which("lnav") is not None
        figures, theirs = {}, []
        for run in range(runs):
            out = subprocess.run(command(path), capture_output=True, text=True, env=env)
            if out.returncode != 0:
                sys.stdout.write(out.stdout)
                sys.stderr.write(out.stderr)
                return 1
            if run == 0:
                sys.stdout.writelines(line + "\n" for line in out.stdout.splitlines() if not FIGURE.match(line))
            for name, (value, unit) in program_figures(out.stdout).items():
                figures.setdefault(name, (unit, []))[1].append(value)
            if has_lnav:
                seconds = lnav_seconds(path, LNAV_QUERIES[1][1], env if env is not None else os.environ)
                if seconds is not None:
                    theirs.append(seconds)
        for name, (unit, values) in figures.items():
            print("{} {}".format(name, spread(values, unit, 1 if unit == "MB" else 3)))
        if not has_lnav:
            print("lnav: not installed")
        elif theirs and seconds_name in figures:
            ours = statistics.median(figures[seconds_name][1])
            print("lnav, every field: {}; {}/lnav ratio {:.2f}".format(spread(theirs), label,
                                                                        ours / statistics.median(theirs)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("-n", type=int, default=1000000)
    ap.add_argument("--binary", default="build/viewer/sources/tavo_log_bench")
    ap.add_argument("--runs", type=int, default=5, help="rounds, one fresh process per figure each (default 5)")
    args = ap.parse_args()
    if not os.access(args.binary, os.X_OK):
        sys.exit(args.binary + " not found: build it first (cmake --build build --target tavo_log_bench)")
    binary = os.path.abspath(args.binary)
    lnav = shutil.which("lnav") is not None
    print("each figure: median (min-max) of {} fresh processes, one read each, in rounds that run every log and zone"
          " in turn{}".format(args.runs, ", each read between two lnav processes" if lnav else ""))
    missed = []
    work = tempfile.mkdtemp()
    try:
        cells = {}
        for index, (name, (start, spacing)) in enumerate(FIXTURES.items()):
            path = os.path.join(work, "tavo{}.log".format(index))
            generate(path, args.n, start, spacing)
            print("{}: {} lines, {:.1f} MB".format(name, args.n, os.path.getsize(path) / 1e6))
            for zone_name, zone in ZONES:
                cells[(name, zone_name)] = Cell(path, environment(zone))
        for _ in range(args.runs):
            for cell in cells.values():
                run_round(cell, binary, lnav)
        for (name, zone_name), cell in cells.items():
            print("{}, {}".format(name, zone_name))
            missed += ["{}, {}: {}".format(name, zone_name, m) for m in report(cell, args.n, lnav)]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("targets missed: " + "; ".join(missed) if missed else "targets met")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
