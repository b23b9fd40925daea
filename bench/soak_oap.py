#!/usr/bin/env python3
"""Soak test of the remote road: many list runs against one test server.

Starts ordopeer on a small generated parameter database and runs
`ordoparam --db-type oap --mode list` against it -n times in a loop (default
1000). Before the first run and every --every runs it samples the server's
resident memory (VmRSS of /proc/<pid>/status), threads (/proc/<pid>/task) and
open files (/proc/<pid>/fd), once the server has settled after the last
session, and prints them as a table. The warm-up (--burst runs at once, then
the first --warmup runs, default 100) fills what the server keeps spare for
sessions that overlap (call states with their event descriptors, at most 64);
the sample after it is the baseline: the test fails when a later
sample exceeds it by more than the margins, when a run ends with another exit
code than --expect-exit, or when ordopeer does not end with exit code 0 (an
ASan build of ordopeer ends otherwise when LeakSanitizer finds a leak at exit).
Not part of CI: it takes minutes.

Usage: bench/soak_oap.py [-n 1000] [--build build] [--yss on|off]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ordoparam_bench import DATA, SCHEMA  # noqa: E402
from ordoparam_oap_bench import programs  # noqa: E402

USERS = "u 83878c91171338902e0fe0fb97a8c47a\n"  # password "p"
SETTLE_SECONDS = 10.0  # longest wait for the server to wind the last session down
SETTLE_STEP = 0.1


def sample(pid):
    """The server's resident memory in kB, its threads and its open files."""
    with open(f"/proc/{pid}/status") as f:
        rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
    return rss, len(os.listdir(f"/proc/{pid}/task")), len(os.listdir(f"/proc/{pid}/fd"))


def settled(pid):
    """A sample once threads and open files have stayed the same for half a second."""
    last, same = sample(pid), 0
    deadline = time.monotonic() + SETTLE_SECONDS
    while same < 5 and time.monotonic() < deadline:
        time.sleep(SETTLE_STEP)
        now = sample(pid)
        same = same + 1 if now[1:] == last[1:] else 0
        last = now
    return last


class Table:
    """The samples, printed as they come, with their growth over the baseline."""

    HEAD = f"{'runs':>6} {'seconds':>8} {'RSS kB':>8} {'+kB':>6} {'threads':>8} {'+':>3} {'files':>6} {'+':>3}"

    def __init__(self):
        self.base = None
        print(self.HEAD, flush=True)

    def add(self, runs, seconds, values, is_base=False):
        if is_base:
            self.base = values
        base = self.base or values
        rss, threads, files = values
        growth = [v - b for v, b in zip(values, base)]
        mark = "  <- baseline" if is_base else ""
        print(f"{runs:6d} {seconds:8.1f} {rss:8d} {growth[0]:+6d} {threads:8d} {growth[1]:+3d} {files:6d} "
              f"{growth[2]:+3d}{mark}", flush=True)


class Server:
    """ordopeer on an ephemeral loopback port until closed."""

    def __init__(self, binary, database, users, secure, key):
        command = [binary, "--users", users, "--database", database, "--yss", secure]
        if secure == "on":
            command += ["--key-out", key]
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.address = self.process.stdout.readline().decode().strip()
        if not self.address:
            sys.exit("ordopeer did not start")

    def close(self):
        self.process.stdin.close()
        return self.process.wait(timeout=120)


def growth_failures(args, base, values):
    rss0, threads0, files0 = base
    rss, threads, files = values
    failures = []
    if threads > threads0 + args.thread_margin:
        failures.append(f"threads grew from {threads0} to {threads}")
    if files > files0 + args.file_margin:
        failures.append(f"open files grew from {files0} to {files}")
    if rss > rss0 + args.rss_margin + rss0 * args.rss_percent // 100:
        failures.append(f"RSS grew from {rss0} kB to {rss} kB")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", type=int, default=1000, help="list runs (default 1000)")
    parser.add_argument("--build", default="build", help="the build folder")
    parser.add_argument("--params", type=int, default=50, help="parameters in the database (default 50)")
    parser.add_argument("--yss", choices=("on", "off"), default="off")
    parser.add_argument("--warmup", type=int, default=100, help="runs before the baseline sample (default 100)")
    parser.add_argument("--burst", type=int, default=16, help="runs at once before the warm-up (default 16)")
    parser.add_argument("--every", type=int, default=100, help="runs between samples (default 100)")
    parser.add_argument("--expect-exit", type=int, default=0, help="exit code of every run (default 0)")
    parser.add_argument("--thread-margin", type=int, default=0, help="threads the server may gain (default 0)")
    parser.add_argument("--file-margin", type=int, default=0, help="open files the server may gain (default 0)")
    parser.add_argument("--rss-margin", type=int, default=1024, help="kB the server may gain (default 1024)")
    parser.add_argument("--rss-percent", type=int, default=3,
                        help="and this percentage of its baseline RSS (default 3)")
    args = parser.parse_args()
    ordoparam, ordopeer, _ = programs(args.build)

    work = tempfile.mkdtemp(prefix="ordoparam-soak-")
    server = None
    try:
        db = os.path.join(work, "params.db")
        subprocess.run(["sqlite3", db], input=(SCHEMA + DATA.format(n=args.params)).encode(), check=True)
        users = os.path.join(work, "users")
        with open(users, "w") as f:
            f.write(USERS)
        key = os.path.join(work, "peer.der")
        server = Server(ordopeer, db, users, args.yss, key)
        pid = server.process.pid
        env = dict(os.environ, ORDOPARAM_OAP_WAIT_MS="10000")
        env.pop("YTRACE_FILE", None)
        if args.yss == "on":
            env["ORDOPARAM_YSS_PEER_KEY"] = key
        command = [ordoparam, "--db-type", "oap", "--db", server.address, "--user", "u", "--pass", "p",
                   "--yss", args.yss, "--mode", "list"]

        table = Table()
        table.add(0, 0.0, settled(pid))
        burst = [subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
                 for _ in range(args.burst)]
        for run in burst:
            if run.wait(timeout=120) != args.expect_exit:
                sys.exit(f"FAIL: a run of the warm-up burst ended with exit code {run.returncode}")
        failures = []
        start = time.perf_counter()
        for i in range(1, args.n + 1):
            done = subprocess.run(command, capture_output=True, env=env, timeout=120)
            if done.returncode != args.expect_exit:
                table.add(i, time.perf_counter() - start, sample(pid))
                sys.exit(f"FAIL: run {i} ended with exit code {done.returncode}:\n"
                         f"{done.stdout.decode()}{done.stderr.decode()}")
            if i % args.every and i != args.warmup and i != args.n:
                continue
            values = settled(pid)
            table.add(i, time.perf_counter() - start, values, is_base=i == args.warmup)
            if table.base is not None and i > args.warmup:
                failures += [f"after {i} runs: {text}" for text in growth_failures(args, table.base, values)]

        if table.base is None:
            failures.append(f"no sample after the warm-up: -n {args.n} is not above --warmup {args.warmup}")
        exit_code = server.close()
        server = None
        if exit_code != 0:
            failures.append(f"ordopeer ended with exit code {exit_code}")
        if failures:
            sys.exit("FAIL:\n  " + "\n  ".join(failures))
        print("PASS")
    finally:
        if server is not None:
            server.process.kill()
            server.process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
