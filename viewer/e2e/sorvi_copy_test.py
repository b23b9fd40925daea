"""A copy over a file in place, tried from outside on the built sorvi: a
report or a print into a file of a folder that takes no new file (root: an
immutable folder) has its new bytes staged in the temporary folder and
copied over the file once complete; the old bytes are kept first in the
user's folder (old-bytes), where a boot leaves them. On slow storage (a
preloaded library slows the writes of the file, or holds them):

- the window "Finishing the File" names the file from the copy's start,
  for the report and for the print (whose own progress then goes); Exit
  waits for the copy, and neither Escape nor the title bar's close hides
  the window; its bar never goes back, the final sync included; a close of
  the log window waits too and says that the file holds the new data;
- a kill -9 during the copy leaves the old bytes byte for byte in the
  user's folder, with a note of the file's path, also once the temporary
  folder is emptied as a boot does; the next start names the file and puts
  the old bytes back at the user's word, or asks again later; a kill while
  the old bytes are copied aside leaves the file untouched, and the next
  start says nothing and tidies the unfinished copy;
- a copy that fails puts the old bytes back; where that fails too, the box
  says where they are kept, also after Exit, where it waits for its answer;
  the next start names the file, and deletes the copy at the user's word;
- a copy whose writes stop answering offers, after a while without
  progress, to end the program: its windows go, it ends once the storage
  answers, and the next start names the file;
- a temporary folder that is full, takes no new file or does not exist,
  and a user's folder without room for the old bytes: the box names the
  folder that failed and what was written there, and the file stays.

Nothing else is ever left in the folder, the temporary folder or the
user's folder of old bytes.

  dbus-run-session -- /usr/bin/python3 sorvi_copy_test.py --sorvi <build>/viewer/sorvi \
      --slow-io <build>/viewer/libsorvi_slow_io.so [--case NAME]

Only root can make a folder immutable and mount the small file systems:
without root the test is skipped, and says why.
"""

import argparse
import glob
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvi_driver import (Failure, Sorvi, UserFolders, WAIT, close_window, run_on_display, slow_io_env,  # noqa: E402
                          wait_for)
from sorvi_exit_test import (BIG_SESSION, END_BOUND, add_session, log_windows, make_default, seed,  # noqa: E402
                             write_log)
from sorvi_file_test import (NAMES, RefusingFolder, alert, answer, any_box, check, end_job, immutable,  # noqa: E402
                             names, printed, progress_dialog, read, start_job)
from sorvi_job_end_test import dialog, listed, open_files  # noqa: E402

ROWS = 3000
# Bytes a second of the slow storage: a copy over a file of the small list's
# report or print (a few hundred KB) lasts a few seconds; for Exit, longer
# than the wait for the jobs at Exit (10 s).
SLOW_PACE = 80000
EXIT_PACE = 20000
SYNC_SECONDS = 3  # the final sync of the file, slowed: the bar is looked at meanwhile
OLD_LINES = 4000  # of an old file that a copy writes over: more than a piece of the copy, less than the new file
STILL_BOUND = 90  # seconds until a copy that does not move on offers a way out (30 s), on a busy machine
TITLE = "Finishing the File"
LEFT_TITLE = "File Left Part Written"


def set_old_bytes(path, old):
    """The old bytes of a file in a folder that takes no new file (it is written in place)."""
    with open(path, "r+b") as file:
        file.write(old)
        file.truncate()


def whole(job, path, rows):
    """Whether the file holds the whole new bytes of the job over the list."""
    if job == "print":
        return printed(path) is not None
    with open(path, encoding="utf-8", newline="") as report:
        text = report.read()
    return text.count("\r\n") == rows and "\0" not in text


def fail_in_copy(sorvi, folders, how, path):
    """Makes the copy over the file fail: the staged bytes cut short (their
    read fails), or the file made immutable (the put-back fails too)."""
    if how != "a failed read of the staged bytes":
        check(immutable(path, True), "%s could not be made immutable" % path)
        return
    # Unnamed ("#<inode> (deleted)"), or with the name the program gives it.
    staged = re.compile(re.escape(folders.temporary()) + r"/(#\d+ \(deleted\)|sorvi-report-.*)$")
    fds = "/proc/%d/fd" % sorvi.process.pid
    for fd in os.listdir(fds):
        try:
            if staged.match(os.readlink(os.path.join(fds, fd))):
                os.truncate(os.path.join(fds, fd), 0)
                return
        except OSError:
            continue  # closed meanwhile
    raise Failure("the staged bytes are not open")


