"""The files that a print and the two reports (CSV, text table) write, tried
from outside on the built sorvi, each over an old file of the chosen name:

- on a full small file system the old file stays, and a box names the file
  and the reason; while the box shows, the disk holds no new file;
- in a folder that refuses new files the file gets the whole new bytes; a
  print cancelled, Exit during a report, or a full small disk there leave
  the old bytes (root: an immutable folder; a user: a folder of root that
  holds the user's file, tried by running this script again as the user
  nobody);
- the print's progress gone by Escape (the keyboard's focus on no window)
  or by its title bar's close stops the print, and the old file stays;
- over a symbolic link the link stays, and the file it points to gets the
  new bytes and keeps its mode, its ACL and its extended attributes;
- as root, in a sticky folder that others may write, a CSV report to a link
  of the plain user (to a file only root may read) or to a file of that user
  is refused with a box that says why, and nothing is written;
- a write-only file in such a folder (the plain user) is told as one that
  must be readable too, and a temporary folder of root as the temporary
  folder's failure. The copy over a file in place is tried on slow storage
  by sorvi_copy_test.py.

Nothing else is ever left in the folder, nor in the temporary folder.

  dbus-run-session -- /usr/bin/python3 sorvi_file_test.py --sorvi <build>/viewer/sorvi [--rows N]

The full file system is a small tmpfs, which only root can mount; the folder
that refuses new files is immutable (chattr +i) for root, read-only for a
user. A case that cannot be made here is skipped, and its reason printed.
"""

import argparse
import os
import pwd
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvi_driver import (Failure, Sorvi, UserFolders, WAIT, close_window, run_on_display,  # noqa: E402
                          wait_for)
from sorvi_exit_test import BIG_SESSION, END_BOUND, add_session, make_default, seed, write_log  # noqa: E402
from sorvi_job_end_test import dialog, ends, held_until, listed, open_files, writing_beside  # noqa: E402

JOBS = ("print", "csv", "text")
NAMES = {job: "out." + ("pdf" if job == "print" else "csv" if job == "csv" else "txt") for job in JOBS}
FREE_ON_FULL = 48 * 1024  # bytes left on the full file system: less than any job writes
STOP_ROWS = 40000  # of the list whose print or report is stopped: it lasts long enough to be caught
PLAIN_USER = "nobody"  # the user of the plain user's cases
STOP_SESSION = "Long log"
WRITE_ONLY = "write-only.csv"  # a file of the plain user that it may write but not read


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


def start_job(sorvi, folders, job, path, answered=None):
    """The job started through its dialog, up to the question about the old
    file, answered Yes; then answered(), by default a wait for the question
    to go."""
    def yes(box):
        if answered is None:
            answer(sorvi, box, "Yes")
        else:
            sorvi.click_async(sorvi.find("push button", "Yes", box))
            answered()
    if job == "print":
        sorvi.click_async(command(sorvi, "Print"))
        printer = dialog(sorvi, "Print")
        sorvi.set_text(sorvi.find("text", "Output file:", printer), path)
        sorvi.click_async(sorvi.find("push button", "Print", printer))
        yes(alert(sorvi, ["already exists"])[0])
        return None
    set_report_type(folders, job)
    sorvi.click_async(command(sorvi, "Create Report"))
    creator = dialog(sorvi, "Report Creator")
    sorvi.set_text(sorvi.find("text", "File Name", creator), path)
    sorvi.click_async(sorvi.find("push button", "Export", creator))
    yes(alert(sorvi, ["File already exists. Do you want to replace it?"])[0])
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
        wait_for(lambda: not progress_dialog(sorvi), "the print's progress to go")
        return pages > 0
    box, _, _ = alert(sorvi, ["Data saved successfully"])
    answer(sorvi, box, "OK")
    with open(path, encoding="utf-8", newline="") as report:
        text = report.read()
    if job == "csv":
        return text.count("\r\n") == rows
    return "\n|1 " in text and "\n|%d " % rows in text


