"""A close or Exit while a log window prints its list to a PDF file or writes
it as a report: the job stops, the program ends, or the window or dialog
closes, within about a second, nothing crashes, and no file is left under
the chosen name or beside it.

  dbus-run-session -- /usr/bin/python3 sorvi_job_end_test.py --sorvi <build>/viewer/sorvi [--rows N]

The job lasts as long as the test needs: the program runs in slices of
about a millisecond until its job writes its file, and is held stopped
(SIGSTOP) while the test checks that the job runs and sends the close or
Exit; it then goes on (SIGCONT), and the time is taken from there.
"""

import argparse
import fnmatch
import glob
import os
import re
import signal
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvi_driver import Failure, Sorvi, UserFolders, WAIT, close_window, run_on_display, wait_for  # noqa: E402
from sorvi_exit_test import (BIG_SESSION, END_BOUND, add_session, log_windows, make_default, seed,  # noqa: E402
                             write_log)


def check(condition, text):
    if not condition:
        raise Failure(text)


def use_csv_reports(folders):
    with sqlite3.connect(os.path.join(folders.data, "export_settings.dat")) as db:
        db.execute("UPDATE param_value SET param_value = '0' WHERE param_id = "
                   "(SELECT param_id FROM parameter WHERE param_code_name = 'REPORT_TYPE')")


def listed(sorvi, rows):
    """The log window once its list holds every row."""
    workspace = sorvi.find("layered pane", "workspace")
    frame = wait_for(lambda: log_windows(workspace)[0] if log_windows(workspace) else None, "the log window")
    tree = sorvi.find("tree", "Log entries", frame)
    wait_for(lambda: tree.queryTable().nRows == rows, "%d rows listed" % rows, 120)
    return workspace


def dialog(sorvi, title):
    """A dialog of the program, looked for among its windows: a search of the
    whole program would walk the list."""
    app = sorvi.application()

    def probe():
        for index in range(app.childCount):
            window = app.getChildAtIndex(index)
            if window is not None and window.getRoleName() == "dialog" and window.name == title:
                return window
        return None
    return wait_for(probe, "the dialog %r" % title)


def start_print(sorvi, path):
    sorvi.click_async(sorvi.menu_item("Log Entries", "Print"))
    printer = dialog(sorvi, "Print")
    sorvi.set_text(sorvi.find("text", "Output file:", printer), path)
    sorvi.click_async(sorvi.find("push button", "Print", printer))


def start_report(sorvi, path):
    sorvi.click_async(sorvi.menu_item("Log Entries", "Create Report"))
    report = dialog(sorvi, "Report Creator")
    sorvi.set_text(sorvi.find("text", "File Name", report), path)
    sorvi.click_async(sorvi.find("push button", "Export", report))


def left_beside(path):
    """The temporary files of a job that writes path."""
    return glob.glob(glob.escape(path) + ".??????")


def writing_beside(pid, path):
    """The new files that the program holds open beside path: named as the
    temporary files are, or with no name yet (shown as "<folder>/#<inode>
    (deleted)") until one replaces the name."""
    unnamed = re.compile(re.escape(os.path.dirname(path)) + r"/#\d+ \(deleted\)$")
    return [target for target in open_files(pid)
            if unnamed.match(target) or fnmatch.fnmatchcase(target, glob.escape(path) + ".??????")]


def open_files(pid):
    """What the program's file descriptors stand for."""
    found = []
    for fd in os.listdir("/proc/%d/fd" % pid):
        try:
            found.append(os.readlink("/proc/%d/fd/%s" % (pid, fd)))
        except OSError:
            continue  # closed meanwhile
    return found


def stop(pid):
    """SIGSTOP, and the wait until every thread of the program has stopped."""
    os.kill(pid, signal.SIGSTOP)
    deadline = time.monotonic() + WAIT

    def stopped():
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/stat" % (pid, task)) as stat:
                if stat.read().rsplit(")", 1)[1].split()[0] not in "Tt":
                    return False
        return True
    while not stopped():
        check(time.monotonic() < deadline, "sorvi did not stop")
        time.sleep(0.001)


def held_until(pid, condition, what):
    """Lets the program run in slices of about a millisecond until condition()
    holds, and holds it stopped there (SIGSTOP): in the middle of a job,
    whatever the machine's speed."""
    deadline = time.monotonic() + 120
    stop(pid)
    while not condition():
        check(time.monotonic() < deadline, "timed out waiting for " + what)
        os.kill(pid, signal.SIGCONT)
        time.sleep(0.001)
        stop(pid)


