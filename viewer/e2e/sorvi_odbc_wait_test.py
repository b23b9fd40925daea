"""An ODBC source whose PostgreSQL server does not answer, from outside:

* a login to a server whose postmaster is halted (a cluster of this test
  alone, so that no other test waits for it): the program answers all the
  while, closing the log window or Exit ends within about a second, and a
  login left to itself ends in the source's error box;
* queries whose cancel the server never answers (a proxy in front of it takes
  cancel requests and keeps them): 20 log windows closed during their query,
  then an open and Exit, each within about a second; once the server has
  finished the queries, none of their connections is left idle in transaction.

  dbus-run-session -- /usr/bin/python3 sorvi_odbc_wait_test.py --sorvi <build>/viewer/sorvi

Runs on the PostgreSQL cluster of scripts/test-postgres (its settings in the
file named by ORDO_TEST_PG_ENV) and on one it makes with that script; without
them it is skipped with a note, and fails when CI=true.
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
from sorvi_exit_test import (END_BOUND, add_session, check, close_log_window, drop_schema,  # noqa: E402
                             end_and_time, log_windows, make_slow_table, postgres_settings, psql, seed,
                             sessions_db)

TAG = "sorvi_wait_%d" % os.getpid()  # schema and application name
HALTED_SESSION = "Halted server"
DEAF_SESSION = "Deaf to cancels"
QUERY_SLEEP = 4  # seconds each query runs on the server
CLOSES = 20
CANCEL_REQUEST = 80877102  # the code of PostgreSQL's cancel request
# The driver's login time-out and some slack: a login left to itself ends in this.
LOGIN_END = 40
# Longest answer of the program on the accessibility bus while it waits; the
# margin is for a machine busy with other work.
ANSWER_BOUND = 1.0


class CancelDeafProxy:
    """Forwards every connection to the server, but reads a cancel request,
    which a client sends on a connection of its own, and never answers it."""

    def __init__(self, host, port):
        self.target = (host, int(port))
        self.swallowed = 0
        self.held = []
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
            self.swallowed += 1
            self.held.append(client)  # open, unanswered, until the proxy ends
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

    def close(self):
        self.listener.close()
        for client in self.held:
            client.close()


class PrivateCluster:
    """A PostgreSQL cluster of this test alone, made as the shared one is
    (scripts/test-postgres in a folder of its own); settings is None, with
    why, where it cannot be made."""

    SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "test-postgres")

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="sorvi-e2e-pg-")
        self.env = dict(os.environ, ORDO_TEST_PG_DIR=self.dir)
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
    """The user's own ODBC ini files with a data source per (name, settings, port)."""
    with open(os.path.join(folders.root, "odbcinst.ini"), "w") as ini:
        ini.write("[PostgreSQL]\nDriver=%s\n" % glob.glob("/usr/lib/*/odbc/psqlodbca.so")[0])
    with open(os.path.join(folders.root, "odbc.ini"), "w") as ini:
        for name, pg, port in sources:
            ini.write("[%s]\nDriver=PostgreSQL\nServername=%s\nPort=%s\nDatabase=%s\n"
                      "ConnSettings=SET search_path TO %s;SET application_name TO '%s'\n\n"
                      % (name, pg["ORDO_PG_HOST"], port, pg["ORDO_PG_DATABASE"], TAG, TAG))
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


def deaf_cancel_cases(program, folders, pg, odbc_env, proxy):
    sorvi = Sorvi(program, folders, extra_env=odbc_env)
    try:
        sorvi.find("frame", "Sorvi")
        workspace = sorvi.find("layered pane", "workspace")
        close_item = sorvi.command("Window", "Close Window")  # a search during a query takes long

        def open_and_see_query():
            before = our_backends(pg)
            asked = time.monotonic()
            open_session(sorvi, DEAF_SESSION)
            wait_for(lambda: our_backends(pg, "state = 'active' AND query ILIKE '%rzevnt%'") - before,
                     "the window's query on the server")
            return time.monotonic() - asked

        for number in range(1, CLOSES + 1):
            open_and_see_query()
            try:
                took = close_log_window(sorvi, workspace, close_item)
            except Failure as failure:
                box = error_box(sorvi)
                shown = [label.name for label in sorvi.find_all("label", box)] if box is not None else []
                raise Failure("close %d: %s; boxes shown: %r; standard error: %r"
                              % (number, failure, shown, sorvi.stderr()[-2000:]))
            check(took <= END_BOUND, "close %d during a query took %.2f s" % (number, took))
        print("%d log windows closed during their query; the server got %d cancel requests"
              % (CLOSES, proxy.swallowed))
        check(proxy.swallowed >= CLOSES, "only %d cancel requests came" % proxy.swallowed)

        wait_for(lambda: not our_backends(pg, "state = 'active'"), "the server to finish the queries",
                 QUERY_SLEEP + 30)
        time.sleep(1)  # the program's threads meet the ends of the queries
        left = our_backends(pg, "state = 'idle in transaction'")
        check(not left, "%d connections left idle in transaction" % len(left))

        took = open_and_see_query()
        print("an open after %d closes started its query %.2f s after it was asked" % (CLOSES, took))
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
        pg, missing = postgres_settings()
        if pg is None:
            check(os.environ.get("CI") != "true", missing)
            print("skipped: " + missing)
            return
        folders = UserFolders()
        proxy = CancelDeafProxy(pg["ORDO_PG_HOST"], pg["ORDO_PG_PORT"])
        halted = PrivateCluster()
        try:
            make_slow_table(pg, TAG, QUERY_SLEEP)
            sources = [("sorvi_deaf", pg, proxy.port)]
            if halted.settings is not None:
                sources.append(("sorvi_halted", halted.settings, halted.settings["ORDO_PG_PORT"]))
            odbc_env = write_odbc_ini(folders, sources)
            seed(args.sorvi, folders)
            with sessions_db(folders) as db:  # no window opens with the program
                db.execute("UPDATE tel_sessions SET is_default = 0")
            add_odbc_session(folders, pg, DEAF_SESSION, "sorvi_deaf")
            if halted.settings is not None:
                add_odbc_session(folders, halted.settings, HALTED_SESSION, "sorvi_halted")
                halted_login_cases(args.sorvi, folders, odbc_env, halted.postmaster())
            else:
                check(os.environ.get("CI") != "true", halted.why)
                print("case of a halted server skipped: " + halted.why)
            deaf_cancel_cases(args.sorvi, folders, pg, odbc_env, proxy)
        finally:
            halted.close()
            proxy.close()
            drop_schema(pg, TAG)
            folders.remove()
    return run_on_display(cases)


if __name__ == "__main__":
    sys.exit(main())