SLOW_CASES = (
    # (how, job, the lines the box says besides the error)
    ("Exit", "csv", None),
    ("a close of the log window", "csv", None),
    ("Cancel", "print", None),
    ("kill -9", "csv", None),
    ("kill -9 while the old bytes are copied aside", "csv", None),
    ("a failed read of the staged bytes", "csv", ["Error Code:5", "The old bytes were put back."]),
    ("a failed copy whose put-back fails", "csv", ["Error Code:1", "The old file is kept as "]),
)


def kept_folder(folders):
    return os.path.join(folders.data, "old-bytes")


def kept_old(folders, job, end=""):
    """The whole copies of the old bytes of the job's file in the user's
    folder; with end ".part", the unfinished ones."""
    return glob.glob(os.path.join(kept_folder(folders), "sorvi-old-%s-??????%s" % (NAMES[job], end)))


def left_nothing(folders, what):
    for folder, named in ((folders.temporary(), "the temporary folder"), (kept_folder(folders), "the user's folder")):
        left = names(folder) if os.path.isdir(folder) else []
        check(not left, "%s: left %r in %s" % (what, left, named))


def old_bytes():
    return b"".join(b"old bytes, line %d\n" % line for line in range(OLD_LINES))


def copy_begun(path, old):
    """The job has begun to write over the old bytes of the file."""
    return read(path)[:64] != old[:64]


def on_screen(title):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                          capture_output=True, timeout=WAIT).returncode == 0


def windows_of(pid):
    """The program's windows on the screen."""
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                          capture_output=True, text=True, timeout=WAIT).stdout.split()


def finishing_window(sorvi, path, what):
    """The window that names the file being written over, on the screen."""
    window = dialog(sorvi, TITLE)
    labels = " ".join(label.name for label in sorvi.find_all("label", window)).replace("\u200b", "")
    check(path in labels, "%s: the window that finishes the copy says %r" % (what, labels))
    wait_for(lambda: on_screen(TITLE), "%s: the window %r on the screen" % (what, TITLE))
    return window


def bar_value(sorvi, window):
    """The value of the window's bar; None where the window is going."""
    bars = sorvi.find_all("progress bar", window)
    if not bars:
        return None
    value = bars[0].queryValue()
    current, most = value.currentValue, value.maximumValue
    return current if on_screen(TITLE) and 0 <= current <= most else None


def send_away(what):
    """Escape, with the keyboard's focus on the window, and its title bar's
    close: the window stays."""
    def escaped():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE],
                               capture_output=True, text=True, timeout=WAIT).stdout.split()
        return found and subprocess.run(["xdotool", "windowfocus", "--sync", found[0], "key", "Escape"],
                                        capture_output=True, timeout=WAIT).returncode == 0
    wait_for(escaped, "%s: Escape on the window %r" % (what, TITLE))
    close_window(TITLE)
    time.sleep(1)
    check(on_screen(TITLE), "%s: Escape or the title bar's close hid the window that names the file" % what)


def slow_writes(refusing, job, pace=SLOW_PACE, **more):
    """The settings of slow_io.c that slow the writes of the job's file; more
    of them by name (SLOW_WRITE_HOLD, SLOW_SYNC_SECONDS)."""
    settings = {"SLOW_WRITE_FILE": os.path.join(refusing.folder, NAMES[job]), "SLOW_WRITE_BYTES_PER_SECOND": str(pace)}
    settings.update(more)
    return settings