def progress_dialog(sorvi):
    """The print's progress, when it shows."""
    app = sorvi.application()
    for index in range(app.childCount):
        window = app.getChildAtIndex(index)
        if (window is not None and window.getRoleName() == "dialog" and window.name == "Printing"
                and window.getState().contains(sorvi.pyatspi.STATE_SHOWING)):
            return window
    return None


def failure_box(sorvi, job, path, code, reason, while_shown=lambda: None):
    """The box of a failed write: its caption, and whether it names the file
    and the reason; while_shown() runs before it is answered."""
    words = ["Error writing file.", "File Name: " + path, "Error Code:%d" % code, "Message:   " + reason]
    box, caption, _ = alert(sorvi, words)
    while_shown()
    answer(sorvi, box, "OK")
    return caption


def staged(pid, temporary):
    """The files that the program holds open in the temporary folder."""
    return [target for target in open_files(pid) if target.startswith(temporary + "/")]


def holds_no_new_file(sorvi, folders, path, what):
    """While a failure's box shows, no new file of the job takes room: none
    beside the name, none in the temporary folder."""
    def probe():
        beside = writing_beside(sorvi.process.pid, path)
        temporary = staged(sorvi.process.pid, folders.temporary()) + os.listdir(folders.temporary())
        check(not beside and not temporary,
              "%s: while the box shows, the program holds %r and the temporary folder %r" % (what, beside, temporary))
    return probe


def names(folder):
    return sorted(os.listdir(folder))


def old_files(folder, mode=0o644, owner=None):
    """The old file of each job; owner is (uid, gid), the process's by default."""
    for job in JOBS:
        path = os.path.join(folder, NAMES[job])
        with open(path, "w") as old:
            old.write("old %s\n" % job)
        os.chmod(path, mode)
        if owner is not None:
            os.chown(path, *owner)


def read(path):
    with open(path, "rb") as content:
        return content.read()


def immutable(folder, on):
    """chattr +i or -i; false when it failed."""
    return subprocess.run(["chattr", "+i" if on else "-i", folder], capture_output=True, timeout=WAIT).returncode == 0


def refuses_new_files(folder):
    """Whether this process may not make a new file in the folder."""
    try:
        open(os.path.join(folder, "probe"), "x").close()
        os.remove(os.path.join(folder, "probe"))
        return False
    except OSError:
        return True


class FullDisk:
    """A tmpfs of 1 MiB, filled up to FREE_ON_FULL bytes, holding the old files;
    refusing, its folder takes no new file either (immutable)."""

    def __init__(self, root, refusing=False, name="full", owner=None):
        self.folder = os.path.join(root, name)
        self.immutable = False
        os.makedirs(self.folder)
        self.why = None
        if os.geteuid() != 0:
            self.why = "mounting a small tmpfs needs root"
            return
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m,mode=0755", "tmpfs", self.folder],
                                 capture_output=True, text=True, timeout=WAIT)
        if mounted.returncode != 0:
            self.why = "no tmpfs could be mounted: " + mounted.stderr.strip()
            return
        old_files(self.folder, owner=owner)
        space = os.statvfs(self.folder)
        with open(os.path.join(self.folder, "filler"), "wb") as filler:
            filler.write(b"\0" * (space.f_bavail * space.f_frsize - FREE_ON_FULL))
        if refusing:
            self.immutable = immutable(self.folder, True)
            if not self.immutable:
                self.why = "the full disk's folder could not be made immutable"

    def remove(self):
        if self.immutable:
            immutable(self.folder, False)
        if self.why is None or self.immutable:
            subprocess.run(["umount", self.folder], timeout=WAIT)