def held_while_writing(sorvi, path):
    """Holds the program stopped while its job writes the file. The job still
    runs: its new file is open beside the name, which is not there yet."""
    pid = sorvi.process.pid
    # The printer dialog makes and removes the name itself to try it: the job is seen by its file beside.
    held_until(pid, lambda: writing_beside(pid, path), "the job to start writing %s" % path)
    check(writing_beside(pid, path) and not os.path.exists(path),
          "the job was not writing when it was stopped: beside the name %r, the name %s"
          % (writing_beside(pid, path), "written" if os.path.exists(path) else "absent"))


def ends(sorvi, how):
    """The seconds from SIGCONT to the end of the program; it must end normally."""
    asked = time.monotonic()
    os.kill(sorvi.process.pid, signal.SIGCONT)
    try:
        code = sorvi.process.wait(END_BOUND + 60)
    except subprocess.TimeoutExpired:
        raise Failure("%s: sorvi still runs %.0f s later" % (how, time.monotonic() - asked))
    took = time.monotonic() - asked
    check(code == 0, "%s: exit code %d\n%s" % (how, code, sorvi.stderr()[-2000:]))
    return took


def closes(sorvi, how, gone):
    """The seconds from SIGCONT until gone() holds; the program answers
    meanwhile, and ends normally by Exit afterwards."""
    asked = time.monotonic()
    os.kill(sorvi.process.pid, signal.SIGCONT)
    wait_for(lambda: sorvi.process.poll() is not None or gone(), how, END_BOUND + 60)
    took = time.monotonic() - asked
    check(sorvi.process.poll() is None, "%s: sorvi ended with %s\n%s"
          % (how, sorvi.process.returncode, sorvi.stderr()[-2000:]))
    sorvi.click_async(sorvi.menu_item("Source", "Exit"))
    check(sorvi.wait_exit() == 0, "%s: exit code %s after Exit" % (how, sorvi.process.returncode))
    return took


def case(program, folders, rows, job, how):
    name = "%s, %s" % (job, how)
    path = os.path.join(folders.root, "out.pdf" if job == "print" else "out.csv")
    sorvi = Sorvi(program, folders)
    try:
        sorvi.find("frame", "Sorvi")
        workspace = listed(sorvi, rows)
        # Found before the job: a report's dialog is modal.
        exit_item = sorvi.menu_item("Source", "Exit")
        close_item = sorvi.command("Window", "Close Window")
        (start_print if job == "print" else start_report)(sorvi, path)
        held_while_writing(sorvi, path)
        if how == "Exit":
            sorvi.click_async(exit_item)
            took = ends(sorvi, name)
        elif how == "closing the main window":
            close_window("Sorvi")
            took = ends(sorvi, name)
        elif how == "closing the log window":
            sorvi.click_async(close_item)
            took = closes(sorvi, name, lambda: not log_windows(workspace))
        else:  # closing the report dialog
            close_window("Report Creator")
            took = closes(sorvi, name, lambda: subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--name", "^Report Creator$"],
                capture_output=True, timeout=WAIT).returncode != 0)
        print("%s: over %.2f s after it was asked" % (name, took))
        check(took <= END_BOUND, "%s: took %.2f s (bound %.1f s)" % (name, took, END_BOUND))
        check(not os.path.exists(path) and not left_beside(path),
              "%s: left %r" % (name, [p for p in [path] + left_beside(path) if os.path.exists(p)]))
    finally:
        sorvi.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sorvi", required=True)
    parser.add_argument("--rows", type=int, default=40000, help="rows of the list")
    args = parser.parse_args()

    def cases():
        folders = UserFolders()
        try:
            log = os.path.join(folders.root, "big.log")
            write_log(log, args.rows)
            seed(args.sorvi, folders)
            add_session(folders, BIG_SESSION, "tavo_file_source", log)
            make_default(folders, BIG_SESSION)
            use_csv_reports(folders)
            for how in ("Exit", "closing the main window", "closing the log window"):
                case(args.sorvi, folders, args.rows, "print", how)
            for how in ("Exit", "closing the report dialog"):
                case(args.sorvi, folders, args.rows, "report", how)
        finally:
            folders.remove()
    return run_on_display(cases)


if __name__ == "__main__":
    sys.exit(main())
