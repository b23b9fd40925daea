#!/usr/bin/env python3
"""Measures ordoparam's export over oap against the same export over sqlite.

Builds the parameter database of ordoparam_bench.py (N parameters, a value in
each of 3 sets), serves it with the test server ordopeer on a loopback port,
and times, in this one run,
  - ordoparam --db-type sqlite export of the file,
  - ordoparam --db-type oap export through the server with --yss off,
  - the same with --yss on,
checks that all three print the same records, and prints the ratios to the
sqlite export and of --yss on to --yss off. The same two remote exports of a
database of one parameter give the cost of a connection alone (login, and for
--yss on the handshake with its fixed pauses), and the ratio of --yss on to
--yss off is printed again for what the large export costs beyond that. Each timing is the median of
--repeat runs (default 5), printed with its range; the three exports take turns, so that a change in the machine's load
meets all of them. The CPU time of ordoparam and of ordopeer per export is the
mean over the runs.

Then it times a remote import of --import-values values (the export's CSV fed
back, cycled) with --yss off and on, the two in turn, --repeat times each, and
prints the median values/s with their range and the mean CPU time of
ordoparam and of ordopeer per value. Against that it prints
the floor of the machine: the remote calls an imported value costs (counted
in the trace of two short imports) times a bare loopback round trip
(loopback_round_trip): with each end reading its socket on the thread that
takes the message, and with one or two hand-offs between threads on each end.

Usage: bench/ordoparam_oap_bench.py [-n N] [--build build] [--repeat R] [--import-values V]
"""

import argparse
import hashlib
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ordoparam_bench import DATA, SCHEMA  # noqa: E402

TARGET_YSS_OFF = 3.0
TARGET_YSS_ON_TO_OFF = 1.5
TARGET_IMPORT_RATE = 1000.0  # values/s
TARGET_IMPORT_CPU = 0.3  # client ms per value
TICK = os.sysconf("SC_CLK_TCK")


