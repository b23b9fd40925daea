#!/usr/bin/env python3
"""Measures the built sorvi on a session whose ODBC source holds a very large
event table on PostgreSQL, from outside, as a user gets it.

Fills the security server's event table RZEVNT, in a schema of this bench on
the PostgreSQL cluster of scripts/test-postgres (started when it is not
running), with N rows (default 1,000,000) shaped like real events: a few
event types, hosts and descriptions, timestamps rising a second a row. A data
source for it goes into an odbc.ini of the bench's own (ODBCSYSINI/ODBCINI),
and a session of that one source into the user's session database, as an
older session file has it: odbc://DSN?user=..&pass=.. with the password in
clear, which the program reads as it is. Each run opens the session from the
Source menu in a fresh process; pings, pauses and memory are taken as
big_log_bench.py takes them (every 50 ms over the accessibility bus). The
table counts as listed at the first answer whose row count is N.

Printed per run and as median (min-max) over --runs: the time until listed,
the longest pause, every pause over 0.5 s (when, and between which states of
the list), the peak RSS, the peak growth per row, and the RSS a second after
the log window was closed.

Needs: what big_log_bench.py needs, and psql, the PostgreSQL server (for
scripts/test-postgres) and the PostgreSQL ODBC driver (odbc-postgresql).
A missing one is named and the bench skips (exit code 77).

Usage: bench/odbc_log_bench.py [-n N] [--runs 3] [--binary build/viewer/sorvi]
Targets: no pause over 0.5 s.
"""

import argparse
import glob
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import big_log_bench as big  # noqa: E402

SESSION = "Event table"
DSN = "sorvi_bench"
SCHEMA = "odbc_bench_%d" % os.getpid()
TEST_POSTGRES = os.path.join(os.path.dirname(HERE), "scripts", "test-postgres")

# Codes of several categories; blanks inside a code are dropped when it is read.
FILL = """
CREATE SCHEMA {schema};
SET search_path TO {schema};
CREATE TABLE RZEVNT (ID integer, Created timestamp, EventType varchar(20), SerialNo integer,
                     Host varchar(100), Description varchar(1000));
INSERT INTO RZEVNT
SELECT i, timestamp '2024-01-01 00:00:00' + i * interval '1 second',
       (ARRAY['HSES     +', 'HESCGUEST+', '*SECGWPW!', 'HCONCALLB', 'GSESRM+', 'HCON+'])[1 + i % 6],
       1000 + i % 50, 'gw' || (i % 40) || '.example', 'GUEST' || (i % 997)
FROM generate_series(1, {rows}) AS i;
ANALYZE RZEVNT;
"""


def odbc_driver():
    found = glob.glob("/usr/lib/*/odbc/psqlodbca.so")
    return found[0] if found else None


def missing_tools():
    missing = big.missing_tools()
    if shutil.which("psql") is None:
        missing.append("psql")
    if odbc_driver() is None:
        missing.append("the PostgreSQL ODBC driver (odbc-postgresql)")
    return missing


def cluster():
    """The settings of the test cluster (ORDO_PG_*), started when it is not running; None when it cannot be."""
    started = subprocess.run([TEST_POSTGRES, "start"], capture_output=True, text=True)
    if started.returncode != 0:
        print(started.stderr.strip())
        return None
    path = started.stdout.strip().rpartition("ORDO_TEST_PG_ENV=")[2]
    with open(path) as env:
        return dict(line.strip().split("=", 1) for line in env if "=" in line)


def psql(pg, sql):
    subprocess.run(["psql", "-q", "-X", "-v", "ON_ERROR_STOP=1", "-h", pg["ORDO_PG_HOST"], "-p", pg["ORDO_PG_PORT"],
                    "-U", pg["ORDO_PG_USER"], "-d", pg["ORDO_PG_DATABASE"]],
                   input=sql, text=True, check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, PGPASSWORD=pg["ORDO_PG_PASSWORD"], PGOPTIONS="-c client_min_messages=warning"))