class RefusingFolder:
    """A folder holding the old files, in which no new file can be made."""

    def __init__(self, root, name="refusing"):
        self.folder = os.path.join(root, name)
        os.makedirs(self.folder)
        old_files(self.folder)
        self.immutable = os.geteuid() == 0 and immutable(self.folder, True)
        if os.geteuid() != 0:
            os.chmod(self.folder, 0o555)
        self.why = None
        if not refuses_new_files(self.folder):
            self.why = "no folder that refuses new files can be made here (chattr +i failed, running as root)"

    def remove(self):
        if self.immutable:
            immutable(self.folder, False)
        os.chmod(self.folder, 0o755)


def full_disk_case(sorvi, folders, disk, where="a full disk"):
    for job in JOBS:
        what = "%s on %s" % (job, where)
        path = os.path.join(disk.folder, NAMES[job])
        creator = start_job(sorvi, folders, job, path)
        caption = failure_box(sorvi, job, path, 28, "No space left on device",
                              holds_no_new_file(sorvi, folders, path, what))
        end_job(sorvi, creator)
        check(caption == ("PRINT ERROR" if job == "print" else "APPLICATION ERROR"),
              "%s: the box's caption is %r" % (what, caption))
        check(read(path) == b"old %s\n" % job.encode(), "%s: the old file changed" % what)
        check(names(disk.folder) == sorted(list(NAMES.values()) + ["filler"]),
              "%s: the folder holds %s" % (what, names(disk.folder)))
        check(not os.listdir(folders.temporary()), "%s: left %r in the temporary folder"
              % (what, os.listdir(folders.temporary())))
        print("%s: the old file kept, the box %r names the file and the reason, and while it showed "
              "the disk held no new file" % (what, caption))


def refusing_case(sorvi, folders, rows, refusing):
    for job in JOBS:
        path = os.path.join(refusing.folder, NAMES[job])
        creator = start_job(sorvi, folders, job, path)
        whole = written(sorvi, job, path, rows)
        end_job(sorvi, creator)
        check(whole, "%s in a folder that refuses new files: %s does not hold the list" % (job, path))
        check(names(refusing.folder) == sorted(NAMES.values()),
              "%s in a folder that refuses new files: the folder holds %s" % (job, names(refusing.folder)))
        check(not os.listdir(folders.temporary()), "%s in a folder that refuses new files: left %r in the "
              "temporary folder" % (job, os.listdir(folders.temporary())))
        print("%s in a folder that refuses new files: written in place" % job)


def any_box(sorvi):
    app = sorvi.application()
    return any(window is not None and window.getRoleName() == "alert"
               for window in (app.getChildAtIndex(index) for index in range(app.childCount)))


def print_stopped_case(sorvi, folders, path, how):
    """A print over the old file at path, its progress sent away while it
    prints: the print ends, the old bytes stay, no box comes, and nothing is
    left in the temporary folder."""
    what = "a print whose progress went by %s, in %s" % (how, os.path.basename(os.path.dirname(path)))
    old = read(path)
    start_job(sorvi, folders, "print", path)
    progress = wait_for(lambda: progress_dialog(sorvi), "the print's progress", 120)
    if how == "Cancel":
        sorvi.click_async(sorvi.find("push button", "Cancel", progress))
    elif how == "Escape":
        # A real key, the keyboard's focus on no window (no window manager gives it one).
        subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=WAIT)
    else:
        close_window("Printing")
    asked = time.monotonic()
    print_item = sorvi.menu_item("Log Entries", "Print")
    wait_for(lambda: print_item.getState().contains(sorvi.pyatspi.STATE_ENABLED) and not progress_dialog(sorvi),
             "%s: the print to end" % what, 60)
    took = time.monotonic() - asked
    check(read(path) == old, "%s: the old file was replaced (%d bytes)" % (what, len(read(path))))
    check(not any_box(sorvi), "%s: a box came" % what)
    check(not os.listdir(folders.temporary()), "%s: left %r in the temporary folder"
          % (what, os.listdir(folders.temporary())))
    print("%s: the print ended %.2f s later, the old file kept" % (what, took))
    check(took <= END_BOUND + 5, "%s: the print took %.2f s to end" % (what, took))


