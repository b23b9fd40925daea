"""The files that a print and the two reports (CSV, text table) write, tried
from outside on the built sorvi, each over an old file of the chosen name:

- on a full small file system the old file stays, and a box names the file
  and the reason;
- in a folder that refuses new files the file is written in place;
- over a symbolic link the link stays, and the file it points to gets the
  new bytes and keeps its mode.

Nothing else is ever left in the folder.

  dbus-run-session -- /usr/bin/python3 sorvi_file_test.py --sorvi <build>/viewer/sorvi [--rows N]

The full file system is a small tmpfs, which only root can mount; the folder
that refuses new files is immutable (chattr +i) for root, read-only for a
user. A case that cannot be made here is skipped, and its reason printed.
"""

import argparse
import os
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvi_driver import Failure, Sorvi, UserFolders, WAIT, run_on_display, wait_for  # noqa: E402
from sorvi_exit_test import BIG_SESSION, add_session, make_default, seed, write_log  # noqa: E402
from sorvi_job_end_test import dialog, listed  # noqa: E402

JOBS = ("print", "csv", "text")
NAMES = {job: "out." + ("pdf" if job == "print" else "csv" if job == "csv" else "txt") for job in JOBS}
FREE_ON_FULL = 48 * 1024  # bytes left on the full file system: less than any job writes


def check(condition, text):
    if not condition:
        raise Failure(text)


def set_report_type(folders, job):
    with sqlite3.connect(os.path.join(folders.data, "export_settings.dat")) as db:
        db.execute("UPDATE param_value SET param_value = ? WHERE param_id = "
                   "(SELECT param_id FROM parameter WHERE param_code_name = 'REPORT_TYPE')",
                   ("1" if job == "text" else "0",))


def alert(sorvi, words):
    """A message box of the program whose text holds every one of the words,
    and that text; the box's invisible places to wrap are taken out."""
    app = sorvi.application()

    def probe():
        for index in range(app.childCount):
            window = app.getChildAtIndex(index)
            if window is None or window.getRoleName() != "alert":
                continue
            text = " ".join(label.name for label in sorvi.find_all("label", window)).replace("\u200b", "")
            if all(word in text for word in words):
                return window, window.name, text
        return None
    return wait_for(probe, "a box saying %r" % (words,), 120)


def answer(sorvi, box, button):
    sorvi.click_async(sorvi.find("push button", button, box))
    wait_for(lambda: not box.getState().contains(sorvi.pyatspi.STATE_SHOWING), "the box to close")


def command(sorvi, name):
    """The log window's command, once the job before has given it back."""
    item = sorvi.menu_item("Log Entries", name)
    wait_for(lambda: item.getState().contains(sorvi.pyatspi.STATE_ENABLED), "the command %s" % name, 120)
    return item


def start_job(sorvi, folders, job, path):
    """The job started through its dialog, up to the question about the old file, answered Yes."""
    if job == "print":
        sorvi.click_async(command(sorvi, "Print"))
        printer = dialog(sorvi, "Print")
        sorvi.set_text(sorvi.find("text", "Output file:", printer), path)
        sorvi.click_async(sorvi.find("push button", "Print", printer))
        box, _, _ = alert(sorvi, ["already exists"])
        answer(sorvi, box, "Yes")
        return None
    set_report_type(folders, job)
    sorvi.click_async(command(sorvi, "Create Report"))
    creator = dialog(sorvi, "Report Creator")
    sorvi.set_text(sorvi.find("text", "File Name", creator), path)
    sorvi.click_async(sorvi.find("push button", "Export", creator))
    box, _, _ = alert(sorvi, ["File already exists. Do you want to replace it?"])
    answer(sorvi, box, "Yes")
    return creator


def end_job(sorvi, creator):
    """Closes the report dialog; Close is refused while its export runs."""
    if creator is None:
        return
    close = sorvi.find("push button", "Close", creator)

    def closed():
        if creator.getState().contains(sorvi.pyatspi.STATE_SHOWING):
            sorvi.click_async(close)
            return False
        return True
    wait_for(closed, "the report dialog to close", 120)


