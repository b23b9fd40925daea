"""A Refresh where memory is short: under a cgroup memory limit that the log
fits without the rows shown but not beside them, the Refresh lets the old rows
go and lists the log again, without a question and without the limit's
killer; the rows read as before. Also when the log grew since it was read,
which the Refresh cannot foresee: the read lets them go once it runs short.

  dbus-run-session -- /usr/bin/python3 sorvi_refresh_test.py --sorvi <build>/viewer/sorvi

The limit is set once the log is listed, from what the open took, so that
the case holds whatever the program needs besides. Making the cgroup needs
root and a memory controller (v1, or v2 enabled below the cgroup of this
process); without them, or for a sanitizer's build (--sanitized), the test
is skipped (exit code 77).
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvi_driver import Failure, MemoryCgroup, Sorvi, UserFolders, run_on_display, wait_for  # noqa: E402
from sorvi_exit_test import BIG_SESSION, add_session, reading_window, seed, write_log  # noqa: E402

SKIP = 77
MIB = 1 << 20
READ_WAIT = 120.0  # seconds for a read and fill of the log
# What a read leaves to the system at least (the reserve of a machine or limit under 5 GiB).
RESERVE = 256 * MIB
# Room beyond the reserve for each row listed, in the tight case: half of
# what the view's items and a sort's keys would take again.
TIGHT_BYTES_PER_ROW = 28



def cases(lines):
    """(what, lines at the open, lines at the Refresh, memory left beside the
    listed log, from what the open took (the entries and their list) and the
    lines listed)"""
    return (
        # An open of the log does not fit beside the rows (its read would
        # stop at about three quarters of its size), one fits without them.
        ("the Refresh", lines, lines, lambda taken, listed: int(taken * 1.5)),
        # The log doubled: an open of it as it was fits beside the rows, of
        # the grown one not (its read would stop at about 0.85 of its size).
        ("the Refresh of a log that doubled", lines // 2, lines, lambda taken, listed: int(taken * 3.5)),
        # The reserve and a little more: a Refresh needs what the open took,
        # since the view keeps the room of its rows and a list in time order
        # takes no sort, and the read counts neither again.
        ("the Refresh with the reserve beside the log", 2 * lines, 2 * lines,
         lambda taken, listed: RESERVE + listed * TIGHT_BYTES_PER_ROW),
    )


def check(condition, text):
    if not condition:
        raise Failure(text)


def alert_text(sorvi):
    """The text of a message box the program shows, or None."""
    app = sorvi.application()
    for index in range(app.childCount):
        window = app.getChildAtIndex(index)
        if window is not None and window.getRoleName() == "alert":
            return " ".join(label.name for label in sorvi.find_all("label", window)) or window.name
    return None


def box_after(sorvi, what, seconds):
    """The text of the next message box; the program must live meanwhile."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            text = alert_text(sorvi)
        except Exception:  # the program went while it was asked
            text = None
        if sorvi.process.poll() is not None:
            raise Failure("%s: sorvi ended with %s (-9: the memory limit's killer)" % (what, sorvi.process.returncode))
        if text is not None:
            return text
        check(time.monotonic() < deadline, "%s: no message within %.0f s" % (what, seconds))
        time.sleep(0.2)


def refresh_button(sorvi):
    """The Refresh button of the log window's tool bar, looked for among the main
    window's own children: a search of the whole program would walk the list."""
    main = sorvi.find("frame", "Sorvi")
    for index in range(main.childCount):
        bar = main.getChildAtIndex(index)
        if bar is not None and bar.getRoleName() == "tool bar" and bar.name.endswith("_context_toolbar"):
            for child in range(bar.childCount):
                button = bar.getChildAtIndex(child)
                if button is not None and button.getRoleName() == "push button" and button.name == "Refresh":
                    return button
    raise Failure("no Refresh button in the log window's tool bar")


def sample_cells(tree, lines):
    """Every cell of the first and the last rows."""
    table = tree.queryTable()
    rows = list(range(3)) + list(range(lines - 3, lines))
    return [[table.getAccessibleAt(row, column).name for column in range(table.nColumns)] for row in rows]