def held_while_writing(sorvi, folders, path):
    """Holds the program stopped while its job holds the file or a staged
    copy of its new bytes."""
    pid = sorvi.process.pid
    held_until(pid, lambda: staged(pid, folders.temporary()) or path in staged(pid, os.path.dirname(path)),
               "the job to start writing %s" % path)


def report_exit_case(sorvi, folders, path):
    """Exit during a CSV report over the old file at path: the program ends
    normally, the old bytes stay, nothing is left in the temporary folder."""
    what = "Exit during a CSV report in %s" % os.path.basename(os.path.dirname(path))
    old = read(path)
    exit_item = sorvi.menu_item("Source", "Exit")  # found before the report's dialog, which is modal
    # Held as soon as the report may start: a short one would be over before the question has gone.
    start_job(sorvi, folders, "csv", path, lambda: held_while_writing(sorvi, folders, path))
    sorvi.click_async(exit_item)
    took = ends(sorvi, what)
    check(read(path) == old, "%s: the old file was replaced (%d bytes)" % (what, len(read(path))))
    check(not os.listdir(folders.temporary()), "%s: left %r in the temporary folder"
          % (what, os.listdir(folders.temporary())))
    print("%s: the program ended %.2f s later, the old file kept" % (what, took))
    check(took <= END_BOUND, "%s: took %.2f s (bound %.1f s)" % (what, took, END_BOUND))


def stop_cases(program, folders, plain, refusing):
    """The print and the report stopped while they write a long list: the
    progress sent away in a plain folder, and in one that refuses new files
    a Cancel, then Exit during a report."""
    sorvi = Sorvi(program, folders)
    try:
        sorvi.find("frame", "Sorvi")
        listed(sorvi, STOP_ROWS)
        if plain is not None:
            for how in ("Escape", "its title bar's close"):
                print_stopped_case(sorvi, folders, os.path.join(plain, NAMES["print"]), how)
        print_stopped_case(sorvi, folders, os.path.join(refusing, NAMES["print"]), "Cancel")
        report_exit_case(sorvi, folders, os.path.join(refusing, NAMES["csv"]))
    finally:
        sorvi.close()


def access_text(path):
    """What getfacl and getfattr -d say of the file; None where the file
    system takes no ACL or user attribute, or the tools are missing."""
    try:
        acl = subprocess.run(["getfacl", "--absolute-names", path], capture_output=True, text=True, timeout=WAIT)
        attributes = subprocess.run(["getfattr", "-d", "--absolute-names", path], capture_output=True, text=True,
                                    timeout=WAIT)
    except FileNotFoundError:
        return None
    return acl.stdout + attributes.stdout if acl.returncode == 0 and attributes.returncode == 0 else None


def give_access(path):
    """An entry of the plain user in the file's ACL (its mode unchanged) and a
    user attribute; false where that cannot be."""
    try:
        acl = subprocess.run(["setfacl", "-n", "-m", "u:%s:rw-" % PLAIN_USER, path], capture_output=True,
                             timeout=WAIT)
        os.setxattr(path, "user.note", b"kept")
    except (FileNotFoundError, OSError):
        return False
    return acl.returncode == 0


