"""An ODBC source whose PostgreSQL server does not answer, from outside:

* a login to a server whose postmaster is halted (a cluster of this test
  alone, so that no other test waits for it): the program answers all the
  while, closing the log window or Exit ends within about a second, and a
  login left to itself ends in the source's error box;
* queries whose cancel the server never answers (a proxy in front of it takes
  cancel requests and keeps them), on a server with few connections, with the
  driver's default fetch and with a data source that fetches through a cursor
  of the server: log
  windows closed during their query, each within about a second, until the
  pool is full: each connection is left to its cancel and counted, so that
  the program never holds more server sessions than its pool, another client
  of the server still gets in, and the next open says that all connections
  are in use. Once the cancels are answered, the connections close and their
  threads end; an open then starts its query, and Exit ends the program,
  each within about a second.

  dbus-run-session -- /usr/bin/python3 sorvi_odbc_wait_test.py --sorvi <build>/viewer/sorvi

Runs on a PostgreSQL cluster of its own that it makes with
scripts/test-postgres (as root); where that cannot be made or the PostgreSQL
ODBC driver is missing it is skipped with a note, and fails when CI=true.
"""

import argparse
import glob
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sorvi_driver import Failure, Sorvi, UserFolders, run_on_display, wait_for  # noqa: E402
from sorvi_exit_test import (END_BOUND, add_session, check, close_log_window, end_and_time,  # noqa: E402
                             log_windows, make_slow_table, psql, seed, sessions_db)

TAG = "sorvi_wait_%d" % os.getpid()  # schema and application name
HALTED_SESSION = "Halted server"
# Sessions of a source whose server is deaf to cancels, each with its data
# source's fetch settings: the driver's default reads the whole result within
# the query, the other fetches it through a cursor of the server, in a
# transaction that the driver opens itself.
DEAF_SESSIONS = {"Deaf to cancels": ("sorvi_deaf", ""),
                 "Deaf to cancels, server cursor": ("sorvi_deaf_cursor", "UseDeclareFetch=1\nFetch=100\n")}
QUERY_SLEEP = 4  # seconds each query runs on the server
POOL = 10  # connections of the program's pool
# Room for the pool, this test's own psql and one more client, beside the
# connections the server keeps for its superusers (3).
MAX_CONNECTIONS = POOL + 2 + 3
# Threads the program may start beside those of its connections (a query and
# its cancel each): a login on its way back, the toolkit's own.
THREAD_SLACK = 4
CANCEL_REQUEST = 80877102  # the code of PostgreSQL's cancel request
# The driver's login time-out and some slack: a login left to itself ends in this.
LOGIN_END = 40
# Longest answer of the program on the accessibility bus while it waits; the
# margin is for a machine busy with other work.
ANSWER_BOUND = 1.0


class CancelDeafProxy:
    """Forwards every connection to the server, but reads a cancel request,
    which a client sends on a connection of its own, and answers it only
    when told to."""

    def __init__(self, host, port):
        self.target = (host, int(port))
        self.swallowed = 0
        self.held = []
        self.lock = threading.Lock()  # held and swallowed
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return  # closed
            threading.Thread(target=self._serve, args=(client,), daemon=True).start()

    def _serve(self, client):
        head = b""
        while len(head) < 8:
            chunk = client.recv(8 - len(head))
            if not chunk:
                client.close()
                return
            head += chunk
        if struct.unpack("!II", head)[1] == CANCEL_REQUEST:
            with self.lock:
                self.swallowed += 1
                self.held.append(client)  # open, unanswered, until told to answer
            return
        server = socket.create_connection(self.target)
        server.sendall(head)
        ends = {client: server, server: client}
        try:
            while True:
                for ready in select.select(list(ends), [], [])[0]:
                    data = ready.recv(65536)
                    if not data:
                        return
                    ends[ready].sendall(data)
        except OSError:
            pass
        finally:
            client.close()
            server.close()

    def answer_cancels(self):
        """Closes the cancel connections it keeps: their clients take that as
        the server's word that the cancel is done."""
        with self.lock:
            held, self.held = self.held, []
        for client in held:
            client.close()

    def close(self):
        self.listener.close()
        self.answer_cancels()


