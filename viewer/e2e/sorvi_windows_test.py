"""Log windows that read beside one another, from outside: several windows
each wait for a slow ODBC query, and closing any of them, the oldest first,
ends within the bound whatever the others are doing; the program answers
all the while, and Exit ends it within the bound too.

  dbus-run-session -- /usr/bin/python3 sorvi_windows_test.py --sorvi <build>/viewer/sorvi

Runs on the PostgreSQL cluster of scripts/test-postgres (its settings in the
file named by ORDO_TEST_PG_ENV); without it it is skipped with a note, and
fails when CI=true.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvi_driver import Sorvi, UserFolders, run_on_display, wait_for  # noqa: E402
from sorvi_exit_test import (END_BOUND, SLOW_SESSION, TAG, check, drop_schema, end_and_time,  # noqa: E402
                             log_windows, postgres_settings, psql, seed, sessions_db, slow_table)

WINDOWS = 4
# The program's longest answer on the accessibility bus while windows read.
ANSWER_BOUND = 1.0
# The order the windows are closed in, by their place in the Window menu when
# it is asked: the oldest, one between, the newest, the last.
CLOSE_ORDER = (0, 1, 1, 0)
FIXED_WINDOW_ITEMS = 4  # Cascade, Tile, Close Window, Close All Windows


def active_queries(pg):
    return int(psql(pg, "SELECT count(*) FROM pg_stat_activity WHERE application_name = '%s'"
                        " AND state = 'active' AND query ILIKE '%%rzevnt%%';" % TAG).strip())


def window_items(sorvi):
    """The Window menu's items of the log windows, oldest first, the menu rebuilt."""
    title = sorvi.find("menu item", "Window", sorvi.menu_bar(), showing=False)
    sorvi.click(title)
    return sorvi.find_all("menu item", title)[FIXED_WINDOW_ITEMS:]


def close_window_at(sorvi, workspace, place, close_item):
    """Activates the log window at that place of the Window menu and closes
    it; the seconds from the close to its frame gone."""
    before = len(log_windows(workspace))
    items = window_items(sorvi)
    check(len(items) == before, "the Window menu lists %d of %d log windows" % (len(items), before))
    sorvi.click_async(items[place])
    sorvi.key("Escape")  # the menu opened to rebuild it
    time.sleep(0.3)
    asked = time.monotonic()
    sorvi.click_async(close_item)
    wait_for(lambda: len(log_windows(workspace)) < before, "the log window to close", END_BOUND + 90)
    return time.monotonic() - asked


def cases(program, pg):
    folders = UserFolders()
    try:
        seed(program, folders)
        odbc_env = slow_table(pg, folders)
        with sessions_db(folders) as db:  # no window opens with the program
            db.execute("UPDATE tel_sessions SET is_default = 0")
        sorvi = Sorvi(program, folders, extra_env=odbc_env)
        try:
            sorvi.find("frame", "Sorvi")
            workspace = sorvi.find("layered pane", "workspace")
            for number in range(1, WINDOWS + 1):
                sorvi.click_async(sorvi.menu_item("Source", SLOW_SESSION))
                wait_for(lambda: active_queries(pg) >= number, "the query of log window %d" % number, 60)
            close_item = sorvi.command("Window", "Close Window")
            for place in CLOSE_ORDER:
                reading = len(log_windows(workspace))
                took = close_window_at(sorvi, workspace, place, close_item)
                print("with %d log windows reading, the one at place %d closed %.2f s after it was asked"
                      % (reading, place, took))
                check(took <= END_BOUND, "the log window at place %d of %d took %.2f s to close"
                      % (place, reading, took))
                took = sorvi.answer_time(ANSWER_BOUND + 10)
                check(took <= ANSWER_BOUND, "the program took %.2f s to answer" % took)
            for number in range(1, 3):
                sorvi.click_async(sorvi.menu_item("Source", SLOW_SESSION))
                wait_for(lambda: len(log_windows(workspace)) >= number, "log window %d" % number)
            took = end_and_time(sorvi, "Exit", None, lambda: None)
            print("Exit with two log windows reading ended the program %.2f s after it was asked" % took)
            check(took <= END_BOUND, "sorvi took %.2f s to end" % took)
        finally:
            sorvi.close()
    finally:
        drop_schema(pg, TAG)
        folders.remove()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sorvi", required=True)
    args = parser.parse_args()

    def run():
        pg, missing = postgres_settings()
        if pg is None:
            check(os.environ.get("CI") != "true", missing)
            print("skipped: " + missing)
            return
        cases(args.sorvi, pg)
    return run_on_display(run)


if __name__ == "__main__":
    sys.exit(main())
