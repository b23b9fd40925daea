#!/usr/bin/env python3
"""Measures ordoparam's export and import against the sqlite3 shell.

Builds a parameter database of N parameters with a value in each of 3 sets,
then, in this one run, times
  - ordoparam export to a file   against  the sqlite3 shell writing the same join as CSV,
  - ordoparam import of that CSV  against  the sqlite3 shell running the same updates
                                           in one transaction,
and reports the peak memory of the export. Each timing is the best of --repeat runs.

Usage: bench/ordoparam_bench.py [-n N] [--binary build/tools/ordoparam/ordoparam]
"""

import argparse
import os
import shutil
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

JOIN = ("SELECT param_set_name, param_display_name, param_code_name, param_value "
        "FROM param_value v JOIN parameter p USING (param_id) JOIN param_value_set s USING (param_set_id);")

UPDATES = ("SELECT printf('UPDATE param_value SET param_value=%Q WHERE value_id=(SELECT value_id FROM param_value v, "
           "parameter p, param_value_set vs WHERE v.param_set_id=vs.param_set_id AND v.param_id=p.param_id "
           "AND param_code_name=%Q AND param_set_name=%Q);', param_value, param_code_name, param_set_name) "
           "FROM param_value v JOIN parameter p USING (param_id) JOIN param_value_set s USING (param_set_id);")


def run(command, stdin=None, stdout=None):
    """Runs command; returns (seconds, peak resident MB). Fails on a non-zero exit."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdin=stdin, stdout=stdout)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"{command[0]} failed with exit code {process.returncode}")
    return seconds, usage.ru_maxrss / 1024.0


def best(repeat, prepare, command, stdin_path=None, stdout_path=None):
    """Best time and the largest peak memory of repeat runs."""
    times, peaks = [], []
    for _ in range(repeat):
        prepare()
        stdin = open(stdin_path, "rb") if stdin_path else None
        stdout = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
        try:
            seconds, peak = run(command, stdin, stdout)
        finally:
            for f in (stdin, stdout):
                if f not in (None, subprocess.DEVNULL):
                    f.close()
        times.append(seconds)
        peaks.append(peak)
    return min(times), max(peaks)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-n", type=int, default=10000, help="parameters (default 10000)")
    parser.add_argument("--binary", default="build/tools/ordoparam/ordoparam")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    if not os.access(args.binary, os.X_OK):
        sys.exit(f"{args.binary} not found: build first (make build)")
    if shutil.which("sqlite3") is None:
        sys.exit("the sqlite3 shell is missing (apt-get install sqlite3)")

    work = tempfile.mkdtemp(prefix="ordoparam-bench-")
    try:
        master = os.path.join(work, "master.db")
        db = os.path.join(work, "params.db")
        subprocess.run(["sqlite3", master], input=(SCHEMA + DATA.format(n=args.n)).encode(), check=True)
        fresh = lambda: shutil.copyfile(master, db)  # noqa: E731
        nothing = lambda: None  # noqa: E731

        exported = os.path.join(work, "export.csv")
        shell_csv = os.path.join(work, "shell.csv")
        export_time, export_peak = best(args.repeat, fresh, [args.binary, "--db-type", "sqlite", "--db", db,
                                                             "--mode", "export", "--file", exported])
        shell_export, _ = best(args.repeat, nothing, ["sqlite3", "-csv", master, JOIN], stdout_path=shell_csv)
        # Loading the model alone: a listing of a set that does not exist.
        load_time, _ = best(args.repeat, nothing, [args.binary, "--db-type", "sqlite", "--db", master,
                                                   "--mode", "list", "--set", "NoSuchSet"])

        updates = os.path.join(work, "updates.sql")
        with open(updates, "wb") as out:
            out.write(b"BEGIN;\n")
            out.write(subprocess.run(["sqlite3", master, UPDATES], capture_output=True, check=True).stdout)
            out.write(b"COMMIT;\n")
        import_time, import_peak = best(args.repeat, fresh, [args.binary, "--db-type", "sqlite", "--db", db,
                                                             "--mode", "import", "--file", exported])
        shell_import, _ = best(args.repeat, fresh, ["sqlite3", db], stdin_path=updates)

        records = sum(1 for _ in open(exported, "rb"))
        export_ratio = export_time / shell_export
        import_ratio = import_time / shell_import
        print(f"{args.n} parameters x 3 sets = {records} records, best of {args.repeat}")
        print(f"export: ordoparam {export_time:.3f} s, sqlite3 shell {shell_export:.3f} s, "
              f"ratio {export_ratio:.2f} (target <= 2)")
        print(f"import: ordoparam {import_time:.3f} s, sqlite3 shell {shell_import:.3f} s, "
              f"ratio {import_ratio:.2f} (target <= 5)")
        print(f"of which loading the model (the same in both): {load_time:.3f} s")
        print(f"peak memory: export {export_peak:.1f} MB (target < 100), import {import_peak:.1f} MB")
        missed = export_ratio > 2 or import_ratio > 5 or export_peak >= 100
        print("targets missed" if missed else "targets met")
        return 1 if missed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
