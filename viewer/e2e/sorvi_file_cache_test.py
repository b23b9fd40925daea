"""A log whose open needs clearly less than a cgroup's memory limit opens
under it, and its list is written as a text report, while the page cache of
files read twice fills the rest of the limit. That cache lies on the kernel's
active list, and the kernel takes it back before the limit fails an
allocation, so the program counts it as room; the report's own file adds
its cache, written and still to be written back, beside it.

  dbus-run-session -- /usr/bin/python3 sorvi_file_cache_test.py --sorvi <build>/viewer/sorvi [--lines N]

The limit is set from what a first open of the log took in the same cgroup:
that much again, the reserve that a read leaves to the system, and half the
open as a margin. Making the cgroup needs root and a memory controller (v1,
or v2 enabled below the cgroup of this process); without them, for a
sanitizer's build (--sanitized), or where the user folders lie in memory,
whose pages the kernel cannot take back, the test is skipped (exit code 77).
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvi_driver import Failure, MemoryCgroup, Sorvi, wait_for  # noqa: E402
from sorvi_exit_test import write_log  # noqa: E402
from sorvi_job_end_test import dialog, start_report  # noqa: E402
from sorvi_list_memory_test import RESERVE, end_normally  # noqa: E402
from sorvi_refresh_test import SKIP, box_after, listed, open_log, run_on_big_session  # noqa: E402

MIB = 1 << 20
SLACK = 16 * MIB  # of the limit left free once the cache is filled
REPORT_WAIT = 300.0  # seconds for a text report of the log


def file_system(path):
    """The type of the file system that holds path, from the mount table."""
    path = os.path.realpath(path)
    found, kind = "", None
    with open("/proc/self/mounts") as mounts:
        for line in mounts:
            point, fs_type = line.split()[1:3]
            point = point.replace("\\040", " ")
            inside = path == point or path.startswith(point.rstrip("/") + "/")
            if inside and len(point) >= len(found):
                found, kind = point, fs_type
    return kind


def check(condition, text):
    if not condition:
        raise Failure(text)


def uncache(path):
    """The file's pages leave the page cache, whichever cgroup they were charged to."""
    fd = os.open(path, os.O_RDONLY)
    try:
        os.fdatasync(fd)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    finally:
        os.close(fd)


def fill_cache(cgroup, path, size):
    """A file of size bytes, read twice by programs in the cgroup: its pages are
    charged to the cgroup and stand on the kernel's active list."""
    block = os.urandom(MIB)
    with open(path, "wb") as data:
        for _ in range(max(size, 0) // MIB):
            data.write(block)
    uncache(path)
    for _ in range(2):
        subprocess.run(["cat", path], stdout=subprocess.DEVNULL, preexec_fn=cgroup.join, check=True)


def close_windows(sorvi):
    sorvi.click(sorvi.menu_item("Window", "Close All Windows"))
    workspace = sorvi.find("layered pane", "workspace")
    wait_for(lambda: workspace.childCount == 0 or None, "the log window to close")


def limit_after_first_open(sorvi, cgroup, log, lines):
    """Opens the log with no limit and closes it again; what the open took, and
    the limit that leaves it the reserve and half of it again beside."""
    tree, before = open_log(sorvi, cgroup)
    listed(sorvi, tree, lines, "the first open")
    uncache(log)  # what the open holds, without the log's cache
    taken = cgroup.usage() - before
    close_windows(sorvi)
    return taken, cgroup.usage() + taken + RESERVE + taken // 2


def open_case(sorvi, cgroup, filler, lines, taken, limit):
    what = "the open beside a file cache that fills the limit"
    fill_cache(cgroup, filler, limit - cgroup.usage() - SLACK)
    tree, _ = open_log(sorvi, cgroup)
    listed(sorvi, tree, lines, what)
    print("%s: %d MiB taken by the open, a limit of %d MiB: listed" % (what, taken // MIB, limit // MIB))


def report_case(sorvi, cgroup, filler, report, limit):
    what = "the text report beside a file cache that fills the limit"
    uncache(filler)
    fill_cache(cgroup, filler, limit - cgroup.usage() - SLACK)
    start_report(sorvi, report)
    text = box_after(sorvi, what, REPORT_WAIT)
    check("Data saved successfully" in text, "%s: the program said: %s" % (what, text))
    print("%s: %d MB written" % (what, os.path.getsize(report) // 1000000))
    close_report(sorvi)
    end_normally(sorvi, what)


def close_report(sorvi):
    """Answers the box of the report written and closes the report dialog."""
    app = sorvi.application()
    box = next(window for window in (app.getChildAtIndex(index) for index in range(app.childCount))
               if window is not None and window.getRoleName() == "alert")
    sorvi.click_async(sorvi.find("push button", "OK", box))
    report_dialog = dialog(sorvi, "Report Creator")
    close = sorvi.find("push button", "Close", report_dialog)

    def closed():
        # Close is refused until the export has ended, after its box.
        if not report_dialog.getState().contains(sorvi.pyatspi.STATE_SHOWING):
            return True
        sorvi.click_async(close)
        time.sleep(0.5)
        return False
    wait_for(closed, "the report dialog to close")


def cases(program, folders, log, lines):
    write_log(log, lines)
    uncache(log)
    filler = os.path.join(folders.root, "cached")
    cgroup = MemoryCgroup()
    sorvi = None
    try:
        check(cgroup.why is None, cgroup.why or "")
        sorvi = Sorvi(program, folders, cgroup=cgroup)
        taken, limit = limit_after_first_open(sorvi, cgroup, log, lines)
        cgroup.set_limit(limit)
        open_case(sorvi, cgroup, filler, lines, taken, limit)
        report_case(sorvi, cgroup, filler, os.path.join(folders.root, "report.txt"), limit)
    finally:
        if sorvi is not None:
            sorvi.close()
        cgroup.remove()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sorvi", required=True)
    parser.add_argument("--lines", type=int, default=1000000, help="lines of the log")
    parser.add_argument("--sanitized", action="store_true", help="the program is a sanitizer's build")
    args = parser.parse_args()
    if file_system(tempfile.gettempdir()) in ("tmpfs", "ramfs"):
        print("skipped: the user folders would lie in memory, whose pages the kernel cannot take back")
        return SKIP
    return run_on_big_session(args.sorvi, args.sanitized, lambda folders, log: cases(args.sorvi, folders, log,
                                                                                      args.lines))


if __name__ == "__main__":
    sys.exit(main())
