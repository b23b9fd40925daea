"""Exit and closing the main window while a log window reads: the program
ends within about a second, whether the read is the default session's at the
start or one opened from the Source menu, of a large log file or of an ODBC
query that the database answers slowly, also when the server takes no cancel
(its postmaster stopped): closing the log window then closes it at once too. While the default session reads, its
window stands at its size inside the workspace, its commands disabled.

  dbus-run-session -- /usr/bin/python3 sorvi_exit_test.py --sorvi <build>/viewer/sorvi \
      --slow-io <build>/viewer/libsorvi_slow_io.so

The log file is read slowly (the library given is preloaded into the program):
its read lasts minutes, longer than the test needs, however fast the machine.

The ODBC case runs on the PostgreSQL cluster of scripts/test-postgres (its
settings in the file named by ORDO_TEST_PG_ENV); without one it is skipped
with a note, and fails when CI=true.
"""

import argparse
import datetime
import glob
import os
import signal
import sqlite3
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvi_driver import (Failure, Sorvi, UserFolders, close_window, run_on_display, slow_io_env,  # noqa: E402
                          wait_for)

# A user expects about a second; the margin is for a machine busy with other work.
END_BOUND = 2.0
BIG_SESSION = "Big log"
SLOW_SESSION = "Slow table"
DSN = "sorvi_exit"
TAG = "sorvi_exit_%d" % os.getpid()  # schema and application name of the ODBC case
QUERY_SLEEP = 60  # seconds the slow view takes to answer
LINES = 8000000  # of the large log: about 360 MB
READ_PACE = 3 << 20  # bytes a second: the read lasts about two minutes, with input taken every 0.1 s

CODES = ("HCON+", "HSES     +,GUEST%d", "HCONCALLB", "GSESRM+,%d", "*SECGWPW!")


def check(condition, text):
    if not condition:
        raise Failure(text)


