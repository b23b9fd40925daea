#!/usr/bin/env python3
"""Measures the built sorvi on a very large Tavo log, from outside, as a user gets it.

Generates a log of N lines (default 10,000,000, about 534 MB) with the
generator of tavo_log_bench.py, composes a session of that one file in the
session dialog of the built program and opens it from the Source menu, each
run in a fresh process. While the window reads and fills its list, the
program is pinged every 50 ms over the accessibility bus with calls that its
GUI thread answers at next to no cost (the workspace's child count, then the
list's row count; once a second the count of its top-level windows); between
pings the bench waits. Each call's latency is recorded on its own, those of
the walk that finds the new window's list too: a call that waits is a pause
of the program, counted from the moment it was sent, so a pause may have
begun up to one interval earlier. The log counts as listed at the first
answer whose row count is N. The process's VmRSS and VmHWM are sampled all
along.

The listed log is then refreshed from the tool bar, pinged in the same way
until the Refresh is over: it runs as a job of the window after its
button's action has been answered, the button disabled until it ends.

Printed per run and as median (min-max) over --runs: the time until listed,
the longest pause, every pause over 0.5 s (when, and between which states
of the list), the peak RSS, the peak growth per entry, the time the Refresh
took, its longest pause and its own peak RSS (the peak is reset before it),
the RSS a second after it, and the RSS a second after the log window was
closed. A message box during the open or the Refresh (a log that does not
fit in memory) is reported and answered No.

With --memory-limit MB each run's program runs in a memory cgroup of that
limit below the cgroup of this process (cgroup v1, or v2 with the memory
controller enabled there; making it needs root).

Needs: Xvfb, dbus-run-session (dbus), at-spi2-core, python3-pyatspi and
gir1.2-atspi-2.0, xdotool; the same as the end-to-end tests in viewer/e2e/.
A missing one is named and the bench skips (exit code 77).

With --sqlite the window keeps its entries in the SQLite entry storage.

Usage: bench/big_log_bench.py [-n N] [--runs 3] [--binary build/viewer/sorvi] [--log FILE] [--memory-limit MB] [--sqlite]
Targets: peak RSS under 2.5 GB; no pause over 0.5 s, in the open and in the
Refresh; under a memory limit, a Refresh that completes with a peak within
10 % of the open's.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "viewer", "e2e"))
import tavo_log_bench  # noqa: E402

SKIP = 77
SESSION = "Big log"
INTERVAL = 0.05  # seconds between pings
STATE_ENABLED = 8  # the bit of an enabled object in its accessible state
LONG_PAUSE = 0.5
PEAK_TARGET_MB = 2500
REFRESH_SHARE_TARGET = 10.0  # per cent above the open's peak, under a memory limit
CALL_TIMEOUT_MS = 600000  # a pause of minutes is still measured
SETTLE = 3.0  # seconds of pings after listing
CLOSED_SETTLE = 1.0  # seconds between closing the window and reading the RSS
SYSTEM_PYTHON = "/usr/bin/python3"
INNER = "BIG_LOG_BENCH_ON_OWN_BUS"
ROOT = "/org/a11y/atspi/accessible/root"  # the program's accessible object, its top-level windows its children


def missing_tools():
    missing = [tool for tool in ("Xvfb", "xdotool", "dbus-run-session") if shutil.which(tool) is None]
    try:
        import pyatspi  # noqa: F401
        from gi.repository import Gio  # noqa: F401
    except ImportError as error:
        missing.append("python3-pyatspi / gir1.2-atspi-2.0 (%s)" % error)
    return missing


def count_lines(path):
    lines = 0
    with open(path, "rb") as data:
        for block in iter(lambda: data.read(1 << 24), b""):
            lines += block.count(b"\n")
    return lines


class Memory(threading.Thread):
    """Samples VmRSS and VmHWM of one process (kB) until stopped."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.path = "/proc/%d/status" % pid
        self.samples = []  # (monotonic time, rss kB)
        self.hwm = 0
        self.done = threading.Event()

    def read(self):
        fields = {}
        try:
            with open(self.path) as status:
                for line in status:
                    name, _, value = line.partition(":")
                    if name in ("VmRSS", "VmHWM"):
                        fields[name] = int(value.split()[0])
        except OSError:
            return None
        return fields

    def run(self):
        while not self.done.is_set():
            fields = self.read()
            if fields:
                self.samples.append((time.monotonic(), fields.get("VmRSS", 0)))
                self.hwm = max(self.hwm, fields.get("VmHWM", 0))
            self.done.wait(INTERVAL)

    def stop(self):
        fields = self.read()
        if fields:
            self.hwm = max(self.hwm, fields.get("VmHWM", 0))
        self.done.set()
        self.join()

    def reset_peak(self):
        """VmHWM starts again from the current RSS."""
        with open(self.path.replace("status", "clear_refs"), "w") as clear:
            clear.write("5")

    def rss_at(self, moment):
        """The last sample at or before moment (kB)."""
        before = [rss for when, rss in self.samples if when <= moment]
        return before[-1] if before else 0