def process_cpu(pid):
    """user+sys seconds of a running process, 0 without one."""
    if pid is None:
        return 0.0
    with open(f"/proc/{pid}/stat", "rb") as stat:
        fields = stat.read().rsplit(b")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(command, env, server=None, timeout=300):
    """Seconds, standard output, client CPU and server CPU of one run; fails on a non-zero exit."""
    client_start, server_start = children_cpu(), process_cpu(server)
    start = time.perf_counter()
    done = subprocess.run(command, capture_output=True, env=env, timeout=timeout)
    seconds = time.perf_counter() - start
    client, server_cpu = children_cpu() - client_start, process_cpu(server) - server_start
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed with exit code {done.returncode}:\n{done.stdout.decode()}")
    return seconds, done.stdout, client, server_cpu


class Seconds:
    """The median of timed runs, with their range."""

    def __init__(self, times):
        self.median, self.low, self.high = statistics.median(times), min(times), max(times)

    def __str__(self):
        return f"{self.median:.3f} s ({self.low:.3f}-{self.high:.3f})"


def median_of_turns(repeat, commands):
    """(Seconds, first output, mean client CPU, mean server CPU) per (command, server pid,
    environment); the commands run in turns."""
    runs = [[] for _ in commands]
    for _ in range(repeat):
        for (command, server, env), results in zip(commands, runs):
            results.append(timed(command, env, server))
    return [(Seconds([r[0] for r in results]), results[0][1], sum(r[2] for r in results) / repeat,
             sum(r[3] for r in results) / repeat) for results in runs]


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
    """The paths of ordoparam, ordopeer and loopback_round_trip in the build folder; exits when one is missing."""
    binaries = [os.path.join(build, path) for path in
                ("tools/ordoparam/ordoparam", "tests/peer/ordopeer", "tools/ordoparam/loopback_round_trip")]
    for binary in binaries:
        if not os.access(binary, os.X_OK):
            sys.exit(f"{binary} not found: build first (make build)")
    if shutil.which("sqlite3") is None:
        sys.exit("the sqlite3 shell is missing (apt-get install sqlite3)")
    return binaries


def calls_per_value(command, env, lines, work):
    """Remote calls per imported value: the calls traced in an import of 20 values less those of 10."""
    calls = []
    for values in (10, 20):
        csv, trace = os.path.join(work, f"calls{values}.csv"), os.path.join(work, f"calls{values}.trace")
        with open(csv, "wb") as out:
            out.writelines(lines[:values])
        timed(command + ["--debug-level", "2", "--mode", "import", "--file", csv], dict(env, YTRACE_FILE=trace))
        with open(trace, errors="replace") as text:
            calls.append(sum("NoConfigCall: pkgId" in line for line in text))
    return (calls[1] - calls[0]) / 10


def round_trip_floor(binary):
    """{way: (wall µs, client CPU µs)} of a bare loopback round trip; a way is the hand-offs on each end, "C/S"."""
    done = subprocess.run([binary], capture_output=True, text=True, check=True, timeout=120)
    return {way: (float(wall), float(cpu)) for way, wall, cpu in (line.split() for line in done.stdout.splitlines())}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", type=int, default=10000, help="parameters (default 10000)")
    parser.add_argument("--build", default="build", help="the build folder")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--import-values", type=int, default=10000,
                        help="values of the remote import (default 10000, 0 skips it)")
    args = parser.parse_args()
    ordoparam, ordopeer, round_trip = programs(args.build)

    work = tempfile.mkdtemp(prefix="ordoparam-oap-bench-")
    try:
        db = os.path.join(work, "params.db")
        subprocess.run(["sqlite3", db], input=(SCHEMA + DATA.format(n=args.n)).encode(), check=True)
        users = os.path.join(work, "users")
        with open(users, "w") as out:
            out.write("u " + hashlib.md5(b"p").hexdigest() + "\n")

        small = os.path.join(work, "small.db")
        subprocess.run(["sqlite3", small], input=(SCHEMA + DATA.format(n=1)).encode(), check=True)
        export = ["--mode", "export"]
        commands = [([ordoparam, "--db-type", "sqlite", "--db", db] + export, None, os.environ)]
        small_commands = []
        servers = []
        imports = {}
        try:
            for secure in (False, True):
                for database, into in ((db, commands), (small, small_commands)):
                    key = os.path.join(work, f"server{len(servers)}.der")  # each secure server its own key
                    servers.append(Server(ordopeer, database, users, secure, key))
                    into.append(([ordoparam, "--db-type", "oap", "--db", servers[-1].address, "--user", "u",
                                  "--pass", "p", "--yss", "on" if secure else "off"], servers[-1].process.pid,
                                 dict(os.environ, ORDOPARAM_YSS_PEER_KEY=key)))
            remote_export = [(command + export, pid, env) for command, pid, env in commands[1:] + small_commands]
            (sqlite_time, sqlite_out, _, _), *remote = median_of_turns(args.repeat, commands[:1] + remote_export)
            connection = {False: remote[2][0], True: remote[3][0]}
            if args.import_values > 0:
                lines = sqlite_out.splitlines(keepends=True)
                csv = os.path.join(work, "import.csv")
                with open(csv, "wb") as out:
                    out.writelines(lines[i % len(lines)] for i in range(args.import_values))
                for _ in range(args.repeat):
                    for secure, (command, pid, env) in zip((False, True), commands[1:]):
                        imports.setdefault(secure, []).append(
                            timed(command + ["--mode", "import", "--file", csv], env, pid,
                                  timeout=120 + args.import_values / 20))
                command, _, env = commands[1]
                calls = calls_per_value(command, env, lines, work)
        finally:
            for server in servers:
                server.close()
        results = {False: remote[0], True: remote[1]}

        records = sqlite_out.count(b"\n")
        print(f"{args.n} parameters x 3 sets = {records} records, median (range) of {args.repeat}")
        print(f"export over sqlite: {sqlite_time}")
        missed = False
        for secure in (False, True):
            seconds, out, _, _ = results[secure]
            # The sets after GLOBAL follow the set cache's order, as with --db-type odbc.
            same = sorted(out.splitlines()) == sorted(sqlite_out.splitlines())
            missed = missed or not same
            target = f" (target <= {TARGET_YSS_OFF:.0f})" if not secure else ""
            print(f"export over oap, --yss {'on' if secure else 'off'}: {seconds}, "
                  f"ratio {seconds.median / sqlite_time.median:.2f}{target}, {'same' if same else 'DIFFERENT'} records")
        on_to_off = results[True][0].median / results[False][0].median
        print(f"export over oap, --yss on / --yss off: ratio {on_to_off:.2f} (target <= {TARGET_YSS_ON_TO_OFF})")
        print(f"a connection alone (export of 1 parameter): --yss off {connection[False]}, "
              f"--yss on {connection[True]}")
        beyond = {secure: results[secure][0].median - connection[secure].median for secure in (False, True)}
        print(f"export over oap beyond the connection: --yss off {beyond[False]:.3f} s, --yss on {beyond[True]:.3f} s, "
              f"ratio {beyond[True] / beyond[False]:.2f}")
        for secure in (False, True):
            _, _, client, server = results[secure]
            print(f"export over oap, --yss {'on' if secure else 'off'}: CPU per export "
                  f"client {client:.3f} s, server {server:.3f} s")
        missed = missed or results[False][0].median / sqlite_time.median > TARGET_YSS_OFF or on_to_off > TARGET_YSS_ON_TO_OFF
        for secure, runs in imports.items():
            values = args.import_values
            rates = [values / run[0] for run in runs]
            rate = statistics.median(rates)
            client = sum(run[2] for run in runs) / len(runs)
            server = sum(run[3] for run in runs) / len(runs)
            client_ms = client * 1000 / values
            set_count = min(sum(1 for line in run[1].splitlines() if line.startswith(b"Set parameter")) for run in runs)
            print(f"import over oap of {values} values, --yss {'on' if secure else 'off'}: "
                  f"{rate:.0f} values/s ({min(rates):.0f}-{max(rates):.0f}; target >= {TARGET_IMPORT_RATE:.0f}), "
                  f"client CPU {client_ms:.3f} ms/value (target <= {TARGET_IMPORT_CPU}), "
                  f"server CPU {server * 1000 / values:.3f} ms/value"
                  + ("" if set_count == values else f", only {set_count} values set"))
            missed = (missed or rate < TARGET_IMPORT_RATE or client_ms > TARGET_IMPORT_CPU
                      or set_count != values)
        if imports:
            floor = round_trip_floor(round_trip)
            print("a bare loopback round trip here, by hand-offs between threads on the client/server end: "
                  + ", ".join(f"{way} {wall:.0f} us (client CPU {cpu:.0f} us)" for way, (wall, cpu) in floor.items()))
            print(f"the import's floor at {calls:.1f} calls per value: "
                  + ", ".join(f"{way} {1e6 / (calls * wall):.0f} values/s, client CPU {calls * cpu / 1000:.3f} ms/value"
                              for way, (wall, cpu) in floor.items()))
        print("targets missed" if missed else "targets met")
        return 1 if missed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
