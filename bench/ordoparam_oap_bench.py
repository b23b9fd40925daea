#!/usr/bin/env python3
"""Measures ordoparam's export over oap against the same export over sqlite.

Builds the parameter database of ordoparam_bench.py (N parameters, a value in
each of 3 sets), serves it with the test server ordopeer on a loopback port,
and times, in this one run,
  - ordoparam --db-type sqlite export of the file,
  - ordoparam --db-type oap export through the server with --yss off,
  - the same with --yss on,
checks that all three print the same records, and prints the ratios to the
sqlite export. Each timing is the best of --repeat runs; the three exports
take turns, so that a change in the machine's load meets all of them.

Usage: bench/ordoparam_oap_bench.py [-n N] [--build build]
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ordoparam_bench import DATA, SCHEMA  # noqa: E402

TARGET_YSS_OFF = 3.0


def timed(command, env):
    """Seconds and standard output of one run; fails on a non-zero exit."""
    start = time.perf_counter()
    done = subprocess.run(command, capture_output=True, env=env)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed with exit code {done.returncode}:\n{done.stdout.decode()}")
    return seconds, done.stdout


def best_of_turns(repeat, commands, env):
    """(best seconds, first output) per command; the commands run in turns."""
    runs = [[] for _ in commands]
    for _ in range(repeat):
        for command, results in zip(commands, runs):
            results.append(timed(command, env))
    return [(min(seconds for seconds, _ in results), results[0][1]) for results in runs]


class Server:
    """ordopeer on an ephemeral loopback port until closed."""

    def __init__(self, binary, database, users, secure, key):
        command = [binary, "--users", users, "--database", database, "--yss", "on" if secure else "off"]
        if secure:
            command += ["--key-out", key]
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.address = self.process.stdout.readline().decode().strip()
        if not self.address:
            sys.exit("ordopeer did not start")

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)


def programs(build):
    """The paths of ordoparam and ordopeer in the build folder; exits when one is missing."""
    ordoparam = os.path.join(build, "tools/ordoparam/ordoparam")
    ordopeer = os.path.join(build, "tests/peer/ordopeer")
    for binary in (ordoparam, ordopeer):
        if not os.access(binary, os.X_OK):
            sys.exit(f"{binary} not found: build first (make build)")
    if shutil.which("sqlite3") is None:
        sys.exit("the sqlite3 shell is missing (apt-get install sqlite3)")
    return ordoparam, ordopeer


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", type=int, default=10000, help="parameters (default 10000)")
    parser.add_argument("--build", default="build", help="the build folder")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    ordoparam, ordopeer = programs(args.build)

    work = tempfile.mkdtemp(prefix="ordoparam-oap-bench-")
    try:
        db = os.path.join(work, "params.db")
        subprocess.run(["sqlite3", db], input=(SCHEMA + DATA.format(n=args.n)).encode(), check=True)
        users = os.path.join(work, "users")
        with open(users, "w") as out:
            out.write("u " + hashlib.md5(b"p").hexdigest() + "\n")
        key = os.path.join(work, "server.der")
        env = dict(os.environ, ORDOPARAM_YSS_PEER_KEY=key)

        export = ["--mode", "export"]
        commands = [[ordoparam, "--db-type", "sqlite", "--db", db] + export]
        servers = []
        try:
            for secure in (False, True):
                servers.append(Server(ordopeer, db, users, secure, key))
                commands.append([ordoparam, "--db-type", "oap", "--db", servers[-1].address, "--user", "u",
                                 "--pass", "p", "--yss", "on" if secure else "off"] + export)
            (sqlite_time, sqlite_out), *remote = best_of_turns(args.repeat, commands, env)
        finally:
            for server in servers:
                server.close()
        results = {False: remote[0], True: remote[1]}

        records = sqlite_out.count(b"\n")
        print(f"{args.n} parameters x 3 sets = {records} records, best of {args.repeat}")
        print(f"export over sqlite: {sqlite_time:.3f} s")
        missed = False
        for secure in (False, True):
            seconds, out = results[secure]
            # The sets after GLOBAL follow the set cache's order, as with --db-type odbc.
            same = sorted(out.splitlines()) == sorted(sqlite_out.splitlines())
            missed = missed or not same
            target = f" (target <= {TARGET_YSS_OFF:.0f})" if not secure else ""
            print(f"export over oap, --yss {'on' if secure else 'off'}: {seconds:.3f} s, "
                  f"ratio {seconds / sqlite_time:.2f}{target}, {'same' if same else 'DIFFERENT'} records")
        missed = missed or results[False][0] / sqlite_time > TARGET_YSS_OFF
        print("targets missed" if missed else "targets met")
        return 1 if missed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
