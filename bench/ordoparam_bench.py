#!/usr/bin/env python3
"""Measures ordoparam's export and import against the sqlite3 shell.

Builds a parameter database of N parameters (default 100,000) with a value in
each of 3 sets, its values inserted in name order, and the same database with
the values inserted in reverse and in random order (so that a set's values
come out of the listing order); and the same three of a database shaped as
users' are: code names param000000 on, every other parameter an integer,
the others texts of 30 characters ("numbers and texts"). Then it times
  - ordoparam export to a file   against  the sqlite3 shell writing the same join as CSV,
                                           for each of the six databases,
  - ordoparam import of that CSV  against  the sqlite3 shell running the same updates
                                           in one transaction,
and the peak memory of each. Every figure is one fresh process, run --runs
times (default 5): the median and the range are printed, with TZ unset and
with TZ=Europe/Berlin. The two exports of a database run in turn, one of each
per round, so that a machine that is slower for a while slows both.

With --old BINARY, another build of ordoparam is compared with --binary, the
two run in turn: the export of the six databases. Then an import with
--create-sets of 2,000 to 64,000 new sets, one value each, into a database of
100 parameters: the time per set must not grow with the count (with --old,
the old build runs the counts up to --old-sets-max only).

Usage: bench/ordoparam_bench.py [-n N] [--runs 5] [--binary build/tools/ordoparam/ordoparam] [--old BINARY]
Targets: the export of each database within 1.5 times the shell, peak under 50 MB; import within 5 times;
the export of each database in random order not slower than --old's; the time per new set at 64,000 sets
within twice that at 2,000.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SCHEMA = """
CREATE TABLE param_group (group_id INTEGER NOT NULL PRIMARY KEY, group_code_name VARCHAR2(32) NOT NULL UNIQUE,
    group_display_name VARCHAR2(128), group_description VARCHAR2(4000));
CREATE TABLE parameter (param_id INTEGER NOT NULL PRIMARY KEY, param_code_name VARCHAR2(128) NOT NULL UNIQUE,
    param_display_name VARCHAR2(128), description VARCHAR2(2048), allow_multiple_enum_values INTEGER,
    is_advanced INTEGER, is_array INTEGER, is_read_only INTEGER, is_write_only INTEGER, is_hidden INTEGER,
    is_password INTEGER, is_path INTEGER, is_encrypted INTEGER, is_multiline INTEGER, param_type_id INTEGER,
    group_id INTEGER REFERENCES param_group (group_id));
CREATE TABLE param_enum (param_id INTEGER REFERENCES parameter (param_id), enum_name VARCHAR2(64),
    enum_value VARCHAR2(4000));
CREATE TABLE param_range (param_id INTEGER REFERENCES parameter (param_id), min_value VARCHAR2(4000),
    max_value VARCHAR2(4000));
CREATE TABLE param_value_set (param_set_id INTEGER NOT NULL PRIMARY KEY,
    param_set_name VARCHAR2(128) NOT NULL UNIQUE);
CREATE TABLE param_value (value_id INTEGER NOT NULL PRIMARY KEY,
    param_id INTEGER NOT NULL REFERENCES parameter (param_id), param_set_id INTEGER NOT NULL,
    param_value VARCHAR2(4000), value_index VARCHAR2(512), UNIQUE (param_id, param_set_id));
"""

# Every third parameter is an integer with a range; the others are strings.
DATA = """
BEGIN;
INSERT INTO param_group VALUES (1, 'bench', 'Bench', '');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {n})
INSERT INTO parameter SELECT i, printf('Param%06d', i), printf('Parameter %d', i), '',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, CASE WHEN i % 3 = 0 THEN 0 ELSE 1 END, 1 FROM n;
INSERT INTO param_range SELECT param_id, '0', '1000000' FROM parameter WHERE param_type_id = 0;
INSERT INTO param_value_set VALUES (1, 'GLOBAL'), (2, 'SiteA'), (3, 'SiteB');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT param_id, param_set_id,
           CASE WHEN param_type_id = 0 THEN CAST(param_id * param_set_id AS TEXT)
                ELSE printf('value %d of set %d, it''s a text', param_id, param_set_id) END, ''
    FROM parameter, param_value_set;