class Bus:
    """Raw calls to the program's accessible objects: each one goes to the program,
    never to a cache, and is answered by its GUI thread."""

    def __init__(self, bus_name):
        from gi.repository import Gio, GLib
        self.Gio, self.GLib = Gio, GLib
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        self.connection = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.name = bus_name
        self.answers = []  # (sent, latency) of every call but actions

    def call(self, path, interface, method, args=None, reply=None, timed=True):
        sent = time.monotonic()
        variant = self.connection.call_sync(self.name, path, interface, method, args,
                                            self.GLib.VariantType(reply) if reply else None,
                                            self.Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None)
        if timed:
            self.answers.append((sent, time.monotonic() - sent))
        return variant.unpack() if variant is not None else None

    def property(self, path, interface, name):
        return self.call(path, "org.freedesktop.DBus.Properties", "Get",
                         self.GLib.Variant("(ss)", (interface, name)), "(v)")[0]

    def child_count(self, path):
        return self.property(path, "org.a11y.atspi.Accessible", "ChildCount")

    def children(self, path):
        return [child for _, child in self.call(path, "org.a11y.atspi.Accessible", "GetChildren", None, "(a(so))")[0]]

    def role(self, path):
        return self.call(path, "org.a11y.atspi.Accessible", "GetRoleName", None, "(s)")[0]

    def name_of(self, path):
        return self.property(path, "org.a11y.atspi.Accessible", "Name")

    def rows(self, path):
        return self.property(path, "org.a11y.atspi.Table", "NRows")

    def do_action(self, path):
        """Runs the object's first action; the answer comes once the command is over."""
        self.call(path, "org.a11y.atspi.Action", "DoAction", self.GLib.Variant("(i)", (0,)), "(b)", timed=False)

    def enabled(self, path):
        """Whether the object is enabled; an untimed call."""
        states = self.call(path, "org.a11y.atspi.Accessible", "GetState", None, "(au)", timed=False)[0]
        return bool(states[0] >> STATE_ENABLED & 1)

    def do_action_in_background(self, path):
        """do_action on a thread of its own; the event is set once it is answered."""
        answered = threading.Event()

        def act():
            try:
                self.do_action(path)
            except self.GLib.Error:
                pass  # the program ended
            finally:
                answered.set()
        threading.Thread(target=act, daemon=True).start()
        return answered

    def box(self):
        """The path of a message box the program shows, or None."""
        for window in self.children(ROOT):
            if self.role(window) in ("alert", "alert message"):  # the program's own name, or the registry's
                return window
        return None

    def box_text_and_no(self, box):
        """The box's text, and the path of its No button (or None)."""
        texts, no = [], None
        for child in self.children(box):
            role = self.role(child)
            if role == "label":
                texts.append(self.name_of(child))
            elif role == "panel":  # the buttons
                found = [button for button in self.children(child) if self.role(button) == "push button"
                         and self.name_of(button).replace("&", "") == "No"]
                no = found[0] if found else no
        return " ".join(texts), no

    def close(self):
        self.connection.close_sync(None)