def write_log(path, lines):
    """A Tavo log of that many lines, a day per block of 4096 lines, times rising through each day."""
    per_block = 4096
    body = []
    for i in range(per_block):
        code = CODES[i % len(CODES)]
        seconds = i * 21
        body.append("{day},%02d:%02d:%02d,HOST%03d.site,%d,0,1,%s\n"
                    % (seconds // 3600, seconds // 60 % 60, seconds % 60, i % 200, i % 10,
                       code % i if "%" in code else code))
    block = "".join(body)
    first = datetime.date(2001, 1, 1)
    with open(path, "w") as log:
        for number in range(lines // per_block):
            log.write(block.replace("{day}", (first + datetime.timedelta(days=number)).strftime("%Y%m%d")))
        log.write(block[:block.index("\n") + 1].replace("{day}", first.strftime("%Y%m%d")) * (lines % per_block))


def seed(program, folders):
    """A first start fills the user folder; it is then ended normally."""
    sorvi = Sorvi(program, folders)
    try:
        sorvi.find("frame", "Sorvi")
        sorvi.click_async(sorvi.menu_item("Source", "Exit"))
        check(sorvi.wait_exit() == 0, "exit code %s after the first start" % sorvi.process.returncode)
    finally:
        sorvi.close()


def sessions_db(folders):
    return sqlite3.connect(os.path.join(folders.data, "sessionsdb.db"))


def add_session(folders, name, table, source):
    with sessions_db(folders) as db:
        made = db.execute("INSERT INTO tel_sessions (session_name, is_default) VALUES (?, 0)", (name,))
        db.execute("INSERT INTO %s (session_id, source) VALUES (?, ?)" % table, (made.lastrowid, source))


def make_default(folders, name):
    with sessions_db(folders) as db:
        db.execute("UPDATE tel_sessions SET is_default = 0")
        db.execute("UPDATE tel_sessions SET is_default = 1 WHERE session_name = ?", (name,))


def log_windows(workspace):
    frames = [workspace.getChildAtIndex(index) for index in range(workspace.childCount)]
    return [frame for frame in frames if frame is not None and frame.getRoleName() == "frame"]


def reading_window(sorvi):
    """The log window once its caption names the source it reads."""
    workspace = sorvi.find("layered pane", "workspace")

    def probe():
        frames = [frame for frame in log_windows(workspace) if frame.name.startswith("Log Entries ; ")]
        return frames[-1] if frames else None
    return workspace, wait_for(probe, "a log window that reads")


def extents(sorvi, acc):
    box = acc.queryComponent().getExtents(sorvi.pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.x + box.width, box.y + box.height


def context_buttons(sorvi, main):
    """Name and enabled state of each button of the log window's tool bar that the main window shows.
    Read from the main window's own children: a search of the whole program would walk the list."""
    for index in range(main.childCount):
        bar = main.getChildAtIndex(index)
        if (bar is not None and bar.getRoleName() == "tool bar" and bar.name.endswith("_context_toolbar")
                and bar.getState().contains(sorvi.pyatspi.STATE_SHOWING)):
            buttons = [bar.getChildAtIndex(child) for child in range(bar.childCount)]
            return [(button.name, button.getState().contains(sorvi.pyatspi.STATE_ENABLED))
                    for button in buttons if button is not None and button.getRoleName() == "push button"]
    return []


def check_shown_while_reading(sorvi, main, workspace, frame, still_reading):
    """The window stands inside the workspace at a size that shows its caption,
    its tool bar built with the commands disabled."""
    buttons = context_buttons(sorvi, main)
    left, top, right, bottom = extents(sorvi, workspace)
    x, y, x_end, y_end = extents(sorvi, frame)
    still_reading()  # what was seen above was seen during the read
    check(left <= x and top <= y and x_end <= right and y_end <= bottom,
          "the reading window at %r lies outside the workspace %r" % ((x, y, x_end, y_end), (left, top, right, bottom)))
    check(x_end - x > (right - left) // 2 and y_end - y > (bottom - top) // 2,
          "the reading window is %d x %d in a workspace of %d x %d" % (x_end - x, y_end - y, right - left, bottom - top))
    disabled = [(name, False) for name in ("Refresh", "Open Filter", "Create Raport", "Print")]
    check(buttons == disabled, "the log window's tool bar during the read: %r" % buttons)


def check_still_reading(tree, lines):
    rows = tree.queryTable().nRows
    check(rows < lines, "the read was over (%d rows) before the program was asked to end" % rows)


def end_and_time(sorvi, how, exit_item, still_reading):
    """Asks the program to end, while still_reading() holds: by Exit, the item
    given or else the one found now, or by closing the main window; the seconds
    until it ended."""
    if how == "Exit" and not exit_item:
        exit_item = sorvi.command("Source", "Exit")
    still_reading()
    asked = time.monotonic()
    if exit_item:
        sorvi.click_async(exit_item)
    else:
        close_window("Sorvi")
    try:
        code = sorvi.process.wait(END_BOUND + 30)
    except subprocess.TimeoutExpired:
        raise Failure("%s: sorvi still runs %.0f s later" % (how, time.monotonic() - asked))
    took = time.monotonic() - asked
    check(code == 0, "%s: exit code %d" % (how, code))
    return took


def case(program, folders, what, how, lines=None, open_from_menu=None, extra_env=None, still_reading=None):
    """Starts the program, lets the read begin and asks the program to end; the
    window's look during the read is checked where the program is closed, since
    Exit is found in its menu before (the program answers the accessibility bus
    only between slices of its read, so each walk takes seconds)."""
    sorvi = Sorvi(program, folders, extra_env=extra_env)
    try:
        main = sorvi.find("frame", "Sorvi")
        # Exit of a read that starts with the program is found during the read.
        exit_item = sorvi.menu_item("Source", "Exit") if how == "Exit" and open_from_menu else None
        if open_from_menu:
            sorvi.click_async(sorvi.find("menu item", open_from_menu, exit_item.parent, showing=False))
        workspace, frame = reading_window(sorvi)
        if lines:
            # Found while the list is empty: a search in a full list would visit its every cell.
            tree = sorvi.find("tree", "Log entries", frame)
            still_reading = lambda: check_still_reading(tree, lines)  # noqa: E731
            if how != "Exit":
                check_shown_while_reading(sorvi, main, workspace, frame, still_reading)
        took = end_and_time(sorvi, how, exit_item, still_reading)
        print("%s, %s: ended %.2f s after it was asked" % (what, how, took))
        check(took <= END_BOUND, "%s, %s: sorvi took %.2f s to end (bound %.1f s)" % (what, how, took, END_BOUND))
    finally:
        sorvi.close()


def postgres_env_path():
    return os.environ.get("ORDO_TEST_PG_ENV") or "/tmp/ordo-test-pg/env"


def postgres_settings():
    """The test cluster's ORDO_PG_* settings, or None with the reason."""
    path = postgres_env_path()
    try:
        with open(path) as env:
            settings = dict(line.strip().split("=", 1) for line in env if "=" in line)
    except OSError:
        return None, "no PostgreSQL test cluster (no settings in %s; scripts/test-postgres start)" % path
    if not glob.glob("/usr/lib/*/odbc/psqlodbca.so"):
        return None, "the PostgreSQL ODBC driver is not installed"
    return settings, None


def psql(pg, sql):
    """Runs the statements; the rows of the last query, one line each."""
    return subprocess.run(["psql", "-q", "-X", "-At", "-v", "ON_ERROR_STOP=1", "-h", pg["ORDO_PG_HOST"],
                           "-p", pg["ORDO_PG_PORT"], "-U", pg["ORDO_PG_USER"], "-d", pg["ORDO_PG_DATABASE"]],
                          input=sql, text=True, check=True, capture_output=True, timeout=60,
                          env=dict(os.environ, PGPASSWORD=pg["ORDO_PG_PASSWORD"],
                                   PGOPTIONS="-c client_min_messages=warning")).stdout


def check_query_runs(pg):
    active = psql(pg, "SELECT count(*) FROM pg_stat_activity WHERE application_name = '%s' AND state = 'active'"
                      " AND query ILIKE '%%RZEVNT%%';" % TAG)
    check(active.strip() == "1", "the program's query is not running on the server (%s)" % active.strip())


def make_slow_table(pg, tag, sleep):
    """The event table as a view that answers after that many seconds, in the schema tag."""
    psql(pg, """
        CREATE SCHEMA {tag};
        CREATE TABLE {tag}.events (ID integer, Created timestamp, EventType varchar(20), SerialNo integer,
                                   Host varchar(100), Description varchar(1000));
        INSERT INTO {tag}.events VALUES (1, '2016-03-14 09:00:00', 'HCON+', 1, 'dbhost', NULL);
        CREATE VIEW {tag}.RZEVNT AS SELECT e.* FROM {tag}.events e, (SELECT pg_sleep({sleep})) AS slow;
        """.format(tag=tag, sleep=sleep))


def drop_schema(pg, tag):
    """The queries a stopped program left sleeping end first: they hold the view.
    The sessions' application name is the schema's."""
    psql(pg, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '%s';"
             "DROP SCHEMA IF EXISTS %s CASCADE;" % (tag, tag))


def slow_table(pg, folders):
    """The slow event table in a schema of its own; a data source for it in the
    user's own ODBC ini files; its session."""
    make_slow_table(pg, TAG, QUERY_SLEEP)
    with open(os.path.join(folders.root, "odbcinst.ini"), "w") as ini:
        ini.write("[PostgreSQL]\nDriver=%s\n" % glob.glob("/usr/lib/*/odbc/psqlodbca.so")[0])
    with open(os.path.join(folders.root, "odbc.ini"), "w") as ini:
        ini.write("[%s]\nDriver=PostgreSQL\nServername=%s\nPort=%s\nDatabase=%s\n"
                  "ConnSettings=SET search_path TO %s;SET application_name TO '%s'\n"
                  % (DSN, pg["ORDO_PG_HOST"], pg["ORDO_PG_PORT"], pg["ORDO_PG_DATABASE"], TAG, TAG))
    quote = lambda text: urllib.parse.quote(text, safe="")  # noqa: E731
    # The password in clear, as an older sessions file has it: read as it stands.
    add_session(folders, SLOW_SESSION, "tavo_odbc_source",
                "odbc://%s?user=%s&pass=%s" % (DSN, quote(pg["ORDO_PG_USER"]), quote(pg["ORDO_PG_PASSWORD"])))
    return {"ODBCSYSINI": folders.root, "ODBCINI": os.path.join(folders.root, "odbc.ini")}




def postmaster():
    """The test cluster's postmaster, if this user may stop it; else None with the reason."""
    try:
        with open(os.path.join(os.path.dirname(postgres_env_path()), "data", "postmaster.pid")) as pid_file:
            pid = int(pid_file.readline())
        os.kill(pid, 0)
    except (OSError, ValueError) as error:
        return None, "the test cluster's postmaster cannot be stopped here (%s)" % error
    return pid, None


def close_log_window(sorvi, workspace, item=None):
    """Window > Close Window (the item found before, where the program answers
    slowly meanwhile); the seconds until the log window was gone."""
    item = item or sorvi.command("Window", "Close Window")
    asked = time.monotonic()
    sorvi.click_async(item)
    # Answered by the program's GUI thread: it takes input meanwhile.
    wait_for(lambda: not log_windows(workspace), "the log window closed", END_BOUND + 30)
    return time.monotonic() - asked


def unanswered_cancel_cases(program, folders, pg, odbc_env):
    """The postmaster stopped while the query runs: the query goes on in its
    server process, but its cancel, which the postmaster takes, gets no answer."""
    pid, missing = postmaster()
    if pid is None:
        check(os.environ.get("CI") != "true", missing)
        print("case of a server that takes no cancel skipped: " + missing)
        return
    for how in ("closing the log window", "Exit"):
        what = "the default session's ODBC query on a server that takes no cancel"
        sorvi = Sorvi(program, folders, extra_env=odbc_env)
        try:
            sorvi.find("frame", "Sorvi")
            workspace, _ = reading_window(sorvi)
            wait_for(lambda: check_query_runs(pg) is None, "the query on the server")
            close_item = sorvi.command("Window", "Close Window")
            os.kill(pid, signal.SIGSTOP)
            try:
                if how == "closing the log window":
                    took = close_log_window(sorvi, workspace, close_item)
                    print("%s, %s: closed %.2f s after it was asked" % (what, how, took))
                    check(took <= END_BOUND, "%s: the log window took %.2f s to close (bound %.1f s)"
                          % (what, took, END_BOUND))
                took = end_and_time(sorvi, "Exit", None, lambda: None)
                print("%s, %s: ended %.2f s after it was asked" % (what, how if how == "Exit" else "then Exit", took))
                check(took <= END_BOUND, "%s: sorvi took %.2f s to end (bound %.1f s)" % (what, took, END_BOUND))
            finally:
                os.kill(pid, signal.SIGCONT)
        finally:
            sorvi.close()


def odbc_cases(program, folders):
    pg, missing = postgres_settings()
    if pg is None:
        check(os.environ.get("CI") != "true", missing)
        print("ODBC case skipped: " + missing)
        return
    try:
        odbc_env = slow_table(pg, folders)
        make_default(folders, SLOW_SESSION)
        case(program, folders, "the default session's slow ODBC query", "Exit", extra_env=odbc_env,
             still_reading=lambda: check_query_runs(pg))
        unanswered_cancel_cases(program, folders, pg, odbc_env)
    finally:
        drop_schema(pg, TAG)


def slow_read_env(library, log):
    """The environment that makes the program read the log at READ_PACE."""
    return slow_io_env(library, {"SLOW_READ_FILE": log, "SLOW_READ_BYTES_PER_SECOND": str(READ_PACE)})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sorvi", required=True)
    parser.add_argument("--slow-io", required=True, help="the library that slows the read of the large log")
    args = parser.parse_args()

    def cases():
        folders = UserFolders()
        try:
            log = os.path.join(folders.root, "big.log")
            write_log(log, LINES)
            slow = slow_read_env(os.path.abspath(args.slow_io), log)
            seed(args.sorvi, folders)
            add_session(folders, BIG_SESSION, "tavo_file_source", log)
            make_default(folders, BIG_SESSION)
            for how in ("closing the main window", "Exit"):
                case(args.sorvi, folders, "the default session's read", how, LINES, extra_env=slow)
            make_default(folders, "Default")
            case(args.sorvi, folders, "a read opened from the Source menu", "Exit", LINES, BIG_SESSION,
                 extra_env=slow)
            odbc_cases(args.sorvi, folders)
        finally:
            folders.remove()
    return run_on_display(cases)


if __name__ == "__main__":
    sys.exit(main())
