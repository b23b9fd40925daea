"""Drives the built sorvi from outside, as a user would: under Xvfb with the
xcb platform, read and worked through the accessibility bus. Run the tests
inside a private session bus: dbus-run-session -- /usr/bin/python3 <test>.

Every wait has a deadline; everything started here is stopped at the end.
A missing tool is a failure, never a skip.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

WAIT = 20.0  # seconds for anything to appear


class Failure(Exception):
    pass


def slow_io_env(library, settings):
    """The environment that preloads the library of viewer/e2e/slow_io.c with
    its settings (SLOW_READ_FILE, SLOW_WRITE_FILE and their paces)."""
    sanitizer = os.environ.get("ASAN_OPTIONS", "")
    env = {"LD_PRELOAD": library,
           # the library comes before a sanitizer's runtime
           "ASAN_OPTIONS": (sanitizer + ":" if sanitizer else "") + "verify_asan_link_order=0"}
    env.update(settings)
    return env


def require_tools():
    missing = [tool for tool in ("Xvfb", "xdotool", "import") if shutil.which(tool) is None]
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        missing.append("a session bus (run under dbus-run-session, package dbus)")
    try:
        import pyatspi  # noqa: F401
        from gi.repository import Gio  # noqa: F401
    except ImportError as error:
        missing.append("python3-pyatspi / gir1.2-atspi-2.0 (%s)" % error)
    if missing:
        raise Failure("missing: " + ", ".join(missing) + " (scripts/install-deps installs them)")


def run_on_display(body):
    """Runs body() on a display of its own; the exit code: 0 when it passed,
    1 with the failure on standard error."""
    try:
        require_tools()
        display = Display()
        try:
            body()
        finally:
            display.close()
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    print("passed")
    return 0


def wait_for(probe, what, seconds=WAIT):
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = probe()
        except Exception:  # objects vanish while a window closes
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.1)


def _end_with_parent():
    """Children get SIGTERM when this script dies, even when no finally block runs."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class Display:
    """An Xvfb server on a display it chooses itself."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True, preexec_fn=_end_with_parent)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + WAIT
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                self.close()
                raise Failure("Xvfb did not report its display")
            chunk = os.read(read_end, 16)
            if not chunk:
                self.close()
                raise Failure("Xvfb ended before reporting its display")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        os.environ["DISPLAY"] = self.name
        self.runtime = tempfile.mkdtemp(prefix="sorvi-e2e-run-")
        private_accessibility_bus(self.runtime)

    def close(self):
        stop(self.process)
        shutil.rmtree(self.runtime, ignore_errors=True)


def private_accessibility_bus(runtime):
    """The accessibility bus launcher, started on demand by the session bus, puts
    its socket under XDG_RUNTIME_DIR: tests that run side by side each need their own."""
    from gi.repository import Gio, GLib
    os.environ["XDG_RUNTIME_DIR"] = runtime
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "UpdateActivationEnvironment",
                      GLib.Variant("(a{ss})", ({"XDG_RUNTIME_DIR": runtime},)),
                      None, Gio.DBusCallFlags.NONE, 5000, None)


def stop(process, seconds=5.0):
    if process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(seconds)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait(seconds)


class UserFolders:
    """A fresh home for one user: APPDATA, XDG_CONFIG_HOME, TMPDIR, XDG_RUNTIME_DIR."""

    def __init__(self, root=None):
        self.root = root or tempfile.mkdtemp(prefix="sorvi-e2e-")
        self.appdata = os.path.join(self.root, "appdata")
        self.data = os.path.join(self.appdata, "korvel", "sorvi")
        for sub in ("appdata", "config", "tmp", "runtime"):
            os.makedirs(os.path.join(self.root, sub), exist_ok=True)
        os.chmod(os.path.join(self.root, "runtime"), 0o700)

    def environment(self, extra=None):
        env = dict(os.environ)
        env.update({
            "APPDATA": self.appdata,
            "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
            "TMPDIR": os.path.join(self.root, "tmp"),
            "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime"),
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "TZ": "UTC",
            "LANG": "C.UTF-8",
        })
        env.update(extra or {})
        return env

    def temporary(self):
        """The program's temporary folder (TMPDIR)."""
        return os.path.join(self.root, "tmp")

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class MemoryCgroup:
    """A memory cgroup below the cgroup of this process, for a program to run
    in, limited by set_limit; why says why none could be made (it needs root)."""

    def __init__(self):
        self.folder = None
        self.why = None
        self.files = None  # (usage, limit) file names
        v1 = v2 = None
        with open("/proc/self/cgroup") as lines:
            for line in lines:
                number, controllers, path = line.rstrip("\n").split(":", 2)
                if "memory" in controllers.split(","):
                    v1 = "/sys/fs/cgroup/%s%s" % (controllers, path.rstrip("/"))
                elif number == "0" and not controllers:
                    v2 = path
        leaf = "sorvi-e2e-%d" % os.getpid()
        if v1 is not None:
            self._make("%s/%s" % (v1, leaf), ("memory.usage_in_bytes", "memory.limit_in_bytes"))
        elif v2 is not None:
            parent = "/sys/fs/cgroup" + v2.rstrip("/")
            try:
                with open(parent + "/cgroup.subtree_control") as enabled:
                    has_memory = "memory" in enabled.read().split()
            except OSError:
                has_memory = False
            if has_memory:
                self._make("%s/%s" % (parent, leaf), ("memory.current", "memory.max"))
            else:
                self.why = "the memory controller is not enabled below " + parent
        else:
            self.why = "this process has no memory cgroup"

    def _make(self, path, files):
        try:
            os.mkdir(path)
        except OSError as error:
            self.why = "cannot make %s (%s)" % (path, error)
            return
        self.folder = path
        self.files = files

    def usage(self):
        """Bytes the programs in it hold, their file cache included."""
        with open(os.path.join(self.folder, self.files[0])) as usage:
            return int(usage.read())

    def set_limit(self, limit):
        with open(os.path.join(self.folder, self.files[1]), "w") as limit_text:
            limit_text.write(str(limit))

    def join(self):
        """Moves the calling process into the cgroup."""
        with open(os.path.join(self.folder, "cgroup.procs"), "w") as procs:
            procs.write(str(os.getpid()))

    def remove(self):
        """Once the programs in it have ended."""
        if self.folder is None:
            return
        deadline = time.monotonic() + WAIT
        while True:
            try:
                os.rmdir(self.folder)
                return
            except FileNotFoundError:
                return
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)