def link_case(sorvi, folders, rows, root, skipped):
    folder = os.path.join(root, "linked")
    os.makedirs(folder)
    targets = os.path.join(folder, "targets")
    os.makedirs(targets)
    old_files(targets, 0o604)
    accessed = all(give_access(os.path.join(targets, NAMES[job])) for job in JOBS)
    if not accessed:
        skipped.append("link: no ACL or user attribute here, the mode alone is checked")
    for job in JOBS:
        os.symlink(os.path.join("targets", NAMES[job]), os.path.join(folder, NAMES[job]))
    for job in JOBS:
        link = os.path.join(folder, NAMES[job])
        target = os.path.join(targets, NAMES[job])
        access = access_text(target)
        creator = start_job(sorvi, folders, job, link)
        whole = written(sorvi, job, target, rows)
        end_job(sorvi, creator)
        check(os.path.islink(link), "%s over a link: the link was replaced" % job)
        check(whole, "%s over a link: the file it points to does not hold the list" % job)
        check(os.stat(target).st_mode & 0o7777 == 0o604,
              "%s over a link: the file it points to has mode %o" % (job, os.stat(target).st_mode & 0o7777))
        check(not accessed or access_text(target) == access,
              "%s over a link: the ACL and attributes were\n%s\nand are\n%s" % (job, access, access_text(target)))
        check(names(folder) == sorted(list(NAMES.values()) + ["targets"]) and names(targets) == sorted(NAMES.values()),
              "%s over a link: left %s and %s" % (job, names(folder), names(targets)))
        print("%s over a link: the link kept, the file it points to written with its mode%s"
              % (job, ", ACL and attributes" if accessed else ""))


class SharedFolder:
    """A sticky folder that others may write (1777), holding a link of the
    plain user to a file that only root may read, and a file of that user."""

    def __init__(self, root):
        self.folder = os.path.join(root, "shared")
        self.root_only = os.path.join(root, "root-only.conf")
        self.why = None
        if os.geteuid() != 0:
            self.why = "only root may give a file to another user"
            return
        try:
            user = pwd.getpwnam(PLAIN_USER)
        except KeyError:
            self.why = "there is no user %s" % PLAIN_USER
            return
        os.makedirs(self.folder)
        os.chmod(self.folder, 0o1777)
        with open(self.root_only, "w") as secret:
            secret.write("root only\n")
        os.chmod(self.root_only, 0o600)
        os.symlink(self.root_only, os.path.join(self.folder, "link.csv"))
        with open(os.path.join(self.folder, "theirs.csv"), "w") as theirs:
            theirs.write("theirs\n")
        for name in ("link.csv", "theirs.csv"):
            os.lchown(os.path.join(self.folder, name), user.pw_uid, user.pw_gid)


def shared_case(sorvi, folders, shared):
    """A CSV report to each name of the shared folder: a box says why it is
    refused, and nothing is written."""
    for name, reason in (("link.csv", "such a link is not followed."), ("theirs.csv", "such a file is not replaced.")):
        what = "a CSV report to %s of %s in a sticky folder that others may write" % (name, PLAIN_USER)
        path = os.path.join(shared.folder, name)
        creator = start_job(sorvi, folders, "csv", path)
        box, _, text = alert(sorvi, ["Error opening file.", "File Name: " + path, reason, "Nothing was written.",
                                     "Error Code:13", "Permission denied"])
        answer(sorvi, box, "OK")
        end_job(sorvi, creator)
        check(read(shared.root_only) == b"root only\n", "%s: the file of root changed" % what)
        check(read(os.path.join(shared.folder, "theirs.csv")) == b"theirs\n", "%s: their file changed" % what)
        link = os.path.join(shared.folder, "link.csv")
        check(names(shared.folder) == ["link.csv", "theirs.csv"] and os.path.islink(link),
              "%s: the folder holds %s" % (what, names(shared.folder)))
        check(not os.listdir(folders.temporary()), "%s: left %r in the temporary folder"
              % (what, os.listdir(folders.temporary())))
        print("%s: refused, the box says %r" % (what, text))


class Prepared:
    """A folder that root made for the plain user's cases."""

    def __init__(self, folder):
        self.folder = folder
        self.why = None if refuses_new_files(folder) else "%s takes new files of this user" % folder


def small_list_cases(program, folders, chosen, cases, skipped, extra_env=None):
    """Each (case, made, run) of cases whose case is chosen: run(sorvi) on a
    list of the size given, or the reason why made could not be made."""
    sorvi = Sorvi(program, folders, extra_env=extra_env)
    try:
        sorvi.find("frame", "Sorvi")
        listed(sorvi, chosen["rows"])
        for case, made, run in cases:
            if case not in chosen["cases"]:
                continue
            if made is not None and made.why is not None:
                skipped.append("%s: %s" % (case, made.why))
                continue
            run(sorvi)
    finally:
        sorvi.close()