class Pinger:
    """Pings at a steady rate and follows the log window: the workspace until the
    window is there, then the list until it holds every row; once a second it
    counts the program's top-level windows, which a message box raises. Every
    call is timed on its own, the walks that find the list or read a box too:
    one call is one question the GUI thread answers at next to no cost."""

    def __init__(self, bus, workspace, frames_before, lines):
        self.bus, self.workspace, self.frames_before, self.lines = bus, workspace, frames_before, lines
        self.window = None
        self.tree = None
        self.pings = []  # (sent, latency, state after the answer) of each call
        self.listed_at = None
        self.refused = None  # the text of a message box that came instead
        self.box_checked = 0.0
        self.windows_before = bus.child_count(ROOT)

    def state(self, rows=None):
        if self.window is None:
            return "no window"
        if rows is None:
            return "window, list not found"
        if rows == 0:
            return "reading (0 rows)"
        return "%d rows" % rows

    def find_tree(self, path, depth=0):
        if self.bus.role(path) == "tree" and self.bus.name_of(path) == "Log entries":
            return path
        if depth > 6:
            return None
        for child in self.bus.children(path):
            found = self.find_tree(child, depth + 1)
            if found:
                return found
        return None

    def ping(self, pings, start):
        """Asks for the state the window shows, and records each call of it in pings; that state."""
        first = len(self.bus.answers)
        if self.tree is None:
            frames = self.bus.child_count(self.workspace)
            if self.window is None and frames > self.frames_before:
                self.window = self.bus.children(self.workspace)[-1]
            if self.window is not None:
                self.tree = self.find_tree(self.window)
        state = self.state(self.bus.rows(self.tree) if self.tree is not None else None)
        self.record(pings, start, first, state)
        return state

    def record(self, pings, start, first, state):
        pings.extend((sent - start, latency, state) for sent, latency in self.bus.answers[first:])
        del self.bus.answers[first:]

    def answer_box(self, pings, start):
        """Once a second: where the program has more top-level windows than
        before, a message box is taken as the answer, told and answered No;
        True then."""
        if time.monotonic() - self.box_checked < 1.0:
            return False
        self.box_checked = time.monotonic()
        first = len(self.bus.answers)
        box = self.bus.box() if self.bus.child_count(ROOT) > self.windows_before else None
        text, no = self.bus.box_text_and_no(box) if box is not None else (None, None)
        self.record(pings, start, first, pings[-1][2] if pings else self.state())
        if box is None:
            return False
        self.refused = " ".join(text.split())
        if no is not None:
            self.bus.do_action_in_background(no)
        return True

    def run(self, start, deadline):
        while time.monotonic() < deadline:
            sent = time.monotonic()
            state = self.ping(self.pings, start)
            if self.listed_at is None and state == self.state(self.lines):
                self.listed_at = time.monotonic() - start
                deadline = min(deadline, time.monotonic() + SETTLE)
            if self.answer_box(self.pings, start):
                return
            time.sleep(max(0.0, INTERVAL - (time.monotonic() - sent)))

    def run_until(self, over, start, deadline):
        """Pings until over() holds; the pings (sent, latency, state)."""
        pings = []
        while not over() and time.monotonic() < deadline:
            sent = time.monotonic()
            self.ping(pings, start)
            if self.answer_box(pings, start):
                break
            time.sleep(max(0.0, INTERVAL - (time.monotonic() - sent)))
        return pings

    def pauses(self, limit):
        """(sent, seconds, state before, state after) of every ping that waited longer than limit."""
        found = []
        before = "opening"
        for sent, latency, state in self.pings:
            if latency > limit:
                found.append((sent, latency, before, state))
            before = state
        return found


def tool_button(bus, frame, name):
    """The button of the main window's tool bars with that name; the workspace,
    which holds the list, is not walked."""
    for bar in bus.children(frame):
        if bus.role(bar) != "tool bar":
            continue
        for child in bus.children(bar):
            if bus.role(child) == "push button" and bus.name_of(child) == name:
                return child
    return None


def refresh(driver, bus, frame, memory, pinger, limit_seconds):
    """Refreshes the listed log from the tool bar, pinging meanwhile; the
    seconds it took, its pings, its own peak RSS (kB) and the RSS fields a
    second after it."""
    button = tool_button(bus, frame, "Refresh")
    if button is None:
        raise driver.Failure("no Refresh button in the tool bars")
    memory.reset_peak()
    start = time.monotonic()
    answered = bus.do_action_in_background(button)

    def over():
        return answered.is_set() and bus.enabled(button)
    pings = pinger.run_until(over, start, start + limit_seconds)
    took = time.monotonic() - start
    # A refused Refresh closes the window, and its button with it.
    if pinger.refused is None and not over():
        raise driver.Failure("the Refresh did not end within %d s" % limit_seconds)
    peak = memory.read().get("VmHWM", 0)
    time.sleep(CLOSED_SETTLE)
    return took, pings, peak, memory.read()


