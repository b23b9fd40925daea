"""End to end: a user starts sorvi on an empty user folder, composes a session
of two Tavo log files in the session dialog, opens it, reads the merged rows,
filters them, writes a CSV report, opens the session twice more (every window
lies inside the workspace), and quits; a second start in German shows the
German menu titles and session dialog.

  dbus-run-session -- /usr/bin/python3 sorvi_e2e.py --sorvi <build>/viewer/sorvi \\
      --examples viewer/examples --expected viewer/e2e/expected_report.csv [--screenshot main-window.png]
"""

import argparse
import os
import sqlite3
import stat
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvi_driver import Failure, Sorvi, UserFolders, run_on_display, screenshot, wait_for  # noqa: E402

USER_FILES = ["sorviconfig.dat", "export_settings.dat", "tfilegroup.dat", "ohfilegroup.dat",
              "filtersdb.db", "sessionsdb.db"]
SESSION = "Two hosts"
# The two example files merged by time: (source, timestamp) per row.
MERGED = [("HOSTA", "14-03-2016 09:05.00"), ("HOSTB", "14-03-2016 09:10.00"), ("HOSTA", "14-03-2016 09:20.00"),
          ("HOSTB", "14-03-2016 09:45.00"), ("HOSTA", "14-03-2016 10:02.00"), ("HOSTB", "14-03-2016 10:30.00")]
FILTERED = [row for row in MERGED if row[0] == "HOSTB"]
REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ENGLISH_TITLES = ["Source", "Tools", "Window", "Help"]
GERMAN_TITLES = ["Quelle", "Werkzeuge", "Fenster", "Hilfe"]


def check(condition, text):
    if not condition:
        raise Failure(text)


def check_seeded(folders):
    mode = stat.S_IMODE(os.stat(folders.data).st_mode)
    check(mode == 0o700, "user folder mode %o" % mode)
    for name in USER_FILES:
        path = os.path.join(folders.data, name)
        check(os.path.isfile(path), name + " not seeded")
        check(stat.S_IMODE(os.stat(path).st_mode) == 0o600, name + " not 0600")
        with open(path, "rb") as data:
            check(data.read(16) == b"SQLite format 3\x00", name + " is not an SQLite 3 file")
        with sqlite3.connect("file:%s?mode=ro" % path, uri=True) as db:
            check(db.execute("SELECT count(*) FROM SQLiteDbVersionT").fetchone()[0] == 1,
                  name + " has no version row")


def menu_titles(sorvi):
    bar = sorvi.menu_bar()
    return [item.name for item in sorvi.find_all("menu item", bar) if item.parent == bar]


def add_file(sorvi, dialog, path):
    sorvi.click_async(sorvi.find("push button", "Add", dialog))
    chooser = sorvi.find("dialog", "Select File")
    sorvi.set_text(sorvi.find("text", "File Name", chooser), path)
    sorvi.click(sorvi.find("push button", "OK", chooser))
    sorvi.find("table cell", path, dialog)


def save_session(sorvi, dialog, name):
    # The button's menu is a popup, which the accessibility bus does not list: its mnemonic chooses "Save As...".
    save = sorvi.find("push button", "Save", dialog)
    sorvi.click_async(save)
    wait_for(lambda: save.getState().contains(sorvi.pyatspi.STATE_PRESSED), "the Save menu to open")
    sorvi.key("a")
    ask = sorvi.find("dialog", "Session Name")
    sorvi.set_text(sorvi.find("text", "Name", ask), name)
    sorvi.click(sorvi.find("push button", "OK", ask))


def compose_session(sorvi, files):
    sorvi.click_async(sorvi.menu_item("Tools", "Edit Sources"))
    dialog = sorvi.find("dialog", "Log Source Configuration")
    sorvi.find("check box", "Read System Journal", dialog)
    for path in files:
        add_file(sorvi, dialog, path)
    save_session(sorvi, dialog, SESSION)
    sorvi.click(sorvi.find("push button", "Close", dialog))
    wait_for(lambda: not dialog.getState().contains(sorvi.pyatspi.STATE_SHOWING), "the session dialog to close")