class Run:
    """One case: the user folder with a small log that opens, the old bytes
    in the file, sorvi started on slow storage (settings for slow_io.c)."""

    def __init__(self, args, folders, refusing, job, slow):
        self.args, self.folders, self.job = args, folders, job
        self.path = os.path.join(refusing.folder, NAMES[job])
        self.old = old_bytes()
        set_old_bytes(self.path, self.old)
        self.sorvi = Sorvi(args.sorvi, folders, extra_env=slow_io_env(os.path.abspath(args.slow_io), slow))
        self.sorvi.find("frame", "Sorvi")
        self.workspace = listed(self.sorvi, ROWS)
        # Found before the job: a report's dialog is modal.
        self.exit = self.sorvi.menu_item("Source", "Exit")
        self.close = self.sorvi.command("Window", "Close Window")
        self.creator = None

    def start(self, begun=None):
        begun = begun or (lambda: copy_begun(self.path, self.old))
        self.creator = start_job(self.sorvi, self.folders, self.job, self.path,
                                 lambda: wait_for(begun, "the copy over %s to begin" % self.path, 120))

    def ended(self, code, bound):
        try:
            ended = self.sorvi.process.wait(bound)
        except subprocess.TimeoutExpired:
            raise Failure("sorvi still runs %d s later" % bound)
        check(ended == code, "exit code %d, not %d\n%s" % (ended, code, self.sorvi.stderr()[-2000:]))

    def kill(self):
        os.kill(self.sorvi.process.pid, signal.SIGKILL)
        self.sorvi.process.wait(WAIT)


def start_again(args, folders):
    """sorvi started anew on the same user folders."""
    sorvi = Sorvi(args.sorvi, folders)
    sorvi.find("frame", "Sorvi")
    return sorvi


def answer_next_start(args, folders, run, copy, button):
    """sorvi started anew, its box naming the file left part written and the
    copy of its old bytes answered with the button."""
    sorvi = start_again(args, folders)
    try:
        box, _, _ = alert(sorvi, ["Sorvi ended while it wrote over", run.path, copy])
        answer(sorvi, box, button)
        if button == "Put Back":
            box, _, _ = alert(sorvi, ["The old bytes of %s were put back." % run.path])
            answer(sorvi, box, "OK")
        elif button == "Delete Copy":
            wait_for(lambda: not os.path.exists(copy) and not os.path.exists(copy + ".file"),
                     "the copy %s and its note to go" % copy)
    finally:
        sorvi.close()


def exit_case(args, folders, refusing):
    """Exit during a CSV report's copy: the window shows from the copy's
    start, stays through Escape and its close, its bar never goes back, and
    the program ends with the whole file once the copy is done."""
    what = "Exit during the copy of a csv"
    run = Run(args, folders, refusing, "csv",
              slow_writes(refusing, "csv", EXIT_PACE, SLOW_SYNC_SECONDS=str(SYNC_SECONDS)))
    try:
        run.start()
        window = finishing_window(run.sorvi, run.path, what + ", before the stop")
        run.sorvi.click_async(run.exit)
        asked = time.monotonic()
        send_away(what)
        values = []
        while on_screen(TITLE):
            check(time.monotonic() - asked < 180, "%s: the copy still runs" % what)
            try:
                value = bar_value(run.sorvi, window)
            except Exception:  # the window went meanwhile
                break
            if value is not None:
                values.append(value)
            time.sleep(0.1)
        check(values == sorted(values), "%s: the bar went back: %r" % (what, values))
        run.ended(0, END_BOUND + 60)
        check(whole("csv", run.path, ROWS), "%s: the file does not hold the whole new bytes" % what)
        left_nothing(folders, what)
        print("%s: the window named the file from the copy's start and stayed through Escape and its close, its "
              "bar went on to %s, and the program ended %.1f s after Exit with the whole file"
              % (what, values[-1] if values else "?", time.monotonic() - asked))
    finally:
        run.sorvi.close()


def close_case(args, folders, refusing):
    """A print's copy: its own progress goes once the window that names the
    file shows; a close of the log window waits for the copy, then says the
    file holds the new data."""
    what = "a close of the log window during the copy of a print"
    run = Run(args, folders, refusing, "print", slow_writes(refusing, "print"))
    try:
        run.start()
        finishing_window(run.sorvi, run.path, what)
        check(progress_dialog(run.sorvi) is None, "%s: the print's own progress shows beside the window" % what)
        run.sorvi.click_async(run.close)
        box, _, _ = alert(run.sorvi, ["The stop came while", run.path, "holds the new data"])
        answer(run.sorvi, box, "OK")
        wait_for(lambda: not log_windows(run.workspace), "%s: the log window to close" % what)
        check(whole("print", run.path, ROWS), "%s: the file does not hold the whole new bytes" % what)
        left_nothing(folders, what)
        print("%s: one window named the file, and the file holds the whole new bytes" % what)
    finally:
        run.sorvi.close()