def printed(path):
    """The PDF at the path, once complete: its page count."""
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, timeout=WAIT)
    for line in info.stdout.splitlines():
        if info.returncode == 0 and line.startswith("Pages:"):
            return int(line.split()[1])
    return None


def written(sorvi, job, path, rows):
    """Waits for the job's success; false when its file does not hold the whole list."""
    if job == "print":
        pages = wait_for(lambda: printed(path), "the print into %s" % path, 120)
        wait_for(lambda: not showing_progress(sorvi), "the print's progress to go")
        return pages > 0
    box, _, _ = alert(sorvi, ["Data saved successfully"])
    answer(sorvi, box, "OK")
    with open(path, encoding="utf-8", newline="") as report:
        text = report.read()
    if job == "csv":
        return text.count("\r\n") == rows
    return "\n|1 " in text and "\n|%d " % rows in text


def showing_progress(sorvi):
    app = sorvi.application()
    for index in range(app.childCount):
        window = app.getChildAtIndex(index)
        if (window is not None and window.getRoleName() == "dialog" and window.name == "Printing"
                and window.getState().contains(sorvi.pyatspi.STATE_SHOWING)):
            return True
    return False


def failure_box(sorvi, job, path, code, reason):
    """The box of a failed write: its caption, and whether it names the file and the reason."""
    words = ["Error writing file.", "File Name: " + path, "Error Code:%d" % code, "Message:   " + reason]
    box, caption, _ = alert(sorvi, words)
    answer(sorvi, box, "OK")
    return caption


def names(folder):
    return sorted(os.listdir(folder))


def old_files(folder, mode=0o644):
    for job in JOBS:
        path = os.path.join(folder, NAMES[job])
        with open(path, "w") as old:
            old.write("old %s\n" % job)
        os.chmod(path, mode)


def read(path):
    with open(path, "rb") as content:
        return content.read()


class FullDisk:
    """A tmpfs of 1 MiB, filled up to FREE_ON_FULL bytes, holding the old files."""

    def __init__(self, root):
        self.folder = os.path.join(root, "full")
        os.makedirs(self.folder)
        self.why = None
        if os.geteuid() != 0:
            self.why = "mounting a small tmpfs needs root"
            return
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", self.folder],
                                 capture_output=True, text=True, timeout=WAIT)
        if mounted.returncode != 0:
            self.why = "no tmpfs could be mounted: " + mounted.stderr.strip()
            return
        old_files(self.folder)
        space = os.statvfs(self.folder)
        with open(os.path.join(self.folder, "filler"), "wb") as filler:
            filler.write(b"\0" * (space.f_bavail * space.f_frsize - FREE_ON_FULL))

    def remove(self):
        if self.why is None:
            subprocess.run(["umount", self.folder], timeout=WAIT)


class RefusingFolder:
    """A folder holding the old files, in which no new file can be made."""

    def __init__(self, root):
        self.folder = os.path.join(root, "refusing")
        os.makedirs(self.folder)
        old_files(self.folder)
        self.immutable = False
        if os.geteuid() == 0:
            made = subprocess.run(["chattr", "+i", self.folder], capture_output=True, text=True, timeout=WAIT)
            self.immutable = made.returncode == 0
        else:
            os.chmod(self.folder, 0o555)
        self.why = None
        try:
            open(os.path.join(self.folder, "probe"), "x").close()
            os.remove(os.path.join(self.folder, "probe"))
            self.why = "no folder that refuses new files can be made here (chattr +i failed, running as root)"
        except OSError:
            pass

    def remove(self):
        if self.immutable:
            subprocess.run(["chattr", "-i", self.folder], timeout=WAIT)
        os.chmod(self.folder, 0o755)