class Sorvi:
    """One run of the program, with its standard output and error in files;
    in a memory cgroup when one is given."""

    def __init__(self, program, folders, args=(), extra_env=None, cgroup=None):
        import pyatspi
        self.pyatspi = pyatspi
        pyatspi.Registry.getDesktop(0)  # starts the accessibility bus before the program looks for it
        self.out_path = os.path.join(folders.root, "stdout.txt")
        self.err_path = os.path.join(folders.root, "stderr.txt")

        def before_start():
            _end_with_parent()
            if cgroup is not None:
                cgroup.join()
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen([program, *args], env=folders.environment(extra_env),
                                            stdout=out, stderr=err, start_new_session=True,
                                            preexec_fn=before_start)
        self._bus = None

    def stdout(self):
        with open(self.out_path, encoding="utf-8", errors="replace") as text:
            return text.read()

    def stderr(self):
        with open(self.err_path, encoding="utf-8", errors="replace") as text:
            return text.read()

    def application(self):
        def probe():
            desktop = self.pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            return None
        return wait_for(probe, "sorvi on the accessibility bus")

    def find(self, role, name, root=None, seconds=WAIT, showing=True):
        """The first object of that role whose name is `name` (or passes it, when callable)."""
        matches = name if callable(name) else (lambda text: text == name)

        def probe():
            start = root or self.application()
            return self.pyatspi.findDescendant(
                start, lambda acc: acc.getRoleName() == role and matches(acc.name)
                and (not showing or acc.getState().contains(self.pyatspi.STATE_SHOWING)))
        return wait_for(probe, "%s %r" % (role, name), seconds)

    def find_all(self, role, root):
        """Every object of that role under root; a child that vanishes during the walk is skipped."""
        found = []

        def walk(acc):
            for index in range(acc.childCount):
                child = acc.getChildAtIndex(index)
                if child is None:
                    continue
                if child.getRoleName() == role:
                    found.append(child)
                walk(child)
        walk(root)
        return found

    def click(self, acc):
        """Runs the object's first action and waits for its answer."""
        acc.queryAction().doAction(0)

    def _accessibility_connection(self):
        """A connection of its own to the accessibility bus."""
        from gi.repository import Gio, GLib
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                    None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000,
                                    None).unpack()[0]
        return Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def click_async(self, acc):
        """Runs the first action without waiting: the program answers only when
        the modal dialog that the action opens has closed."""
        from gi.repository import Gio, GLib
        if self._bus is None:
            self._bus = self._accessibility_connection()
        self._bus.call(acc.app.bus_name, acc.path, "org.a11y.atspi.Action", "DoAction",
                       GLib.Variant("(i)", (0,)), None, Gio.DBusCallFlags.NONE, -1, None, None, None)

    def answer_time(self, seconds):
        """Seconds the program took to answer a call on the accessibility bus,
        which its GUI thread answers; a Failure when no answer came within seconds."""
        from gi.repository import Gio, GLib
        if self._bus is None:
            self._bus = self._accessibility_connection()
        name = self.application().app.bus_name
        asked = time.monotonic()
        try:
            self._bus.call_sync(name, "/org/a11y/atspi/accessible/root",
                                "org.freedesktop.DBus.Properties", "Get",
                                GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "ChildCount")), None,
                                Gio.DBusCallFlags.NONE, int(seconds * 1000), None)
        except GLib.Error as error:
            raise Failure("the program did not answer within %.1f s (%s)" % (seconds, error.message))
        return time.monotonic() - asked

    def click_in_background(self, acc):
        """Runs the first action from a thread of its own; the event returned is
        set once the program has answered, which for a command of a log window
        is when the command is over."""
        from gi.repository import Gio, GLib
        answered = threading.Event()
        connection = self._accessibility_connection()
        name, path = acc.app.bus_name, acc.path

        def act():
            try:
                connection.call_sync(name, path, "org.a11y.atspi.Action", "DoAction", GLib.Variant("(i)", (0,)),
                                     None, Gio.DBusCallFlags.NONE, -1, None)
            except GLib.Error:
                pass  # the program ended meanwhile
            finally:
                connection.close_sync(None)
                answered.set()
        threading.Thread(target=act, daemon=True).start()
        return answered

    def key(self, keys):
        """Real key presses, for popups that the accessibility bus does not list."""
        subprocess.run(["xdotool", "key", "--clearmodifiers", keys], check=True, timeout=WAIT)

    def click_at(self, acc):
        """A real mouse click in the middle of the object."""
        box = acc.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        x, y = box.x + box.width // 2, box.y + box.height // 2
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True, timeout=WAIT)

    def set_text(self, acc, text):
        acc.queryEditableText().setTextContents(text)

    def menu_bar(self):
        """The main window's menu bar, looked for among the windows' own children:
        a search through the whole program would visit every cell of a full list."""
        def probe():
            app = self.application()
            for window in (app.getChildAtIndex(index) for index in range(app.childCount)):
                for child in (window.getChildAtIndex(index) for index in range(window.childCount if window else 0)):
                    if child is not None and child.getRoleName() == "menu bar":
                        return child
            return None
        return wait_for(probe, "the menu bar")

    def menu_item(self, menu_title, item_name):
        """Opens a menu of the menu bar (so that it is rebuilt) and returns its item."""
        bar = self.menu_bar()
        title = self.find("menu item", menu_title, bar, showing=False)
        self.click(title)
        # Rebuilt while it opens; a popup left open by the last item may hide it again.
        return self.find("menu item", item_name, title, showing=False)

    def command(self, menu_title, item_name):
        """A menu's item as it stands, its menu left closed: its action can be
        triggered while the program is busy, where a key typed before its menu
        has opened would be lost."""
        title = self.find("menu item", menu_title, self.menu_bar(), showing=False)
        return self.find("menu item", item_name, title, showing=False)

    def rows(self, tree):
        table = tree.queryTable()
        return [[table.getAccessibleAt(row, column).name for column in range(table.nColumns)]
                for row in range(table.nRows)]

    def wait_exit(self, seconds=WAIT):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            raise Failure("sorvi did not end")

    def close(self):
        stop(self.process)
        if self._bus is not None:
            self._bus.close_sync(None)


def window_id(title):
    """The X window of the visible top-level window of that title."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                           capture_output=True, text=True, timeout=WAIT).stdout.split()
    if not found:
        raise Failure("no window %r" % title)
    return int(found[0])


def close_window(title):
    """Asks the top-level window of that title to close, as a window manager's
    close button does (WM_DELETE_WINDOW); Xvfb runs no window manager."""
    window = window_id(title)
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(None)
    if not display:
        raise Failure("cannot open the display to close %r" % title)
    try:
        event = Event()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise Failure("the close request to %r was not sent" % title)
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def screenshot(path, title):
    """The top-level window of that title, as a PNG."""
    subprocess.run(["import", "-window", str(window_id(title)), path], check=True, timeout=WAIT)