class PrivateCluster:
    """A PostgreSQL cluster of this test alone, made as the shared one is
    (scripts/test-postgres in a folder of its own); settings is None, with
    why, where it cannot be made."""

    SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "test-postgres")

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="sorvi-e2e-pg-")
        self.env = dict(os.environ, ORDO_TEST_PG_DIR=self.dir, ORDO_PG_MAX_CONNECTIONS=str(MAX_CONNECTIONS))
        self.settings, self.why = None, None
        made = subprocess.run([self.SCRIPT, "start"], env=self.env, capture_output=True, text=True, timeout=180)
        if made.returncode != 0:
            self.why = "no cluster of its own could be made: " + made.stderr.strip()[-300:]
            return
        with open(os.path.join(self.dir, "env")) as env:
            self.settings = dict(line.strip().split("=", 1) for line in env if "=" in line)

    def postmaster(self):
        with open(os.path.join(self.dir, "data", "postmaster.pid")) as pid_file:
            return int(pid_file.readline())

    def close(self):
        subprocess.run([self.SCRIPT, "stop"], env=self.env, capture_output=True, timeout=120)
        shutil.rmtree(self.dir, ignore_errors=True)


def write_odbc_ini(folders, sources):
    """The user's own ODBC ini files with a data source per (name, settings, port, more settings)."""
    with open(os.path.join(folders.root, "odbcinst.ini"), "w") as ini:
        ini.write("[PostgreSQL]\nDriver=%s\n" % glob.glob("/usr/lib/*/odbc/psqlodbca.so")[0])
    with open(os.path.join(folders.root, "odbc.ini"), "w") as ini:
        for name, pg, port, more in sources:
            ini.write("[%s]\nDriver=PostgreSQL\nServername=%s\nPort=%s\nDatabase=%s\n%s"
                      "ConnSettings=SET search_path TO %s;SET application_name TO '%s'\n\n"
                      % (name, pg["ORDO_PG_HOST"], port, pg["ORDO_PG_DATABASE"], more, TAG, TAG))
    return {"ODBCSYSINI": folders.root, "ODBCINI": os.path.join(folders.root, "odbc.ini")}


def add_odbc_session(folders, pg, name, dsn):
    quote = lambda text: urllib.parse.quote(text, safe="")  # noqa: E731
    add_session(folders, name, "tavo_odbc_source",
                "odbc://%s?user=%s&pass=%s" % (dsn, quote(pg["ORDO_PG_USER"]), quote(pg["ORDO_PG_PASSWORD"])))


def open_session(sorvi, name):
    sorvi.click_async(sorvi.menu_item("Source", name))


def answers_meanwhile(sorvi, seconds, what):
    """The program answers the accessibility bus again and again for that long."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        took = sorvi.answer_time(ANSWER_BOUND + 10)
        check(took <= ANSWER_BOUND, "%s: the program took %.2f s to answer" % (what, took))
        time.sleep(0.2)


def wait_answering(sorvi, probe, what, seconds):
    """Waits for probe() while the program keeps answering; its result."""
    end = time.monotonic() + seconds
    while True:
        found = probe()
        if found:
            return found
        check(time.monotonic() < end, "timed out waiting for " + what)
        answers_meanwhile(sorvi, 0.5, "while waiting for " + what)


def error_box(sorvi):
    """The source's error box, when it shows."""
    try:
        app = sorvi.application()
        for index in range(app.childCount):
            window = app.getChildAtIndex(index)
            if window is not None and window.getRoleName() == "alert":
                return window
    except Exception:  # objects vanish while a window closes
        pass
    return None


def halted_login_cases(program, folders, odbc_env, pid):
    sorvi = Sorvi(program, folders, extra_env=odbc_env)
    try:
        sorvi.find("frame", "Sorvi")
        workspace = sorvi.find("layered pane", "workspace")
        close_item = sorvi.command("Window", "Close Window")  # a search during a login takes long
        os.kill(pid, signal.SIGSTOP)
        try:
            what = "a login to a halted server"
            open_session(sorvi, HALTED_SESSION)
            wait_for(lambda: log_windows(workspace), "the log window of the login")
            answers_meanwhile(sorvi, 3, what)
            took = close_log_window(sorvi, workspace, close_item)
            print("%s: the log window closed %.2f s after it was asked" % (what, took))
            check(took <= END_BOUND, "%s: the log window took %.2f s to close" % (what, took))

            opened = time.monotonic()
            open_session(sorvi, HALTED_SESSION)
            box = wait_answering(sorvi, lambda: error_box(sorvi), "the source's error box", LOGIN_END)
            texts = [label.name for label in sorvi.find_all("label", box)]
            print("%s: the error box came %.1f s after the open: %r" % (what, time.monotonic() - opened, texts))
            check(any("Connection to database failed." in text for text in texts),
                  "%s: the error box says %r" % (what, texts))
            sorvi.click_async(sorvi.find("push button", "No", box))
            wait_for(lambda: not log_windows(workspace), "the log window to go")

            open_session(sorvi, HALTED_SESSION)
            wait_for(lambda: log_windows(workspace), "the log window of the login")
            took = end_and_time(sorvi, "Exit", None, lambda: None)
            print("%s: Exit ended the program %.2f s after it was asked" % (what, took))
            check(took <= END_BOUND, "%s: sorvi took %.2f s to end" % (what, took))
        finally:
            os.kill(pid, signal.SIGCONT)
    finally:
        sorvi.close()


