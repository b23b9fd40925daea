#!/usr/bin/env python3
"""Soak test of the remote road: many list runs against one test server.

Starts ordopeer on a small generated parameter database, runs
`ordoparam --db-type oap --mode list` against it -n times in a loop (default
1000), and samples the server's resident memory and thread count from
/proc/<pid>/status after a warm-up and every --every runs. Fails when a run
ends with another exit code than --expect-exit, or when the server's threads
or memory at the end exceed the sample after the warm-up by more than the
margins. Not part of CI: it takes minutes.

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

USERS = "u 83878c91171338902e0fe0fb97a8c47a\n"  # password "p"


def status(pid):
    """The server's resident memory in kB, its thread count and its open files."""
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            name, _, value = line.partition(":")
            fields[name] = value.split()
    return int(fields["VmRSS"][0]), int(fields["Threads"][0]), len(os.listdir(f"/proc/{pid}/fd"))


def show(runs, seconds, sample):
    rss, threads, files = sample
    print(f"after {runs:5d} runs ({seconds:6.1f} s): server RSS {rss} kB, threads {threads}, open files {files}",
          flush=True)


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
        return self.process.wait(timeout=60)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", type=int, default=1000, help="list runs (default 1000)")
    parser.add_argument("--build", default="build", help="the build folder")
    parser.add_argument("--params", type=int, default=50, help="parameters in the database (default 50)")
    parser.add_argument("--yss", choices=("on", "off"), default="off")
    parser.add_argument("--warmup", type=int, default=20, help="runs before the first sample (default 20)")
    parser.add_argument("--every", type=int, default=100, help="runs between samples (default 100)")
    parser.add_argument("--expect-exit", type=int, default=0, help="exit code of every run (default 0)")
    parser.add_argument("--thread-margin", type=int, default=2, help="threads the server may gain (default 2)")
    parser.add_argument("--file-margin", type=int, default=4, help="open files the server may gain (default 4)")
    parser.add_argument("--rss-margin", type=int, default=2048,
                        help="kB the server may gain, plus 5%% of its size after the warm-up (default 2048)")
    args = parser.parse_args()
    ordoparam = os.path.join(args.build, "tools/ordoparam/ordoparam")
    ordopeer = os.path.join(args.build, "tests/peer/ordopeer")
    for binary in (ordoparam, ordopeer):
        if not os.access(binary, os.X_OK):
            sys.exit(f"{binary} not found: build first (make build)")
    if shutil.which("sqlite3") is None:
        sys.exit("the sqlite3 shell is missing (apt-get install sqlite3)")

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
        env = dict(os.environ, ORDOPARAM_OAP_WAIT_MS="10000")
        env.pop("YTRACE_FILE", None)
        if args.yss == "on":
            env["ORDOPARAM_YSS_PEER_KEY"] = key
        command = [ordoparam, "--db-type", "oap", "--db", server.address, "--user", "u", "--pass", "p",
                   "--yss", args.yss, "--mode", "list"]

        first = None
        start = time.perf_counter()
        for i in range(1, args.n + 1):
            done = subprocess.run(command, capture_output=True, env=env, timeout=120)
            if done.returncode != args.expect_exit:
                show(i, time.perf_counter() - start, status(server.process.pid))
                sys.exit(f"run {i} ended with exit code {done.returncode}:\n{done.stdout.decode()}")
            if i == min(args.warmup, args.n) or i % args.every == 0 or i == args.n:
                time.sleep(0.5)  # the server's side of the last session winds down
                last = status(server.process.pid)
                show(i, time.perf_counter() - start, last)
                first = first or (i, last)

        runs0, (rss0, threads0, files0) = first
        rss, threads, files = last
        print(f"start (after {runs0} runs): RSS {rss0} kB, threads {threads0}, open files {files0}", flush=True)
        print(f"end   (after {args.n} runs): RSS {rss} kB, threads {threads}, open files {files}", flush=True)
        failures = []
        if threads > threads0 + args.thread_margin:
            failures.append(f"threads grew from {threads0} to {threads}")
        if files > files0 + args.file_margin:
            failures.append(f"open files grew from {files0} to {files}")
        if rss > rss0 + args.rss_margin + rss0 // 20:
            failures.append(f"RSS grew from {rss0} kB to {rss} kB")
        exit_code = server.close()
        server = None
        if exit_code != 0:
            failures.append(f"ordopeer ended with exit code {exit_code}")
        if failures:
            sys.exit("FAIL: " + "; ".join(failures))
        print("PASS")
    finally:
        if server is not None:
            server.process.kill()
            server.process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