def unstopped_case(args, folders, refusing):
    """A text report's copy without a stop: the window names the file while
    it lasts, and the report ends as any other."""
    what = "the copy of a text report"
    run = Run(args, folders, refusing, "text", slow_writes(refusing, "text"))
    try:
        run.start()
        finishing_window(run.sorvi, run.path, what)
        box, _, _ = alert(run.sorvi, ["Data saved successfully"])
        answer(run.sorvi, box, "OK")
        end_job(run.sorvi, run.creator)
        check(not on_screen(TITLE), "%s: the window stays after the copy" % what)
        text = read(run.path).decode()
        check("\n|%d " % ROWS in text and "\0" not in text, "%s: the file does not hold the whole new bytes" % what)
        left_nothing(folders, what)
        print("%s: the window named the file until the copy was done" % what)
    finally:
        run.sorvi.close()


def kill_case(args, folders, refusing):
    """A kill -9 during the copy, the temporary folder then emptied as a
    boot does: the old bytes stay in the user's folder, and the next start
    names the file; Later keeps them for the start after, Put Back puts
    them back."""
    what = "kill -9 during the copy of a csv"
    run = Run(args, folders, refusing, "csv", slow_writes(refusing, "csv"))
    try:
        run.start()
        run.kill()
    finally:
        run.sorvi.close()
    for name in os.listdir(folders.temporary()):
        os.remove(os.path.join(folders.temporary(), name))
    kept = kept_old(folders, "csv")
    check(len(kept) == 1 and read(kept[0]) == run.old and os.stat(kept[0]).st_mode & 0o777 == 0o600,
          "%s: the old bytes are not kept alone in the user's folder: %r" % (what, kept))
    check(read(kept[0] + ".file") == run.path.encode() + b"\n", "%s: the note beside the copy says %r"
          % (what, read(kept[0] + ".file")))
    check(read(run.path) != run.old, "%s: the file was not written over" % what)
    for button in ("Later", "Put Back"):
        answer_next_start(args, folders, run, kept[0], button)
    check(read(run.path) == run.old, "%s: the old bytes were not put back" % what)
    left_nothing(folders, what)
    print("%s: the old bytes kept as %s in the user's folder; the next start named the file, again after Later, "
          "and put them back" % (what, os.path.basename(kept[0])))


def kill_aside_case(args, folders, refusing):
    """A kill while the old bytes are copied aside: the file is untouched,
    and the next start says nothing and removes the unfinished copy."""
    what = "kill -9 while the old bytes are copied aside"
    path = os.path.join(refusing.folder, NAMES["csv"])
    run = Run(args, folders, refusing, "csv", {"SLOW_READ_FILE": path, "SLOW_READ_BYTES_PER_SECOND": str(SLOW_PACE)})
    try:
        run.start(lambda: kept_old(folders, "csv", ".part"))
        run.kill()
    finally:
        run.sorvi.close()
    check(read(path) == run.old and kept_old(folders, "csv") == [] and len(kept_old(folders, "csv", ".part")) == 1,
          "%s: the file changed, or the copy of its old bytes has the name of a whole one" % what)
    sorvi = start_again(args, folders)
    try:
        listed(sorvi, ROWS)
        check(not any_box(sorvi), "%s: the next start shows a box" % what)
    finally:
        sorvi.close()
    left_nothing(folders, what)
    print("%s: the file untouched, and the next start removed the unfinished copy without a word" % what)


def failed_copy_case(args, folders, refusing, how, said, after_exit=False):
    """A copy that fails: the staged bytes cut short (the old bytes are put
    back), or the file made immutable (the put-back fails too: the box says
    where they are kept, the program lets go of that copy, and the next
    start names the file and deletes the copy at the user's word). After
    Exit, the box waits for its answer past Exit's wait for the jobs."""
    what = "%s%s during the copy of a csv" % ("Exit, then " if after_exit else "", how)
    run = Run(args, folders, refusing, "csv", slow_writes(refusing, "csv"))
    try:
        run.start()
        if after_exit:
            finishing_window(run.sorvi, run.path, what)
            run.sorvi.click_async(run.exit)
        fail_in_copy(run.sorvi, folders, how, run.path)
        box, _, text = alert(run.sorvi, ["Error writing file.", "File Name: " + run.path] + said)
        if after_exit:
            time.sleep(12)  # past the 10 s that Exit gives the jobs
            check(box.getState().contains(run.sorvi.pyatspi.STATE_SHOWING) and run.sorvi.process.poll() is None,
                  "%s: the box went without an answer" % what)
        kept = kept_old(folders, "csv")
        check(not [name for name in open_files(run.sorvi.process.pid) if name.startswith(kept_folder(folders))],
              "%s: the program still holds the copy of the old bytes" % what)
        answer(run.sorvi, box, "OK")
        if after_exit:
            run.ended(0, END_BOUND)
        else:
            end_job(run.sorvi, run.creator)
    finally:
        run.sorvi.close()
        immutable(run.path, False)
    if "kept" not in said[-1]:
        check(read(run.path) == run.old and not kept, "%s: the old bytes were not put back" % what)
    else:
        check(len(kept) == 1 and kept[0] in text and read(kept[0]) == run.old,
              "%s: the box says %r, the user's folder holds %r" % (what, text, kept))
        answer_next_start(args, folders, run, kept[0], "Delete Copy")
    left_nothing(folders, what)
    print("%s: the box says %r" % (what, text))


