"""A log whose entries fit in memory but whose list does not, under a cgroup
memory limit: the Refresh of a log that grew, and the open of the grown log
in a new program, say that the log does not fit in memory before the system
runs short, and the program lives and ends normally; in either storage.

  dbus-run-session -- /usr/bin/python3 sorvi_list_memory_test.py --sorvi <build>/viewer/sorvi [--lines N]

The limits are set from what the open of the log took (its entries and its
list), measured in the same cgroup before the limit is set, so that the
cases hold whatever the program needs besides: the entries of the grown log
fit with the room that a read leaves to the system, their list does not.
Making the cgroup needs root and a memory controller (v1, or v2 enabled
below the cgroup of this process); without them, or for a sanitizer's build
(--sanitized), the test is skipped (exit code 77).
"""

import argparse
import glob
import os
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvi_driver import Failure, MemoryCgroup, Sorvi, wait_for  # noqa: E402
from sorvi_exit_test import BIG_SESSION, write_log  # noqa: E402
from sorvi_refresh_test import (RESERVE, box_after, listed, open_log, refresh_button,  # noqa: E402
                                run_on_big_session)

MIB = 1 << 20
# The entries' part of what an open takes, at most; the rest is their list.
ENTRIES_SHARE = 0.6
# The room beside a listed log, in what its open took, for a Refresh after it grew by half.
REFRESH_ROOM = 0.42
ANSWER_WAIT = 180.0  # seconds for a read of the grown log to give up


def check(condition, text):
    if not condition:
        raise Failure(text)


def choose_storage(folders, sqlite):
    with sqlite3.connect(os.path.join(folders.data, "sorviconfig.dat")) as db:
        db.execute("UPDATE param_value SET param_value = ? WHERE param_id = "
                   "(SELECT param_id FROM parameter WHERE param_code_name = 'USE_SQLITE_STORAGE')",
                   ("1" if sqlite else "0",))


def evict_storage_cache(folders):
    """The SQLite entry store's pages leave the cgroup: a cache that the limit
    would take back first is no part of what the open holds."""
    for path in glob.glob(os.path.join(folders.root, "tmp", "TELSTORAGE*")):
        fd = os.open(path, os.O_RDONLY)
        try:
            os.fdatasync(fd)
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)


def answered_too_big(sorvi, what):
    """Waits for the box that says the log does not fit in memory and answers
    No (to a question) or OK; the program must live meanwhile."""
    text = box_after(sorvi, what, ANSWER_WAIT)
    check("does not fit in memory" in text, "%s: the program said: %s" % (what, text))
    app = sorvi.application()
    box = next(app.getChildAtIndex(index) for index in range(app.childCount)
               if app.getChildAtIndex(index) is not None and app.getChildAtIndex(index).getRoleName() == "alert")
    buttons = [button for button in sorvi.find_all("push button", box) if button.name in ("No", "OK")]
    check(buttons, "%s: the box has neither No nor OK" % what)
    sorvi.click_async(buttons[0])
    return text


def end_normally(sorvi, what):
    sorvi.click_async(sorvi.menu_item("Source", "Exit"))
    check(sorvi.wait_exit() == 0, "%s: exit code %s after Exit" % (what, sorvi.process.returncode))


def refresh_case(program, folders, log, lines):
    """Lists two thirds of the log, leaves room beside it for the entries of
    the whole log with the reserve but not for their list, lets the log grow
    and refreshes it. Returns what the open of the two thirds took."""
    what = "the Refresh of a log that grew by half"
    write_log(log, lines * 2 // 3)
    cgroup = MemoryCgroup()
    sorvi = None
    try:
        check(cgroup.why is None, cgroup.why or "")
        sorvi = Sorvi(program, folders, cgroup=cgroup)
        tree, before = open_log(sorvi, cgroup)
        listed(sorvi, tree, lines * 2 // 3, "the open")
        evict_storage_cache(folders)
        taken = cgroup.usage() - before
        # Once the rows shown go (the view keeps some of their room), the
        # grown log's entries leave the reserve, their list does not fit.
        room = int(REFRESH_ROOM * taken)
        cgroup.set_limit(cgroup.usage() + room)
        write_log(log, lines)
        sorvi.click_async(refresh_button(sorvi))
        text = answered_too_big(sorvi, what)
        print("%s: %d MiB taken by the open, %d MiB left beside it: %s"
              % (what, taken // MIB, room // MIB, text.replace("\n", " ")))
        end_normally(sorvi, what)
        return taken
    finally:
        if sorvi is not None:
            sorvi.close()
        cgroup.remove()


def open_case(program, folders, taken):
    """Opens the grown log with as much room as its entries take with the
    reserve and half of what their list would take beyond that."""
    what = "the open of a log whose list does not fit"
    whole = taken * 3 // 2
    cgroup = MemoryCgroup()
    sorvi = None
    try:
        check(cgroup.why is None, cgroup.why or "")
        sorvi = Sorvi(program, folders, cgroup=cgroup)
        sorvi.find("frame", "Sorvi")
        # The default session opens itself, empty: closed, so that nothing else is held.
        sorvi.click(sorvi.menu_item("Window", "Close All Windows"))
        workspace = sorvi.find("layered pane", "workspace")
        wait_for(lambda: workspace.childCount == 0 or None, "the default window to close")
        item = sorvi.menu_item("Source", BIG_SESSION)
        room = int((ENTRIES_SHARE * whole + RESERVE + whole) / 2)
        cgroup.set_limit(cgroup.usage() + room)
        sorvi.click_async(item)
        text = answered_too_big(sorvi, what)
        print("%s: %d MiB for the whole open, %d MiB left: %s" % (what, whole // MIB, room // MIB,
                                                                  text.replace("\n", " ")))
        end_normally(sorvi, what)
    finally:
        if sorvi is not None:
            sorvi.close()
        cgroup.remove()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sorvi", required=True)
    parser.add_argument("--lines", type=int, default=6000000, help="lines of the grown log")
    parser.add_argument("--sanitized", action="store_true", help="the program is a sanitizer's build")
    args = parser.parse_args()

    def body(folders, log):
        for sqlite in (False, True):
            print("storage: %s" % ("SQLite" if sqlite else "memory"))
            choose_storage(folders, sqlite)
            taken = refresh_case(args.sorvi, folders, log, args.lines)
            open_case(args.sorvi, folders, taken)
    return run_on_big_session(args.sorvi, args.sanitized, body)


if __name__ == "__main__":
    sys.exit(main())