def our_backends(pg, condition="true"):
    return set(psql(pg, "SELECT pid FROM pg_stat_activity WHERE application_name = '%s' AND %s;"
                        % (TAG, condition)).split())


# The toolkit's thread pool, which it keeps to the number of processors and
# grows with its own work (images, the accessibility bus), not with ours.
TOOLKIT_POOL = "Thread (pooled)"


def threads(pid):
    """The program's threads beside the toolkit's pool."""
    return sum(count for name, count in thread_names(pid).items() if name != TOOLKIT_POOL)


def thread_names(pid):
    """The names of the program's threads, with how many bear each."""
    names = {}
    for task in glob.glob("/proc/%d/task/*/comm" % pid):
        try:
            with open(task) as comm:
                name = comm.read().strip()
        except OSError:
            continue  # the thread ended meanwhile
        names[name] = names.get(name, 0) + 1
    return names


def holding_nothing(pg, what):
    """No session of the program holds a transaction, and so no lock: the
    log's table can be altered."""
    held = our_backends(pg, "state = 'idle in transaction'")
    check(not held, "%s: %d sessions of the program are idle in transaction" % (what, len(held)))
    try:
        psql(pg, "SET lock_timeout = '5s'; ALTER TABLE %s.events ADD COLUMN later_%d integer;"
                 % (TAG, int(time.monotonic() * 1000)))
    except subprocess.CalledProcessError as error:
        raise Failure("%s: the log's table could not be altered: %s" % (what, error.stderr.strip()))
    print("%s: no session in a transaction, and the log's table was altered" % what)