def prepare_user(folders, args):
    """The user folder with a small log and a long one, and their sessions; the small one opens."""
    small = os.path.join(folders.root, "big.log")
    write_log(small, args.rows)
    long_log = os.path.join(folders.root, "long.log")
    write_log(long_log, STOP_ROWS)
    seed(args.sorvi, folders)
    add_session(folders, BIG_SESSION, "tavo_file_source", small)
    add_session(folders, STOP_SESSION, "tavo_file_source", long_log)
    make_default(folders, BIG_SESSION)


def root_cases(args, chosen, skipped):
    folders = UserFolders()
    made = []
    try:
        prepare_user(folders, args)
        disk = FullDisk(folders.root)
        refusing_disk = FullDisk(folders.root, refusing=True, name="full-refusing")
        refusing = RefusingFolder(folders.root)
        shared = SharedFolder(folders.root)
        made = [disk, refusing_disk, refusing]
        small_list_cases(args.sorvi, folders, {"rows": args.rows, "cases": chosen}, [
            ("full", disk, lambda sorvi: full_disk_case(sorvi, folders, disk)),
            ("full", refusing_disk, lambda sorvi: full_disk_case(
                sorvi, folders, refusing_disk, "a full disk whose folder takes no new file")),
            ("refusing", refusing, lambda sorvi: refusing_case(sorvi, folders, args.rows, refusing)),
            ("link", None, lambda sorvi: link_case(sorvi, folders, args.rows, folders.root, skipped)),
            ("shared", shared, lambda sorvi: shared_case(sorvi, folders, shared)),
        ], skipped)
        if "stops" in chosen and refusing.why is None:
            plain = os.path.join(folders.root, "plain")
            os.makedirs(plain)
            old_files(plain)
            make_default(folders, STOP_SESSION)
            stop_cases(args.sorvi, folders, plain, refusing.folder)
        elif "stops" in chosen:
            skipped.append("stops: " + refusing.why)
    finally:
        for each in made:
            each.remove()
        folders.remove()


def plain_user_cases(args, base):
    """As the plain user, in the folders of root that base holds."""
    folders = UserFolders()
    try:
        prepare_user(folders, args)
        disk = Prepared(os.path.join(base, "full"))
        refusing = Prepared(os.path.join(base, "refusing"))
        for made in (disk, refusing):
            check(made.why is None, made.why or "")
        small_list_cases(args.sorvi, folders, {"rows": args.rows, "cases": ("full",)}, [
            ("full", disk, lambda sorvi: full_disk_case(sorvi, folders, disk, "a full disk, in a folder of root")),
        ], [])
        small_list_cases(args.sorvi, folders, {"rows": args.rows, "cases": ("unreadable",)}, [
            ("unreadable", refusing, lambda sorvi: opening_failure_case(
                sorvi, folders, os.path.join(refusing.folder, WRITE_ONLY), "a write-only file",
                ["must allow to be read as well as written.", "Error Code:13", "Permission denied"])),
        ], [])
        temporary = os.path.join(base, "temporary")
        small_list_cases(args.sorvi, folders, {"rows": args.rows, "cases": ("temporary",)}, [
            ("temporary", refusing, lambda sorvi: opening_failure_case(
                sorvi, folders, os.path.join(refusing.folder, NAMES["csv"]), "a temporary folder of root",
                ["the temporary folder %s first. That folder failed." % temporary, "Error Code:13"])),
        ], [], {"TMPDIR": temporary})
        make_default(folders, STOP_SESSION)
        stop_cases(args.sorvi, folders, None, refusing.folder)
    finally:
        folders.remove()