def open_session(sorvi, files):
    sorvi.click(sorvi.menu_item("Source", SESSION))
    # The caption is matched by file name: long paths are cut.
    names = [os.path.basename(path) for path in files]
    window = sorvi.find("frame", lambda text: names[0] in text and names[1] in text, showing=False)
    return window, sorvi.find("tree", "Log entries", window)


def column_names(sorvi, tree):
    names = [column.name for column in sorvi.find_all("table column header", tree)]
    return names if "Source" in names and "Timestamp" in names else None


def check_rows(sorvi, tree, expected):
    # The view rebuilds its rows after a filter: read the header once it stands.
    header = wait_for(lambda: column_names(sorvi, tree), "the column headers")
    source, stamp = header.index("Source"), header.index("Timestamp")
    rows = wait_for(lambda: sorvi.rows(tree) if len(sorvi.rows(tree)) == len(expected) else None,
                    "%d rows" % len(expected))
    shown = [(row[source], row[stamp]) for row in rows]
    check(shown == expected, "rows: %r" % shown)


def filter_source(sorvi, host):
    sorvi.click_async(sorvi.menu_item("Log Entries", "Filter"))
    dialog = sorvi.find("dialog", "Sorvi Filter")
    sorvi.click(sorvi.find("check box", "Source", dialog))
    sorvi.set_text(sorvi.find("text", "Source", dialog), host)
    sorvi.click_async(sorvi.find("push button", "OK", dialog))


def choose_csv(sorvi, dialog):
    """The report type in the report settings, in its group "Report": Return on its row opens the value editor."""
    settings = sorvi.find("tree", "Report settings", dialog)
    sorvi.click_at(sorvi.find("table cell", "Report", settings))
    sorvi.key("Right")
    sorvi.click_at(sorvi.find("table cell", "Report type", settings))
    sorvi.key("Return")
    editor = sorvi.find("dialog", "Report type")
    sorvi.click_at(sorvi.find("combo box", lambda text: True, editor))
    sorvi.key("Home")
    sorvi.key("Return")
    sorvi.click_async(sorvi.find("push button", "OK", editor))
    wait_for(lambda: not editor.getState().contains(sorvi.pyatspi.STATE_SHOWING), "the value editor to close")


def write_report(sorvi, path):
    sorvi.click_async(sorvi.menu_item("Log Entries", "Create Report"))
    dialog = sorvi.find("dialog", "Report Creator")
    choose_csv(sorvi, dialog)
    sorvi.set_text(sorvi.find("text", "File Name", dialog), path)
    sorvi.click_async(sorvi.find("push button", "Export", dialog))
    done = sorvi.find("alert", "INFORMATION")
    sorvi.click_async(sorvi.find("push button", "OK", done))
    # Close is refused while the export still runs, which ends only after the box.
    close = sorvi.find("push button", "Close", dialog)

    def closed():
        if dialog.getState().contains(sorvi.pyatspi.STATE_SHOWING):
            sorvi.click_async(close)
            time.sleep(0.5)
            return False
        return True
    wait_for(closed, "the report dialog to close")


def check_report(path, expected, examples):
    with open(path, encoding="utf-8") as written:
        text = written.read().replace(examples, "<examples>")
    with open(expected, encoding="utf-8") as wanted:
        check(text == wanted.read(), "report differs from %s:\n%s" % (expected, text))