def compose_session(driver, program, folders, path):
    """A session of the one log, saved in the session dialog as a user does it."""
    import sorvi_e2e
    sorvi = driver.Sorvi(program, folders)
    try:
        sorvi.find("frame", "Sorvi")
        sorvi.click_async(sorvi.menu_item("Tools", "Edit Sources"))
        dialog = sorvi.find("dialog", "Log Source Configuration")
        sorvi_e2e.add_file(sorvi, dialog, path)
        sorvi_e2e.save_session(sorvi, dialog, SESSION)
        sorvi.click(sorvi.find("push button", "Close", dialog))
        driver.wait_for(lambda: not dialog.getState().contains(sorvi.pyatspi.STATE_SHOWING),
                        "the session dialog to close")
        sorvi.click_async(sorvi.menu_item("Source", "Exit"))
        sorvi.wait_exit()
    finally:
        sorvi.close()


def one_run(driver, program, folders, lines, limit_seconds, session=SESSION, cgroup=None):
    """Opens the session in a fresh process; the figures of that run."""
    sorvi = driver.Sorvi(program, folders, cgroup=cgroup)
    memory = Memory(sorvi.process.pid)
    memory.start()
    bus = None
    try:
        frame = sorvi.find("frame", "Sorvi")
        # The default session opens itself, empty: closed, so that the new window is the only one.
        sorvi.click(sorvi.menu_item("Window", "Close All Windows"))
        workspace = sorvi.find("layered pane", "workspace")
        driver.wait_for(lambda: workspace.childCount == 0 or None, "the default window to close")
        item = sorvi.menu_item("Source", session)
        # Found before the open: a search once the list is full would visit its every cell.
        close_all = sorvi.menu_item("Window", "Close All Windows")
        bus = Bus(item.app.bus_name)
        pinger = Pinger(bus, workspace.path, bus.child_count(workspace.path), lines)
        time.sleep(0.5)
        baseline = memory.read()["VmRSS"]
        start = time.monotonic()
        sorvi.click_async(item)  # the open reads and fills after its action was answered
        pinger.run(start, start + limit_seconds)
        memory.stop()
        end_rss = memory.read()
        if pinger.refused is not None:
            raise driver.Failure("the open was refused: " + pinger.refused)
        if pinger.listed_at is None:
            raise driver.Failure("not listed within %d s: last state %s" % (limit_seconds, pinger.pings[-1][2]))
        took, refresh_pings, refresh_peak, refreshed_rss = refresh(driver, bus, frame.path, memory, pinger,
                                                                   limit_seconds)
        if pinger.refused is None:
            sorvi.click(close_all)
        driver.wait_for(lambda: bus.child_count(workspace.path) == 0 or None, "the log window to close")
        time.sleep(CLOSED_SETTLE)
        closed_rss = memory.read()
        return {
            "listed": pinger.listed_at,
            "longest": max(latency for _, latency, _ in pinger.pings),
            "pauses": pinger.pauses(LONG_PAUSE),
            "pings": len(pinger.pings),
            "trace": pinger.pings,
            "peak": memory.hwm / 1024.0,
            "baseline": baseline / 1024.0,
            "end": (end_rss or {}).get("VmRSS", 0) / 1024.0,
            "refreshed": (refreshed_rss or {}).get("VmRSS", 0) / 1024.0,
            "refresh_peak": refresh_peak / 1024.0,
            "refresh_took": took,
            "refresh_longest": max([latency for _, latency, _ in refresh_pings] or [0.0]),
            "refresh_pings": len(refresh_pings),
            "refresh_trace": refresh_pings,
            "refresh_refused": pinger.refused,
            "closed": (closed_rss or {}).get("VmRSS", 0) / 1024.0,
            "at_listed": memory.rss_at(start + pinger.listed_at) / 1024.0,
            "per_entry": (memory.hwm - baseline) * 1024.0 / lines,
            "timeline": [(when - start, rss / 1024.0) for when, rss in memory.samples if when >= start],
        }
    finally:
        memory.done.set()
        if bus is not None:
            bus.close()
        sorvi.close()