def still_case(args, folders, refusing):
    """Exit during a copy whose writes stop answering: the window offers to
    end the program; its windows go at once, it ends once the storage
    answers, and the next start names the file and puts its old bytes back."""
    what = "Exit during a copy whose writes stop answering"
    hold = os.path.join(folders.root, "hold")
    run = Run(args, folders, refusing, "csv", slow_writes(refusing, "csv", SLOW_WRITE_HOLD=hold))
    try:
        run.start()
        open(hold, "w").close()
        finishing_window(run.sorvi, run.path, what)
        run.sorvi.click_async(run.exit)
        window = dialog(run.sorvi, TITLE)
        end = run.sorvi.find("push button", "End Sorvi", window, STILL_BOUND)
        kept = kept_old(folders, "csv")
        labels = " ".join(label.name for label in run.sorvi.find_all("label", window)).replace("\u200b", "")
        check(len(kept) == 1 and kept[0] in labels, "%s: the window says %r, the user's folder holds %r"
              % (what, labels, kept))
        run.sorvi.click_async(end)
        wait_for(lambda: not windows_of(run.sorvi.process.pid) or run.sorvi.process.poll() is not None,
                 "%s: the program's windows to go" % what)
        os.remove(hold)
        run.ended(1, END_BOUND)
    finally:
        run.sorvi.close()
        if os.path.exists(hold):
            os.remove(hold)
    check(read(kept[0]) == run.old, "%s: the copy does not hold the old bytes" % what)
    answer_next_start(args, folders, run, kept[0], "Put Back")
    check(read(run.path) == run.old, "%s: the old bytes were not put back" % what)
    left_nothing(folders, what)
    print("%s: the window offered a way out, the windows went, and the next start put the old bytes back" % what)


class SmallDisk:
    """A tmpfs of 1 MiB mounted on a folder."""

    def __init__(self, folder, mode="0777"):
        self.folder = folder
        os.makedirs(self.folder, exist_ok=True)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m,mode=" + mode, "tmpfs", self.folder],
                                 capture_output=True, text=True, timeout=WAIT)
        self.why = None if mounted.returncode == 0 else "no tmpfs could be mounted: " + mounted.stderr.strip()

    def fill(self, leave=0):
        """Fills it up to leave bytes."""
        space = os.statvfs(self.folder)
        with open(os.path.join(self.folder, "filler"), "wb") as filler:
            filler.write(b"\0" * max(space.f_bavail * space.f_frsize - leave, 0))

    def empty(self):
        for name in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, name))

    def remove(self):
        if self.why is None:
            immutable(self.folder, False)
            subprocess.run(["umount", self.folder], timeout=WAIT)
        os.rmdir(self.folder)


