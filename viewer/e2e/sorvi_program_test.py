"""The program from outside: the usage box and exit codes, --reset, the trace
of --debug-level, and a normal end.

  dbus-run-session -- /usr/bin/python3 sorvi_program_test.py --sorvi <build>/viewer/sorvi
"""

import argparse
import os
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvi_driver import Failure, Sorvi, UserFolders, run_on_display, wait_for  # noqa: E402

SECRET = "Pw-e2e-Secret"


def check(condition, text):
    if not condition:
        raise Failure(text)


def run(program, folders, args=(), extra_env=None):
    return Sorvi(program, folders, args, extra_env)


def quit_program(sorvi):
    sorvi.click_async(sorvi.menu_item("Source", "Exit"))
    code = sorvi.wait_exit()
    check(code == 0, "exit code %d after Exit" % code)


def usage_cases(program):
    # (arguments, exit code, trace line expected on standard error or None for no trace at all)
    cases = ((["--help"], 0, None), (["--bogus"], 2, None), (["--debug-level", "x"], 2, None),
             (["--debug-level", "3", "--help"], 0, "DEBUG LEVEL/MASK : 3, 0x1"))
    for args, code, trace in cases:
        folders = UserFolders()
        sorvi = run(program, folders, args)
        try:
            box = sorvi.find("alert", "Sorvi Executable")
            frames = [sorvi.application().getChildAtIndex(i).name for i in range(sorvi.application().childCount)]
            check("Sorvi" not in frames, "%s: a main window beside the usage box" % args)
            sorvi.click_async(sorvi.find("push button", "OK", box))
            check(sorvi.wait_exit() == code, "%s: exit code %s, not %d" % (args, sorvi.process.returncode, code))
            out = sorvi.stdout()
            check(out.startswith("USAGE: %s [options]\n" % program), "%s: usage on standard output: %r" % (args, out))
            check("--reset" in out and "Reset application setting to factory defaults" in out, "--reset not listed")
            check("\t" not in out, "tab in the usage")
            if trace is None:
                check("DEBUG" not in sorvi.stderr(), "%s: trace without --debug-level" % args)
            else:
                check(trace in sorvi.stderr(), "%s: no trace on standard error" % args)
        finally:
            sorvi.close()
            folders.remove()


def check_started_once(sorvi, folders):
    """The window belongs to the process that was started (found by its pid),
    which runs the program as it was started: with the environment it was
    given (no GLIBC_TUNABLES added), its arguments, and its own name (a
    program that starts itself again through /proc/self/exe is named "exe")."""
    with open("/proc/%d/environ" % sorvi.process.pid, "rb") as f:
        environment = dict(entry.partition(b"=")[::2] for entry in f.read().split(b"\0")[:-1])
    given = {os.fsencode(name): os.fsencode(value) for name, value in folders.environment().items()}
    check(environment == given, "environment after the start: added %r, lost %r" % (
        sorted(set(environment.items()) - set(given.items())), sorted(set(given.items()) - set(environment.items()))))
    with open("/proc/%d/cmdline" % sorvi.process.pid, "rb") as f:
        arguments = f.read().split(b"\0")[:-1]
    check(arguments == [os.fsencode(a) for a in sorvi.process.args], "arguments after the start: %r" % arguments)
    with open("/proc/%d/comm" % sorvi.process.pid) as f:
        name = f.read().strip()
    check(name == os.path.basename(sorvi.process.args[0])[:15], "the process is named %r" % name)


def start_and_quit(program, folders):
    """A start that seeds the user folder, and a normal end."""
    sorvi = run(program, folders)
    try:
        sorvi.find("frame", "Sorvi")
        check_started_once(sorvi, folders)
        quit_program(sorvi)
    finally:
        sorvi.close()


def session_items(sorvi):
    title = sorvi.menu_item("Source", "Exit").parent
    return [item.name for item in sorvi.find_all("menu item", title)]


def dump(path):
    with sqlite3.connect("file:%s?mode=ro" % path, uri=True) as db:
        return list(db.iterdump())


def reset_case(program):
    folders = UserFolders()
    try:
        start_and_quit(program, folders)
        with sqlite3.connect(os.path.join(folders.data, "sessionsdb.db")) as db:
            db.execute("INSERT INTO tel_sessions (session_name, is_default) VALUES ('extra', 0)")
        with sqlite3.connect(os.path.join(folders.data, "export_settings.dat")) as db:
            db.execute("UPDATE param_value SET param_value = param_value || '9'")

        sorvi = run(program, folders, ["--reset"])
        try:
            sorvi.find("frame", "Sorvi")
            items = session_items(sorvi)
            check(items == ["New source...", "Default", "Exit"], "after --reset the Source menu shows %r" % items)
            quit_program(sorvi)
        finally:
            sorvi.close()
        defaults = os.path.join(os.path.dirname(os.path.abspath(program)), "defaults")
        for name in ("sessionsdb.db", "export_settings.dat"):
            check(dump(os.path.join(folders.data, name)) == dump(os.path.join(defaults, name)),
                  name + " differs from its default after --reset")
    finally:
        folders.remove()


def trace_case(program):
    folders = UserFolders()
    trace = os.path.join(folders.root, "trace.txt")
    try:
        start_and_quit(program, folders)
        # A default session whose ODBC source has a password; stored in clear, as an older file has it.
        with sqlite3.connect(os.path.join(folders.data, "sessionsdb.db")) as db:
            db.execute("UPDATE tel_sessions SET is_default = 0")
            db.execute("INSERT INTO tel_sessions (session_id, session_name, is_default) VALUES (7, 'Remote', 1)")
            db.execute("INSERT INTO tavo_odbc_source VALUES (7, ?)", ("odbc://nodsn?user=viewer&pass=" + SECRET,))

        sorvi = run(program, folders, ["--debug-level", "3"], {"YTRACE_FILE": trace})
        try:
            failed = sorvi.find("alert", lambda text: True)
            sorvi.click_async(sorvi.find("push button", "No", failed))
            sorvi.click_async(sorvi.menu_item("Tools", "Edit Sources"))
            dialog = sorvi.find("dialog", "Log Source Configuration")
            sorvi.click(sorvi.find("push button", "Close", dialog))
            wait_for(lambda: not dialog.getState().contains(sorvi.pyatspi.STATE_SHOWING), "the dialog to close")
            quit_program(sorvi)
        finally:
            sorvi.close()
        with open(trace, encoding="utf-8", errors="replace") as text:
            traced = text.read()
        check("DEBUG LEVEL/MASK : 3, 0x1" in traced, "no level-3 trace in YTRACE_FILE: %r" % traced[:300])
        for output, where in ((traced, "the trace"), (sorvi.stderr(), "standard error"), (sorvi.stdout(), "standard output")):
            check(SECRET not in output, "the password shows in " + where)
    finally:
        folders.remove()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sorvi", required=True)
    args = parser.parse_args()

    def cases():
        usage_cases(args.sorvi)
        reset_case(args.sorvi)
        trace_case(args.sorvi)
    return run_on_display(cases)


if __name__ == "__main__":
    sys.exit(main())