def extents(sorvi, acc):
    box = acc.queryComponent().getExtents(sorvi.pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.x + box.width, box.y + box.height


def log_windows(workspace):
    frames = [workspace.getChildAtIndex(index) for index in range(workspace.childCount)]
    return [frame for frame in frames if frame is not None and frame.getRoleName() == "frame"]


def check_windows_inside(sorvi, count):
    """Opens the session until `count` log windows are open; each lies wholly inside the workspace."""
    workspace = sorvi.find("layered pane", "workspace")
    frames = log_windows(workspace)
    while len(frames) < count:
        sorvi.click(sorvi.menu_item("Source", SESSION))
        opened = len(frames) + 1
        frames = wait_for(lambda: log_windows(workspace) if len(log_windows(workspace)) == opened else None,
                          "log window %d" % opened)
    left, top, right, bottom = extents(sorvi, workspace)
    for frame in frames:
        x, y, x_end, y_end = extents(sorvi, frame)
        check(left <= x and top <= y and x_end <= right and y_end <= bottom,
              "window %r at %r outside the workspace %r" % (frame.name, (x, y, x_end, y_end),
                                                           (left, top, right, bottom)))


def quit_program(sorvi):
    sorvi.click_async(sorvi.menu_item("Source", "Exit"))
    code = sorvi.wait_exit()
    check(code == 0, "exit code %d" % code)


def set_language(folders, language):
    with sqlite3.connect(os.path.join(folders.data, "sorviconfig.dat")) as db:
        db.execute("UPDATE param_value SET param_value = ? WHERE param_id = "
                   "(SELECT param_id FROM parameter WHERE param_code_name = 'CHOOSE_LANGUAGE')", (str(language),))


def english_run(args, folders):
    files = [os.path.join(os.path.abspath(args.examples), name) for name in ("hosta.log", "hostb.log")]
    sorvi = Sorvi(args.sorvi, folders)
    try:
        sorvi.find("frame", "Sorvi")
        check_seeded(folders)
        titles = menu_titles(sorvi)
        check([t for t in titles if t in ENGLISH_TITLES] == ENGLISH_TITLES, "menu titles %r" % titles)
        # The default session opened itself, empty; the user closes it.
        sorvi.click(sorvi.menu_item("Window", "Close All Windows"))
        compose_session(sorvi, files)
        window, tree = open_session(sorvi, files)
        check_rows(sorvi, tree, MERGED)
        if args.screenshot:
            # The picture is published: its caption must not show where the repository was checked out.
            check(REPOSITORY not in window.name, "the caption names the working folder: %r" % window.name)
            sorvi.key("Escape")
            screenshot(args.screenshot, "Sorvi")
        filter_source(sorvi, "HOSTB")
        check_rows(sorvi, tree, FILTERED)
        report = os.path.join(folders.root, "report.csv")
        write_report(sorvi, report)
        check_report(report, args.expected, os.path.abspath(args.examples))
        check_windows_inside(sorvi, 3)
        quit_program(sorvi)
    finally:
        sorvi.close()


def german_run(args, folders):
    set_language(folders, 2)
    sorvi = Sorvi(args.sorvi, folders)
    try:
        sorvi.find("frame", "Sorvi")
        titles = wait_for(lambda: menu_titles(sorvi) if "Quelle" in menu_titles(sorvi) else None, "German menus")
        check([t for t in titles if t in GERMAN_TITLES] == GERMAN_TITLES, "German menu titles %r" % titles)
        sorvi.click_async(sorvi.menu_item("Werkzeuge", "Quellen bearbeiten"))
        dialog = sorvi.find("dialog", "Konfiguration der Protokollquellen")
        sorvi.find("check box", "Systemjournal lesen", dialog)
        sorvi.key("Escape")
        wait_for(lambda: not dialog.getState().contains(sorvi.pyatspi.STATE_SHOWING), "the session dialog to close")
        sorvi.click_async(sorvi.menu_item("Quelle", "Beenden"))
        check(sorvi.wait_exit() == 0, "exit code after Beenden")
    finally:
        sorvi.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sorvi", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--expected", required=True, help="the CSV report of the filtered rows")
    parser.add_argument("--screenshot")
    args = parser.parse_args()

    def runs():
        folders = UserFolders()
        try:
            english_run(args, folders)
            german_run(args, folders)
        finally:
            folders.remove()
    return run_on_display(runs)


if __name__ == "__main__":
    sys.exit(main())