def data_source(folder, pg):
    """odbc.ini and odbcinst.ini of the bench, in folder; the program finds them through its environment."""
    with open(os.path.join(folder, "odbcinst.ini"), "w") as ini:
        ini.write("[PostgreSQL]\nDriver=%s\n" % odbc_driver())
    with open(os.path.join(folder, "odbc.ini"), "w") as ini:
        ini.write("[%s]\nDriver=PostgreSQL\nServername=%s\nPort=%s\nDatabase=%s\nConnSettings=SET search_path TO %s\n"
                  % (DSN, pg["ORDO_PG_HOST"], pg["ORDO_PG_PORT"], pg["ORDO_PG_DATABASE"], SCHEMA))
    os.environ["ODBCSYSINI"] = folder
    os.environ["ODBCINI"] = os.path.join(folder, "odbc.ini")


def store_session(driver, program, folders, pg):
    """A first start seeds the user folder; the session then goes straight into its session database."""
    sorvi = driver.Sorvi(program, folders)
    try:
        sorvi.find("frame", "Sorvi")
        sorvi.click_async(sorvi.menu_item("Source", "Exit"))
        sorvi.wait_exit()
    finally:
        sorvi.close()
    quote = lambda text: urllib.parse.quote(text, safe="")  # noqa: E731
    uri = "odbc://%s?user=%s&pass=%s" % (DSN, quote(pg["ORDO_PG_USER"]), quote(pg["ORDO_PG_PASSWORD"]))
    with sqlite3.connect(os.path.join(folders.data, "sessionsdb.db")) as db:
        made = db.execute("INSERT INTO tel_sessions (session_name, is_default) VALUES (?, 0)", (SESSION,))
        db.execute("INSERT INTO tavo_odbc_source (session_id, source) VALUES (?, ?)", (made.lastrowid, uri))


def run_all(args, pg, rows):
    def prepare(driver, program, folders):
        data_source(folders.root, pg)
        store_session(driver, program, folders, pg)
    results = big.measure_runs(args, prepare, rows, SESSION, "row")
    if results is None:
        return 1
    if statistics.median([r["longest"] for r in results]) > big.LONG_PAUSE:
        print("targets missed: no pause over {} s".format(big.LONG_PAUSE))
        return 1
    print("targets met")
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("-n", type=int, default=1000000, help="rows of the event table")
    ap.add_argument("--runs", type=int, default=3, help="fresh processes (default 3)")
    ap.add_argument("--binary", default="build/viewer/sorvi")
    ap.add_argument("--limit", type=int, default=600, help="seconds a run may take before it fails")
    ap.add_argument("--trace", help="write every ping and RSS sample of each run to FILE.<run>")
    args = ap.parse_args()
    if not os.environ.get(big.INNER) and shutil.which("dbus-run-session") and os.access(big.SYSTEM_PYTHON, os.X_OK):
        # The same private session bus and Python as big_log_bench.py.
        return subprocess.call(["dbus-run-session", "--", big.SYSTEM_PYTHON, os.path.abspath(__file__)] + sys.argv[1:],
                               env=dict(os.environ, **{big.INNER: "1"}))
    missing = missing_tools()
    if missing:
        print("skipped, missing: " + ", ".join(missing))
        return big.SKIP
    if not os.access(args.binary, os.X_OK):
        sys.exit(args.binary + " not found: build it first (cmake --build build --target sorvi)")
    pg = cluster()
    if pg is None:
        print("skipped, missing: the PostgreSQL test cluster (scripts/test-postgres start failed)")
        return big.SKIP
    print("uptime: " + subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip())
    try:
        psql(pg, FILL.format(schema=SCHEMA, rows=args.n))
        print("table: RZEVNT of {} rows on PostgreSQL {}:{}; each run a fresh process".format(
            args.n, pg["ORDO_PG_HOST"], pg["ORDO_PG_PORT"]))
        sys.stdout.flush()
        return run_all(args, pg, args.n)
    finally:
        psql(pg, "DROP SCHEMA IF EXISTS {} CASCADE;".format(SCHEMA))


if __name__ == "__main__":
    sys.exit(main())