def deaf_cancel_cases(program, folders, pg, odbc_env, proxy, session):
    print("%s:" % session)
    swallowed_before = proxy.swallowed
    sorvi = Sorvi(program, folders, extra_env=odbc_env)
    try:
        sorvi.find("frame", "Sorvi")
        workspace = sorvi.find("layered pane", "workspace")
        close_item = sorvi.command("Window", "Close Window")  # a search during a query takes long
        idle_threads = threads(sorvi.process.pid)
        idle_names = thread_names(sorvi.process.pid)
        wait_for(lambda: not our_backends(pg), "the sessions of the program before to end", 30)

        def within_bounds(what, threads_per_connection=2):
            sessions = len(our_backends(pg))
            check(sessions <= POOL, "%s: the program holds %d server sessions" % (what, sessions))
            running = threads(sorvi.process.pid)
            check(running <= idle_threads + threads_per_connection * POOL + THREAD_SLACK,
                  "%s: the program runs %d threads (%r), %d when idle (%r)"
                  % (what, running, thread_names(sorvi.process.pid), idle_threads, idle_names))
            return sessions, running

        def open_and_see_query():
            before = our_backends(pg)
            asked = time.monotonic()
            open_session(sorvi, session)
            wait_for(lambda: our_backends(pg, "state = 'active' AND query ILIKE '%rzevnt%'") - before,
                     "the window's query on the server")
            return time.monotonic() - asked

        for number in range(1, POOL + 1):
            open_and_see_query()
            try:
                took = close_log_window(sorvi, workspace, close_item)
            except Failure as failure:
                box = error_box(sorvi)
                shown = [label.name for label in sorvi.find_all("label", box)] if box is not None else []
                raise Failure("close %d: %s; boxes shown: %r; standard error: %r"
                              % (number, failure, shown, sorvi.stderr()[-2000:]))
            check(took <= END_BOUND, "close %d during a query took %.2f s" % (number, took))
            within_bounds("after close %d" % number)
        swallowed = proxy.swallowed - swallowed_before
        print("%d log windows closed during their query; the server got %d cancel requests" % (POOL, swallowed))
        check(swallowed >= POOL, "only %d cancel requests came" % swallowed)
        wait_for(lambda: not our_backends(pg, "state = 'active'"), "the server to finish the queries",
                 QUERY_SLEEP + 30)
        # The program's threads meet the ends of the queries, and close the cursors left to their cancels.
        wait_for(lambda: not our_backends(pg, "state = 'idle in transaction'"),
                 "the sessions of the program to end their transactions", 30)
        time.sleep(1)  # and their threads end
        holding_nothing(pg, "the connections left to their cancels")

        what = "an open with every connection left to its cancel"
        opened = time.monotonic()
        open_session(sorvi, session)

        def refused():
            within_bounds(what, 1)  # the queries are over: their cancels are left
            return error_box(sorvi)
        box = wait_answering(sorvi, refused, "the source's error box", 60)
        texts = [label.name for label in sorvi.find_all("label", box)]
        print("%s: the error box came %.1f s after the open: %r" % (what, time.monotonic() - opened, texts))
        check(any("All %d database connections are in use." % POOL in text for text in texts),
              "%s: the error box says %r" % (what, texts))
        sorvi.click_async(sorvi.find("push button", "No", box))
        wait_for(lambda: not log_windows(workspace), "the log window to go")
        sessions, running = within_bounds(what, 1)
        print("%s: %d server sessions and %d threads (%d when idle)" % (what, sessions, running, idle_threads))
        another = subprocess.run(["psql", "-X", "-At", "-h", pg["ORDO_PG_HOST"], "-p", pg["ORDO_PG_PORT"],
                                  "-U", pg["ORDO_PG_USER"], "-d", pg["ORDO_PG_DATABASE"], "-c", "SELECT 1"],
                                 capture_output=True, text=True, timeout=60,
                                 env=dict(os.environ, PGPASSWORD=pg["ORDO_PG_PASSWORD"]))
        check(another.returncode == 0, "another client of the server was refused: %s" % another.stderr.strip())

        proxy.answer_cancels()
        wait_for(lambda: not our_backends(pg), "the connections left to the cancels to close", 30)
        wait_for(lambda: threads(sorvi.process.pid) <= idle_threads + THREAD_SLACK,
                 "the threads of the cancels to end", 30)
        print("once the cancels were answered: %d threads" % threads(sorvi.process.pid))
        took = open_and_see_query()
        print("an open then started its query %.2f s after it was asked" % took)
        check(took <= END_BOUND, "the open took %.2f s to start its query" % took)
        took = end_and_time(sorvi, "Exit", None, lambda: None)
        print("Exit during that query ended the program %.2f s after it was asked" % took)
        check(took <= END_BOUND, "sorvi took %.2f s to end" % took)
    finally:
        sorvi.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sorvi", required=True)
    args = parser.parse_args()

    def cases():
        server = PrivateCluster() if glob.glob("/usr/lib/*/odbc/psqlodbca.so") else None
        why = server.why if server is not None else "the PostgreSQL ODBC driver is not installed"
        if server is None or server.settings is None:
            if server is not None:
                server.close()
            check(os.environ.get("CI") != "true", why)
            print("skipped: " + why)
            return
        own = server.settings
        folders = UserFolders()
        proxy = CancelDeafProxy(own["ORDO_PG_HOST"], own["ORDO_PG_PORT"])
        try:
            make_slow_table(own, TAG, QUERY_SLEEP)
            odbc_env = write_odbc_ini(folders, [(dsn, own, proxy.port, more) for dsn, more in DEAF_SESSIONS.values()]
                                      + [("sorvi_halted", own, own["ORDO_PG_PORT"], "")])
            seed(args.sorvi, folders)
            with sessions_db(folders) as db:  # no window opens with the program
                db.execute("UPDATE tel_sessions SET is_default = 0")
            for session, (dsn, _) in DEAF_SESSIONS.items():
                add_odbc_session(folders, own, session, dsn)
            add_odbc_session(folders, own, HALTED_SESSION, "sorvi_halted")
            halted_login_cases(args.sorvi, folders, odbc_env, server.postmaster())
            for session in DEAF_SESSIONS:
                deaf_cancel_cases(args.sorvi, folders, own, odbc_env, proxy, session)
        finally:
            proxy.close()
            server.close()
            folders.remove()
    return run_on_display(cases)


if __name__ == "__main__":
    sys.exit(main())