def full_disk_case(sorvi, folders, disk):
    for job in JOBS:
        path = os.path.join(disk.folder, NAMES[job])
        creator = start_job(sorvi, folders, job, path)
        caption = failure_box(sorvi, job, path, 28, "No space left on device")
        end_job(sorvi, creator)
        check(caption == ("PRINT ERROR" if job == "print" else "APPLICATION ERROR"),
              "%s on a full disk: the box's caption is %r" % (job, caption))
        check(read(path) == b"old %s\n" % job.encode(), "%s on a full disk: the old file changed" % job)
        check(names(disk.folder) == sorted(list(NAMES.values()) + ["filler"]),
              "%s on a full disk: the folder holds %s" % (job, names(disk.folder)))
        print("%s on a full disk: the old file kept, the box %r names the file and the reason" % (job, caption))


def refusing_case(sorvi, folders, rows, refusing):
    for job in JOBS:
        path = os.path.join(refusing.folder, NAMES[job])
        creator = start_job(sorvi, folders, job, path)
        whole = written(sorvi, job, path, rows)
        end_job(sorvi, creator)
        check(whole, "%s in a folder that refuses new files: %s does not hold the list" % (job, path))
        check(names(refusing.folder) == sorted(NAMES.values()),
              "%s in a folder that refuses new files: the folder holds %s" % (job, names(refusing.folder)))
        print("%s in a folder that refuses new files: written in place" % job)


def link_case(sorvi, folders, rows, root):
    folder = os.path.join(root, "linked")
    os.makedirs(folder)
    targets = os.path.join(folder, "targets")
    os.makedirs(targets)
    old_files(targets, 0o604)
    for job in JOBS:
        os.symlink(os.path.join("targets", NAMES[job]), os.path.join(folder, NAMES[job]))
    for job in JOBS:
        link = os.path.join(folder, NAMES[job])
        target = os.path.join(targets, NAMES[job])
        creator = start_job(sorvi, folders, job, link)
        whole = written(sorvi, job, target, rows)
        end_job(sorvi, creator)
        check(os.path.islink(link), "%s over a link: the link was replaced" % job)
        check(whole, "%s over a link: the file it points to does not hold the list" % job)
        check(os.stat(target).st_mode & 0o7777 == 0o604,
              "%s over a link: the file it points to has mode %o" % (job, os.stat(target).st_mode & 0o7777))
        check(names(folder) == sorted(list(NAMES.values()) + ["targets"]) and names(targets) == sorted(NAMES.values()),
              "%s over a link: left %s and %s" % (job, names(folder), names(targets)))
        print("%s over a link: the link kept, the file it points to written with its mode" % job)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sorvi", required=True)
    parser.add_argument("--rows", type=int, default=3000, help="rows of the list")
    parser.add_argument("--case", action="append", choices=("full", "refusing", "link"),
                        help="only this case (again for more); all by default")
    args = parser.parse_args()
    chosen = args.case or ("full", "refusing", "link")
    skipped = []

    def cases():
        folders = UserFolders()
        disk = refusing = sorvi = None
        try:
            log = os.path.join(folders.root, "big.log")
            write_log(log, args.rows)
            seed(args.sorvi, folders)
            add_session(folders, BIG_SESSION, "tavo_file_source", log)
            make_default(folders, BIG_SESSION)
            disk = FullDisk(folders.root)
            refusing = RefusingFolder(folders.root)
            sorvi = Sorvi(args.sorvi, folders)
            sorvi.find("frame", "Sorvi")
            listed(sorvi, args.rows)
            if "full" in chosen and disk.why is None:
                full_disk_case(sorvi, folders, disk)
            elif "full" in chosen:
                skipped.append("full disk: " + disk.why)
            if "refusing" in chosen and refusing.why is None:
                refusing_case(sorvi, folders, args.rows, refusing)
            elif "refusing" in chosen:
                skipped.append("folder that refuses new files: " + refusing.why)
            if "link" in chosen:
                link_case(sorvi, folders, args.rows, folders.root)
        finally:
            if sorvi is not None:
                sorvi.close()
            for made in (disk, refusing):
                if made is not None:
                    made.remove()
            folders.remove()
    result = run_on_display(cases)
    for reason in skipped:
        print("skipped: " + reason)
    return result


if __name__ == "__main__":
    sys.exit(main())