COMMIT;
"""

# A database shaped as users' are: code names param000000 on, every other
# parameter an integer without a range, the others texts of 30 characters.
MIXED_DATA = """
BEGIN;
INSERT INTO param_group VALUES (1, 'bench', 'Bench', '');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {n} - 1)
INSERT INTO parameter SELECT i + 1, printf('param%06d', i), printf('Parameter %d', i), '',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, CASE WHEN i % 2 = 0 THEN 0 ELSE 1 END, 1 FROM n;
INSERT INTO param_value_set VALUES (1, 'GLOBAL'), (2, 'SiteA'), (3, 'SiteB');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT param_id, param_set_id,
           CASE WHEN param_type_id = 0 THEN CAST(param_id * param_set_id AS TEXT)
                ELSE printf('value %06d of set %d, a text.', param_id, param_set_id) END, ''
    FROM parameter, param_value_set;
COMMIT;
"""


def orders(data):
    """The script, and the same values inserted in reverse and in random
    order: they come out of the listing order."""
    reversed_data = data.replace("FROM parameter, param_value_set;",
                                 "FROM parameter, param_value_set ORDER BY param_id DESC;")
    shuffled_data = data.replace("FROM parameter, param_value_set;",
                                 "FROM parameter, param_value_set ORDER BY random();")
    assert shuffled_data != data, "the values' insert no longer reads as the shuffle expects"
    return [("name order", data), ("reverse order", reversed_data), ("random order", shuffled_data)]


# The databases exported, by their shape and the order their values were inserted in, and their scripts.
ORDERS = ([(order, f"{db}.db", data) for (order, data), db in zip(orders(DATA), ["master", "reversed", "shuffled"])] +
          [(f"{order}, numbers and texts", f"mixed-{db}.db", data)
           for (order, data), db in zip(orders(MIXED_DATA), ["master", "reversed", "shuffled"])])

NEW_SET_COUNTS = [2000, 8000, 16000, 64000]
NEW_SETS_BASE = 100  # parameters of the database the new sets go into

JOIN = ("SELECT param_set_name, param_display_name, param_code_name, param_value "
        "FROM param_value v JOIN parameter p USING (param_id) JOIN param_value_set s USING (param_set_id);")

UPDATES = ("SELECT printf('UPDATE param_value SET param_value=%Q WHERE value_id=(SELECT value_id FROM param_value v, "
           "parameter p, param_value_set vs WHERE v.param_set_id=vs.param_set_id AND v.param_id=p.param_id "
           "AND param_code_name=%Q AND param_set_name=%Q);', param_value, param_code_name, param_set_name) "
           "FROM param_value v JOIN parameter p USING (param_id) JOIN param_value_set s USING (param_set_id);")


ZONES = [("TZ unset", None), ("TZ=Europe/Berlin", "Europe/Berlin")]


def run(command, env, stdin=None, stdout=None):
    """Runs command; returns (seconds, peak resident MB). Fails on a non-zero exit.
    GNU time reports the peak: a child of this process would count the
    memory of the Python process it was forked from."""
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        process = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name] + command, stdin=stdin,
                                 stdout=stdout, env=env)
        seconds = time.perf_counter() - start
        if process.returncode != 0:
            sys.exit(f"{command[0]} failed with exit code {process.returncode}")
        return seconds, int(peak.read().split()[-1]) / 1024.0


def once(env, prepare, command, stdin_path=None, stdout_path=None):
    """Seconds and peak MB of one fresh process, on a disk that has written
    back what the runs before and prepare() wrote."""
    prepare()
    os.sync()
    stdin = open(stdin_path, "rb") if stdin_path else None
    stdout = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    try:
        return run(command, env, stdin, stdout)
    finally:
        for f in (stdin, stdout):
            if f not in (None, subprocess.DEVNULL):
                f.close()


def runs(count, env, prepare, command, stdin_path=None, stdout_path=None):
    """Seconds and peak MB of count fresh processes."""
    return alternately(count, [lambda: once(env, prepare, command, stdin_path, stdout_path)])[0]


def alternately(count, figures):
    """Runs each of figures (a call giving seconds and peak MB) in turn, count
    rounds, so that all of them see the same machine state; the seconds and
    peaks of each."""
    results = [([], []) for _ in figures]
    for _ in range(count):
        for figure, (times, peaks) in zip(figures, results):
            seconds, peak = figure()
            times.append(seconds)
            peaks.append(peak)
    return results


def spread(values, unit="s", digits=3):
    """Median and range of values."""
    unit = f" {unit}" if unit else ""
    return f"{statistics.median(values):.{digits}f}{unit} ({min(values):.{digits}f}-{max(values):.{digits}f})"


def ratios(news, olds):
    """Median and range of the per-round ratios new / old."""
    return spread([n / o for n, o in zip(news, olds)], "", 2)


def compare_exports(args, work, env):
    """Exports of the database in both orders by --binary and --old, in turn;
    returns the targets missed."""
    missed = []
    for name, db, _ in ORDERS:
        path = os.path.join(work, db)
        exported = os.path.join(work, "compare.csv")
        command = lambda binary: [binary, "--db-type", "sqlite", "--db", path, "--mode", "export",  # noqa: E731
                                  "--file", exported]
        (new, new_peaks), (old, old_peaks) = alternately(args.runs, [
            lambda: once(env, lambda: None, command(args.binary)),
            lambda: once(env, lambda: None, command(args.old)),
        ])
        print(f"  export of the database in {name}: new {spread(new)}, old {spread(old)}, "
              f"new/old per round {ratios(new, old)}; peak new {spread(new_peaks, 'MB', 1)}, "
              f"old {spread(old_peaks, 'MB', 1)}")
        if db.endswith("shuffled.db") and statistics.median(new) > statistics.median(old):
            missed.append(f"export of the database in {name} not slower than --old")
    return missed


def measure_new_sets(args, work, env):
    """Imports with --create-sets of ever more new sets into a database of
    NEW_SETS_BASE parameters; returns the targets missed."""
    master = os.path.join(work, "sets-master.db")
    subprocess.run(["sqlite3", master], input=(SCHEMA + DATA.format(n=NEW_SETS_BASE)).encode(), check=True)
    db = os.path.join(work, "sets.db")
    fresh = lambda: shutil.copyfile(master, db)  # noqa: E731
    per_set = {}
    for count in NEW_SET_COUNTS:
        csv = os.path.join(work, f"sets{count}.csv")
        with open(csv, "w") as out:
            for i in range(count):
                out.write(f"New{i:06d},'Parameter 1',Param000001,'value {i}'\n")
        command = lambda binary: [binary, "--db-type", "sqlite", "--db", db, "--mode", "import",  # noqa: E731
                                  "--create-sets", "--file", csv]
        figures = [lambda: once(env, fresh, command(args.binary))]
        if args.old and count <= args.old_sets_max:
            figures.append(lambda: once(env, fresh, command(args.old)))
        results = alternately(args.runs, figures)
        new = results[0][0]
        per_set[count] = statistics.median(new) / count
        line = f"  import of {count} new sets: new {spread(new)}, {per_set[count] * 1e6:.0f} us per set"
        if len(results) > 1:
            old = results[1][0]
            line += f"; old {spread(old)}, {statistics.median(old) / count * 1e6:.0f} us per set"
        print(line)
    growth = per_set[NEW_SET_COUNTS[-1]] / per_set[NEW_SET_COUNTS[0]]
    print(f"  time per set at {NEW_SET_COUNTS[-1]} sets / at {NEW_SET_COUNTS[0]}: {growth:.2f} (target <= 2)")
    return ["time per new set within twice"] if growth > 2 else []


def measure_export(args, work, env, order, db):
    """The export of one database against the shell's, in turn; returns the
    targets missed."""
    path = os.path.join(work, db)
    exported = os.path.join(work, "export.csv")
    (export, export_peaks), (shell_export, shell_peaks) = alternately(args.runs, [
        lambda: once(env, lambda: None, [args.binary, "--db-type", "sqlite", "--db", path, "--mode", "export",
                                         "--file", exported]),
        lambda: once(env, lambda: None, ["sqlite3", "-csv", path, JOIN], stdout_path=os.path.join(work, "shell.csv")),
    ])
    ratio = statistics.median(export) / statistics.median(shell_export)
    print(f"  export, values in {order}: ordoparam {spread(export)}, sqlite3 shell {spread(shell_export)}, "
          f"ratio {ratio:.2f} (target <= 1.5), per round {ratios(export, shell_export)}; "
          f"peak {spread(export_peaks, 'MB', 1)} (target < 50), shell {spread(shell_peaks, 'MB', 1)}")
    missed = []
    if ratio > 1.5:
        missed.append(f"export of values in {order} within 1.5 x the shell")
    if max(export_peaks) >= 50:
        missed.append(f"export peak of values in {order} under 50 MB")
    return missed


def measure(args, work, env):
    """Prints the figures in one environment; returns the targets missed."""
    master = os.path.join(work, "master.db")
    db = os.path.join(work, "params.db")
    fresh = lambda: shutil.copyfile(master, db)  # noqa: E731
    nothing = lambda: None  # noqa: E731
    tool = [args.binary, "--db-type", "sqlite"]
    missed = []
    for order, order_db, _ in ORDERS:
        missed += measure_export(args, work, env, order, order_db)
    exported = os.path.join(work, "export.csv")
    subprocess.run(tool + ["--db", master, "--mode", "export", "--file", exported], env=env, check=True)
    # Loading the model alone: a listing of a set that does not exist.
    load, _ = runs(args.runs, env, nothing, tool + ["--db", master, "--mode", "list", "--set", "NoSuchSet"])
    imported, import_peaks = runs(args.runs, env, fresh, tool + ["--db", db, "--mode", "import", "--file", exported])
    shell_import, _ = runs(args.runs, env, fresh, ["sqlite3", db], stdin_path=os.path.join(work, "updates.sql"))

    import_ratio = statistics.median(imported) / statistics.median(shell_import)
    print(f"  import: ordoparam {spread(imported)}, sqlite3 shell {spread(shell_import)}, "
          f"ratio {import_ratio:.2f} (target <= 5); peak {spread(import_peaks, 'MB', 1)}")
    print(f"  of which loading the model (the same in both): {spread(load)}")
    if args.old:
        missed += compare_exports(args, work, env)
    if import_ratio > 5:
        missed.append("import within 5 x the shell")
    return missed


def env_without_tz():
    env = dict(os.environ)
    env.pop("TZ", None)
    return env


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", type=int, default=100000, help="parameters (default 100000)")
    parser.add_argument("--binary", default="build/tools/ordoparam/ordoparam")
    parser.add_argument("--runs", type=int, default=5, help="fresh processes per figure (default 5)")
    parser.add_argument("--old", help="another build of ordoparam to compare with, in turn")
    parser.add_argument("--old-sets-max", type=int, default=16000,
                        help="the most new sets --old imports (default 16000: the time may grow with the square)")
    args = parser.parse_args()
    for binary in (args.binary, args.old):
        if binary and not os.access(binary, os.X_OK):
            sys.exit(f"{binary} not found: build first (make build)")
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("GNU time is missing (apt-get install time)")
    if shutil.which("sqlite3") is None:
        sys.exit("the sqlite3 shell is missing (apt-get install sqlite3)")

    work = tempfile.mkdtemp(prefix="ordoparam-bench-")
    try:
        master = os.path.join(work, "master.db")
        for _, db, data in ORDERS:
            subprocess.run(["sqlite3", os.path.join(work, db)], input=(SCHEMA + data.format(n=args.n)).encode(),
                           check=True)
        with open(os.path.join(work, "updates.sql"), "wb") as out:
            out.write(b"BEGIN;\n")
            out.flush()
            subprocess.run(["sqlite3", master, UPDATES], stdout=out, check=True)
            out.write(b"COMMIT;\n")
        print(f"{args.n} parameters x 3 sets = {3 * args.n} records; each figure: median (min-max) "
              f"of {args.runs} fresh processes")
        missed = []
        for name, zone in ZONES:
            env = env_without_tz()
            if zone:
                env["TZ"] = zone
            print(" " + name)
            missed += [f"{name}: {m}" for m in measure(args, work, env)]
        print(" new sets, TZ unset")
        missed += measure_new_sets(args, work, env_without_tz())
        print("targets missed: " + "; ".join(missed) if missed else "targets met")
        return 1 if missed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