def folder_cases(args, folders, refusing):
    """A CSV report with a temporary folder that is full, takes no new file
    or is missing, and a user's folder without room for the old bytes: the
    box names the folder that failed, and the file stays."""
    path = os.path.join(refusing.folder, NAMES["csv"])
    old = b"".join(b"old bytes, line %d\n" % line for line in range(40000))  # more than the user's folder takes
    temporary = SmallDisk(os.path.join(folders.root, "small-tmp"))
    kept = SmallDisk(kept_folder(folders), "0700")
    try:
        if temporary.why or kept.why:
            return temporary.why or kept.why
        full_kept = "its old bytes are kept in %s first. That folder failed." % kept.folder
        temporary_said = "the new bytes go to the temporary folder %s first." % temporary.folder
        cases = (
            ("a temporary folder that is full", "Error writing file.", [temporary_said, "That folder failed."], 28,
             temporary.fill),
            ("a temporary folder that takes no new file", "Error opening file.",
             [temporary_said, "That folder failed."], 1, lambda: immutable(temporary.folder, True)),
            ("a user's folder without room for the old bytes", "Error writing file.", [full_kept], 28, kept.fill),
        )
        sorvi = Sorvi(args.sorvi, folders, extra_env={"TMPDIR": temporary.folder})
        try:
            sorvi.find("frame", "Sorvi")
            listed(sorvi, ROWS)
            for case, first, said, code, make in cases:
                set_old_bytes(path, old)
                make()
                creator = start_job(sorvi, folders, "csv", path)
                box, _, text = alert(sorvi, [first, "File Name: " + path, "Error Code:%d" % code] + said)
                answer(sorvi, box, "OK")
                end_job(sorvi, creator)
                immutable(temporary.folder, False)
                check(read(path) == old, "a report with %s: the old file changed" % case)
                check(names(temporary.folder) in ([], ["filler"]) and names(kept.folder) in ([], ["filler"]),
                      "a report with %s: left %r and %r" % (case, names(temporary.folder), names(kept.folder)))
                temporary.empty()
                kept.empty()
                print("a report with %s: the box says %r, the old file stays" % (case, text))
        finally:
            sorvi.close()
    finally:
        temporary.remove()
        kept.remove()
    missing = os.path.join(folders.root, "missing")
    sorvi = Sorvi(args.sorvi, folders, extra_env={"TMPDIR": missing})
    try:
        sorvi.find("frame", "Sorvi")
        listed(sorvi, ROWS)
        creator = start_job(sorvi, folders, "csv", path)
        box, _, text = alert(sorvi, ["Error opening file.", "the temporary folder %s first. That folder does not "
                                     "exist." % missing, "Error Code:2"])
        answer(sorvi, box, "OK")
        end_job(sorvi, creator)
        check(read(path) == old, "a report with a temporary folder that does not exist: the old file changed")
        print("a report with a temporary folder that does not exist: the box says %r" % text)
    finally:
        sorvi.close()
    return None


CASES = {
    "exit": exit_case,
    "close": close_case,
    "unstopped": unstopped_case,
    "kill": kill_case,
    "kill-aside": kill_aside_case,
    "put-back": lambda args, folders, refusing: failed_copy_case(
        args, folders, refusing, "a failed read of the staged bytes", ["Error Code:5", "The old bytes were put back."]),
    "kept": lambda args, folders, refusing: failed_copy_case(
        args, folders, refusing, "a failed copy whose put-back fails", ["Error Code:1", "The old file is kept as "]),
    "exit-kept": lambda args, folders, refusing: failed_copy_case(
        args, folders, refusing, "a failed copy whose put-back fails", ["Error Code:1", "The old file is kept as "],
        after_exit=True),
    "still": still_case,
    "folders": folder_cases,
}


def run_cases(args, chosen, skipped):
    folders = UserFolders()
    refusing = None
    try:
        log = os.path.join(folders.root, "small.log")
        write_log(log, ROWS)
        seed(args.sorvi, folders)
        add_session(folders, BIG_SESSION, "tavo_file_source", log)
        make_default(folders, BIG_SESSION)
        refusing = RefusingFolder(folders.root)
        if refusing.why:
            skipped.append(refusing.why)
            return
        for name in chosen:
            why = CASES[name](args, folders, refusing)
            if why:
                skipped.append("%s: %s" % (name, why))
    finally:
        if refusing is not None:
            refusing.remove()
        folders.remove()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sorvi", required=True)
    parser.add_argument("--slow-io", required=True, help="the library that slows the writes of a file (slow_io.c)")
    parser.add_argument("--case", action="append", choices=sorted(CASES), help="only this case (again for more)")
    args = parser.parse_args()
    if os.geteuid() != 0:
        print("skipped: only root can make a folder that takes no new file and mount small file systems")
        return 0
    skipped = []
    result = run_on_display(lambda: run_cases(args, args.case or list(CASES), skipped))
    for reason in skipped:
        print("skipped: " + reason)
    return result


if __name__ == "__main__":
    sys.exit(main())