def spread(values, unit, digits):
    return "{:.{d}f} {u} ({:.{d}f}-{:.{d}f})".format(statistics.median(values), min(values), max(values),
                                                      d=digits, u=unit)


def print_run(number, run):
    print("run {}: listed {:.1f} s; longest pause {:.2f} s over {} pings; peak RSS {:.0f} MB "
          "(before the open {:.0f} MB, when listed {:.0f} MB, the window closed {:.0f} MB); "
          "{:.0f} bytes per entry at the peak".format(
              number, run["listed"], run["longest"], run["pings"], run["peak"], run["baseline"],
              run["at_listed"], run["closed"], run["per_entry"]))
    if run["refresh_refused"] is not None:
        print("  the Refresh was refused: " + run["refresh_refused"])
    print("  Refresh: {:.1f} s; longest pause {:.2f} s over {} pings; its peak RSS {:.0f} MB ({:+.1f} % of the "
          "open's), {:.0f} MB after it".format(run["refresh_took"], run["refresh_longest"], run["refresh_pings"],
                                               run["refresh_peak"], refresh_share(run), run["refreshed"]))
    for sent, seconds, before, after in run["pauses"]:
        print("  pause {:.2f} s from {:.2f} s: {} -> {}".format(seconds, sent, before, after))
    marks = [run["listed"] * step / 8 for step in range(1, 9)]
    memory = ["{:.1f} s {:.0f} MB".format(t, max([rss for when, rss in run["timeline"] if when <= t] or [0]))
              for t in marks]
    print("  RSS peak so far: " + ", ".join(memory))


def refresh_share(run):
    """The Refresh's peak against the open's, in per cent more."""
    return (run["refresh_peak"] / run["peak"] - 1.0) * 100.0 if run["peak"] else 0.0


def write_trace(path, run):
    """Every ping (seconds since the click, latency, state), those of the Refresh
    (seconds since its click), and RSS sample (seconds, MB)."""
    with open(path, "w") as trace:
        for sent, latency, state in run["trace"]:
            trace.write("ping {:.3f} {:.3f} {}\n".format(sent, latency, state))
        for sent, latency, state in run["refresh_trace"]:
            trace.write("refresh-ping {:.3f} {:.3f} {}\n".format(sent, latency, state))
        for when, rss in run["timeline"]:
            trace.write("rss {:.3f} {:.0f}\n".format(when, rss))


def measure_runs(args, prepare, lines, session=SESSION, unit="entry"):
    """prepare(driver, program, folders) readies the user folders; the session
    then opens in --runs fresh processes, under --memory-limit when given.
    Prints each run and the medians; the results, or None when the display
    could not run."""
    import sorvi_driver as driver
    program = os.path.abspath(args.binary)
    results = []

    def body():
        folders = driver.UserFolders()
        cgroup = None
        try:
            if getattr(args, "memory_limit", None):
                cgroup = driver.MemoryCgroup()
                if cgroup.why is not None:
                    raise driver.Failure("no memory cgroup: " + cgroup.why)
                cgroup.set_limit(args.memory_limit << 20)
                print("each run in a memory cgroup limited to {} MiB".format(args.memory_limit))
            prepare(driver, program, folders)
            for number in range(1, args.runs + 1):
                results.append(one_run(driver, program, folders, lines, args.limit, session, cgroup))
                print_run(number, results[-1])
                if args.trace:
                    write_trace("{}.{}".format(args.trace, number), results[-1])
                sys.stdout.flush()
        finally:
            folders.remove()
            if cgroup is not None:
                cgroup.remove()
    if driver.run_on_display(body) != 0:
        return None
    print("over {} fresh processes, median (min-max):".format(len(results)))
    print("  listed:        " + spread([r["listed"] for r in results], "s", 1))
    print("  longest pause: " + spread([r["longest"] for r in results], "s", 2))
    print("  pauses > {} s: {}".format(LONG_PAUSE, spread([len(r["pauses"]) for r in results], "pauses", 0)))
    print("  peak RSS:      " + spread([r["peak"] for r in results], "MB", 0))
    print("  {:<15}".format("per {}:".format(unit)) + spread([r["per_entry"] for r in results], "bytes", 0))
    print("  when listed:   " + spread([r["at_listed"] for r in results], "MB", 0))
    print("  Refresh:       " + spread([r["refresh_took"] for r in results], "s", 1))
    print("  its pause:     " + spread([r["refresh_longest"] for r in results], "s", 2))
    print("  its peak:      " + spread([r["refresh_peak"] for r in results], "MB", 0))
    print("  against open:  " + spread([refresh_share(r) for r in results], "%", 1))
    print("  refreshed:     " + spread([r["refreshed"] for r in results], "MB", 0))
    refused = sum(1 for r in results if r["refresh_refused"] is not None)
    if refused:
        print("  refused:       {} of {} Refreshes".format(refused, len(results)))
    print("  window closed: " + spread([r["closed"] for r in results], "MB", 0))
    return results


