#!/usr/bin/env python3
"""Measures how fast the viewer reads a Tavo log file.

Generates a log of N lines (default 1,000,000, about 53 MB), reads it with
TavoLogFile (the program tavo_log_bench) and prints lines/s, the memory each
entry holds beyond its text and the peak memory. When lnav is installed it
also times `lnav -n` extracting every field of the same file through a Tavo
log format, and prints the ratio (below 1: the viewer is faster).

Usage: bench/tavo_log_bench.py [-n N] [--binary build/viewer/sources/tavo_log_bench]
Targets: at least 2 million lines/s; under 200 bytes per entry beyond its text.
"""

import argparse
import json
import os
import random
import re
import shutil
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


def generate(path, n):
    rnd = random.Random(7)
    t = 1457942700
    with open(path, "w") as f:
        for i in range(n):
            code, arg = CODES[rnd.randrange(len(CODES))]
            stamp = time.strftime("%Y%m%d,%H:%M:%S", time.gmtime(t + i // 3))
            host = "HOST{:03d}.site".format(rnd.randrange(200))
            line = "{},{},{},{},{},{}".format(stamp, host, rnd.randrange(10), 0, 1, code)
            if arg:
                line += "," + arg.format(rnd.randrange(10000))
            f.write(line + "\n")


def time_lnav(path):
    home = tempfile.mkdtemp()
    try:
        formats = os.path.join(home, ".lnav", "formats", "installed")
        os.makedirs(formats)
        with open(os.path.join(formats, "tavo_log.json"), "w") as f:
            json.dump(FORMAT, f)
        env = dict(os.environ, HOME=home)
        query = ";SELECT log_time, local, f4, f5, f6, code, arg FROM tavo_log"
        start = time.monotonic()
        out = subprocess.run(["lnav", "-n", "-c", query, "-c", ":write-csv-to /dev/null", path], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        seconds = time.monotonic() - start
        if out.returncode != 0:
            print("lnav failed:", out.stderr.strip()[:300])
            return None
        return seconds
    finally:
        shutil.rmtree(home, ignore_errors=True)


def run_against_lnav(n, command, seconds_pattern, label, env=None):
    """Generates a log of n lines, runs command + [path] and compares the
    seconds it prints (the first group of seconds_pattern) with lnav."""
    work = tempfile.mkdtemp()
    try:
        path = os.path.join(work, "tavo.log")
        generate(path, n)
        print("file: {} lines, {:.1f} MB".format(n, os.path.getsize(path) / 1e6))
        out = subprocess.run(command(path), capture_output=True, text=True, env=env)
        sys.stdout.write(out.stdout)
        if out.returncode != 0:
            sys.stderr.write(out.stderr)
            return 1
        found = re.search(seconds_pattern, out.stdout)
        ours = float(found.group(1)) if found else None
        if shutil.which("lnav") is None:
            print("lnav: not installed")
        else:
            theirs = time_lnav(path)
            if theirs is not None and ours:
                print("lnav -n: {:.3f} s; {}/lnav ratio {:.2f}".format(theirs, label, ours / theirs))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("-n", type=int, default=1000000)
    ap.add_argument("--binary", default="build/viewer/sources/tavo_log_bench")
    ap.add_argument("--repeat", type=int, default=3)
    args = ap.parse_args()
    return run_against_lnav(args.n, lambda path: [args.binary, path, str(args.repeat)], r"best read ([0-9.]+) s",
                            "viewer")

if __name__ == "__main__":
    sys.exit(main())