def opening_failure_case(sorvi, folders, path, what, said):
    """A CSV report into a file of a folder that takes no new file, which
    cannot be opened: the box says why, and the file stays."""
    what = "a report over %s" % what
    old = read(path) if os.access(path, os.R_OK) else None
    creator = start_job(sorvi, folders, "csv", path)
    box, _, text = alert(sorvi, ["Error opening file.", "File Name: " + path] + said)
    answer(sorvi, box, "OK")
    end_job(sorvi, creator)
    check(old is None or read(path) == old, "%s: the file changed" % what)
    print("%s: the box says %r" % (what, text))


def run_as_plain_user(args):
    """This script again as the plain user, in folders of root that hold the
    user's files; why it could not run, or None once it passed."""
    try:
        user = pwd.getpwnam(PLAIN_USER)
    except KeyError:
        return "there is no user %s" % PLAIN_USER
    owner = (user.pw_uid, user.pw_gid)
    as_user = ["setpriv", "--reuid=%d" % owner[0], "--regid=%d" % owner[1], "--clear-groups", "--"]
    program, script = os.path.abspath(args.sorvi), os.path.abspath(__file__)
    if subprocess.run(as_user + ["test", "-x", program, "-a", "-r", script], timeout=WAIT).returncode != 0:
        return "the user %s may not run %s or read %s" % (PLAIN_USER, program, script)
    base = tempfile.mkdtemp(prefix="sorvi-e2e-plain-")
    disk = None
    try:
        os.chmod(base, 0o755)
        home = os.path.join(base, "home")
        os.makedirs(home)
        os.chown(home, *owner)
        refusing = os.path.join(base, "refusing")
        os.makedirs(refusing)
        old_files(refusing, owner=owner)
        with open(os.path.join(refusing, WRITE_ONLY), "w") as write_only:
            write_only.write("old write-only\n")
        os.chown(os.path.join(refusing, WRITE_ONLY), *owner)
        os.chmod(os.path.join(refusing, WRITE_ONLY), 0o220)
        os.makedirs(os.path.join(base, "temporary"))  # root's: the user may not write in it
        disk = FullDisk(base, owner=owner)
        if disk.why is not None:
            return disk.why
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "LANG": "C.UTF-8"}
        command = as_user + ["dbus-run-session", "--", "/usr/bin/python3", script, "--sorvi", program,
                             "--rows", str(args.rows), "--plain-user-folder", base]
        ran = subprocess.run(command, env=env, capture_output=True, text=True, timeout=900)
        for line in ran.stdout.splitlines():
            print("as %s: %s" % (PLAIN_USER, line))
        check(ran.returncode == 0, "as %s: exit code %d\n%s" % (PLAIN_USER, ran.returncode, ran.stderr[-3000:]))
        return None
    finally:
        if disk is not None:
            disk.remove()
        shutil.rmtree(base, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sorvi", required=True)
    parser.add_argument("--rows", type=int, default=3000, help="rows of the list")
    parser.add_argument("--case", action="append",
                        choices=("full", "refusing", "link", "shared", "stops", "plain-user"),
                        help="only this case (again for more); all by default")
    parser.add_argument("--plain-user-folder", help=argparse.SUPPRESS)  # the run as the plain user
    args = parser.parse_args()
    if args.plain_user_folder:
        return run_on_display(lambda: plain_user_cases(args, args.plain_user_folder))
    chosen = args.case or ("full", "refusing", "link", "shared", "stops", "plain-user")
    skipped = []
    result = run_on_display(lambda: root_cases(args, chosen, skipped))
    if result == 0 and "plain-user" in chosen:
        if os.geteuid() != 0:
            skipped.append("plain user: only root may run the program as another user")
        else:
            try:
                why = run_as_plain_user(args)
            except Failure as failure:
                print("FAILED: %s" % failure, file=sys.stderr)
                return 1
            if why is not None:
                skipped.append("plain user: " + why)
    for reason in skipped:
        print("skipped: " + reason)
    return result


if __name__ == "__main__":
    sys.exit(main())