def use_sqlite_storage(folders):
    """The setting "Use SQLite storage", as the settings dialog stores it."""
    import sqlite3
    with sqlite3.connect(os.path.join(folders.data, "sorviconfig.dat")) as db:
        db.execute("UPDATE param_value SET param_value = '1' WHERE param_id = "
                   "(SELECT param_id FROM parameter WHERE param_code_name = 'USE_SQLITE_STORAGE')")


def run_all(args, path, lines):
    def prepare(driver, program, folders):
        compose_session(driver, program, folders, path)
        if args.sqlite:
            use_sqlite_storage(folders)
    results = measure_runs(args, prepare, lines)
    if results is None:
        return 1
    missed = []
    if statistics.median([r["peak"] for r in results]) >= PEAK_TARGET_MB:
        missed.append("peak under {} MB".format(PEAK_TARGET_MB))
    if statistics.median([r["longest"] for r in results]) > LONG_PAUSE:
        missed.append("no pause over {} s".format(LONG_PAUSE))
    if statistics.median([r["refresh_longest"] for r in results]) > LONG_PAUSE:
        missed.append("no pause over {} s in the Refresh".format(LONG_PAUSE))
    if any(r["refresh_refused"] is not None for r in results):
        missed.append("every Refresh completes")
    if args.memory_limit and statistics.median([refresh_share(r) for r in results]) > REFRESH_SHARE_TARGET:
        missed.append("a Refresh under the limit within {:.0f} % of the open's peak".format(REFRESH_SHARE_TARGET))
    print("targets missed: " + "; ".join(missed) if missed else "targets met")
    return 1 if missed else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("-n", type=int, default=10000000, help="lines of the generated log")
    ap.add_argument("--runs", type=int, default=3, help="fresh processes (default 3)")
    ap.add_argument("--binary", default="build/viewer/sorvi")
    ap.add_argument("--log", help="read this log instead of generating one (-n is then its line count)")
    ap.add_argument("--limit", type=int, default=600, help="seconds a run may take before it fails")
    ap.add_argument("--trace", help="write every ping and RSS sample of each run to FILE.<run>")
    ap.add_argument("--memory-limit", type=int, metavar="MB", help="run the program in a memory cgroup of this limit")
    ap.add_argument("--sqlite", action="store_true", help="keep the entries in the SQLite entry storage")
    args = ap.parse_args()
    if not os.environ.get(INNER) and shutil.which("dbus-run-session") and os.access(SYSTEM_PYTHON, os.X_OK):
        # A private session bus, so that the accessibility bus is this bench's own; the system's
        # Python, which has the accessibility modules.
        return subprocess.call(["dbus-run-session", "--", SYSTEM_PYTHON, os.path.abspath(__file__)] + sys.argv[1:],
                               env=dict(os.environ, **{INNER: "1"}))
    missing = missing_tools()
    if missing:
        print("skipped, missing: " + ", ".join(missing))
        return SKIP
    if not os.access(args.binary, os.X_OK):
        sys.exit(args.binary + " not found: build it first (cmake --build build --target sorvi)")
    print("uptime: " + subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip())
    work = tempfile.mkdtemp(prefix="big-log-")
    try:
        path = os.path.abspath(args.log) if args.log else os.path.join(work, "tavo.log")
        if not args.log:
            tavo_log_bench.generate(path, args.n)
        lines = count_lines(path)
        print("file: {} lines, {:.1f} MB; each run a fresh process".format(lines, os.path.getsize(path) / 1e6))
        return run_all(args, path, lines)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