def listed(sorvi, tree, lines, what):
    """Waits until the list holds every row, failing on a box or the end of the program."""
    deadline = time.monotonic() + READ_WAIT
    while True:
        if sorvi.process.poll() is not None:
            raise Failure("%s: sorvi ended with %s (-9: the memory limit's killer)" % (what, sorvi.process.returncode))
        text = alert_text(sorvi)
        if text is not None:
            raise Failure("%s: the program asked: %s" % (what, text))
        if tree.queryTable().nRows == lines:
            return
        check(time.monotonic() < deadline, "%s: not listed within %.0f s" % (what, READ_WAIT))
        time.sleep(0.2)


def open_log(sorvi, cgroup):
    """Opens the log's session from the Source menu; its list, and the
    cgroup's usage before."""
    sorvi.find("frame", "Sorvi")
    # The default session opens itself, empty: closed, so that the new window is the only one.
    sorvi.click(sorvi.menu_item("Window", "Close All Windows"))
    workspace = sorvi.find("layered pane", "workspace")
    wait_for(lambda: workspace.childCount == 0 or None, "the default window to close")
    item = sorvi.menu_item("Source", BIG_SESSION)
    before = cgroup.usage()
    sorvi.click_async(item)
    _, frame = reading_window(sorvi)
    return sorvi.find("tree", "Log entries", frame), before


def refresh_case(program, folders, log, case):
    what, open_lines, refresh_lines, room = case
    write_log(log, open_lines)
    cgroup = MemoryCgroup()
    sorvi = None
    try:
        check(cgroup.why is None, cgroup.why or "")
        sorvi = Sorvi(program, folders, cgroup=cgroup)
        tree, before_open = open_log(sorvi, cgroup)
        listed(sorvi, tree, open_lines, "the open")
        held = cgroup.usage()
        limit = held + room(held - before_open, open_lines)
        cgroup.set_limit(limit)
        before = sample_cells(tree, open_lines)
        if refresh_lines > open_lines:
            write_log(log, refresh_lines)
        button = refresh_button(sorvi)
        answered = sorvi.click_in_background(button)

        def refreshed():
            # The Refresh runs on after its action was answered, its button disabled until it ends.
            enabled = answered.is_set() and button.getState().contains(sorvi.pyatspi.STATE_ENABLED)
            return enabled or sorvi.process.poll() is not None or alert_text(sorvi) is not None
        wait_for(refreshed, "the Refresh to end", READ_WAIT)
        listed(sorvi, tree, refresh_lines, what)
        after = sample_cells(tree, refresh_lines)
        if refresh_lines == open_lines:
            check(after == before, "%s: the rows were %r, now %r" % (what, before, after))
        else:
            check(after[:3] == before[:3], "%s: the first rows were %r, now %r" % (what, before[:3], after[:3]))
        print("%s: %d MiB held with %d rows listed, a limit of %d MiB; %d rows listed again"
              % (what, held // MIB, open_lines, limit // MIB, refresh_lines))
        sorvi.click_async(sorvi.menu_item("Source", "Exit"))
        check(sorvi.wait_exit() == 0, "exit code %s after Exit" % sorvi.process.returncode)
    finally:
        if sorvi is not None:
            sorvi.close()
        cgroup.remove()


def why_memory_limits_fail(sanitized):
    """Why a test under memory limits set from what an open took cannot run
    here; None where it can."""
    if sanitized:
        return ("a sanitizer's allocator keeps freed blocks and adds its own, so the limits set from "
                "what the open took do not hold")
    probe = MemoryCgroup()
    probe.remove()
    return None if probe.why is None else "no memory cgroup for the test: " + probe.why


def run_on_big_session(sorvi, sanitized, body):
    """Runs body(folders, log) on a display of its own, in user folders whose
    session BIG_SESSION reads the file log; skipped where no memory limit can
    be set. The exit code."""
    why = why_memory_limits_fail(sanitized)
    if why is not None:
        print("skipped: " + why)
        return SKIP

    def run():
        folders = UserFolders()
        try:
            log = os.path.join(folders.root, "big.log")
            seed(sorvi, folders)
            add_session(folders, BIG_SESSION, "tavo_file_source", log)
            body(folders, log)
        finally:
            folders.remove()
    return run_on_display(run)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sorvi", required=True)
    parser.add_argument("--lines", type=int, default=1000000, help="lines of the log")
    parser.add_argument("--sanitized", action="store_true", help="the program is a sanitizer's build")
    args = parser.parse_args()

    def body(folders, log):
        for case in cases(args.lines):
            refresh_case(args.sorvi, folders, log, case)
    return run_on_big_session(args.sorvi, args.sanitized, body)


if __name__ == "__main__":
    sys.exit(main())
