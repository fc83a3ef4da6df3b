#!/usr/bin/python3
"""What a screen reader is told of the launcher's window, read over AT-SPI as a screen reader
reads it: the real launcher on the test's X display, its accessibility tree dumped from a session
bus and an accessibility bus of the test's own, with the screen reader's switch on (as a screen
reader sets it when it starts). The news and vote pages come from a web server of the test's own
at the site's address (port 80: run as root in a network namespace of its own, or skipped).

    AccessibleTreeTest.py LAUNCHER STANDIN XCLICK SITE_HOST
"""
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

LAUNCHER, STANDIN, XCLICK, SITE_HOST = sys.argv[1:5]
TITLE = "VellKR Client Launcher   "
# Where the controls lie in the window (Form1.ui): the address box and the news pane.
TEXT1 = (368 + 40, 432 + 6)
NEWS = (7 + 260, 128 + 140)
PAGES = {
    "/center.html": "<title>Today's page</title><h1>Server news</h1><p>All is well.</p>",
    "/vote.html": "<title>Another title</title><p><a href='#'>Vote now</a></p>",
}


def wait_for(check, seconds=60):
    """check()'s first true answer, asked every 0.2 s; None once the time is up."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = check()
        if found:
            return found
        time.sleep(0.2)
    return None


class Pages(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = PAGES.get(self.path)
        self.send_response(200 if body else 404)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.end_headers()
        self.wfile.write(("<!DOCTYPE html><html><head><meta charset='utf-8'></head><body>" +
                          (body or "") + "</body></html>").encode())

    def log_message(self, *args):
        pass


class AccessibleTreeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        try:
            cls.site = http.server.ThreadingHTTPServer((SITE_HOST, 80), Pages)
        except OSError as error:
            raise unittest.SkipTest(f"the site's address {SITE_HOST}:80 cannot be had ({error}): "
                                    "run as root in a network namespace of its own")
        threading.Thread(target=cls.site.serve_forever, daemon=True).start()
        cls.top = tempfile.mkdtemp(prefix="krl-atspi-")
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                f"--address=unix:path={cls.top}/bus"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        cls.bus = bus
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, Gio, GLib
        cls.Atspi = Atspi
        # What a screen reader does as it starts; the accessibility bus starts on the way.
        session = Gio.bus_get_sync(Gio.BusType.SESSION)
        for switch in ("IsEnabled", "ScreenReaderEnabled"):
            session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                              "Set", GLib.Variant("(ssv)", ("org.a11y.Status", switch,
                                                            GLib.Variant("b", True))),
                              None, Gio.DBusCallFlags.NONE, 10000, None)
        for folder in ("client", "store", "run", "home"):
            os.mkdir(os.path.join(cls.top, folder), 0o700)
        shutil.copy(STANDIN, os.path.join(cls.top, "client", "VKR.exe"))
        env = {k: v for k, v in os.environ.items()
               if k not in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                            "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "XDG_CONFIG_HOME")}
        env.update(KRL_STORE_DIR=f"{cls.top}/store", XDG_RUNTIME_DIR=f"{cls.top}/run",
                   HOME=f"{cls.top}/home", XDG_DATA_HOME=f"{cls.top}/home/data")
        cls.launcher = subprocess.Popen([LAUNCHER], cwd=f"{cls.top}/client", env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.launcher.kill()
        cls.launcher.wait()
        cls.bus.kill()
        cls.bus.wait()
        cls.bus.stdout.close()
        cls.site.shutdown()
        cls.site.server_close()
        shutil.rmtree(cls.top, ignore_errors=True)

    def dump(self):
        """Every node of the launcher's window: (path of names, role, name, states)."""
        Atspi = self.Atspi
        desktop = Atspi.get_desktop(0)
        nodes = []

        def walk(node, path):
            role, name = node.get_role_name(), node.get_name()
            states = {Atspi.StateType(s).value_nick for s in node.get_state_set().get_states()}
            nodes.append((path + (name,), role, name, states))
            for index in range(node.get_child_count()):
                child = node.get_child_at_index(index)
                if child is not None:
                    walk(child, path + (name,))

        for index in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(index)
            if app is not None and app.get_name() == "kestrin-launcher":
                for window in range(app.get_child_count()):
                    top = app.get_child_at_index(window)
                    if top is not None and top.get_name() == TITLE:
                        walk(top, ())
        return nodes

    def loaded(self):
        """The dump once both pages are in it, with a child each."""
        nodes = self.dump()
        pages = [n for n in nodes if n[1] == "document web" and
                 any(m[0][:len(n[0])] == n[0] and len(m[0]) > len(n[0]) for m in nodes)]
        return nodes if len(pages) == 2 else None

    def focused(self):
        return [(path, role) for path, role, _, states in self.dump() if "focused" in states]

    @staticmethod
    def told(nodes):
        """Each node as (its parent's name, its role, its name)."""
        return {(n[0][-2] if len(n[0]) > 1 else None, n[1], n[2]) for n in nodes}

    def test_the_window_and_the_combo_are_told_by_role_and_name(self):
        nodes = wait_for(self.dump)
        self.assertIsNotNone(nodes, "the launcher's window never showed in the tree")
        self.assertEqual(nodes[0][1:3], ("frame", TITLE))
        # Named by what it sets, not by its value.
        self.assertIn(("Resolution", "combo box", "Resolution"), self.told(nodes))

    def test_the_panes_documents_carry_the_panes_names(self):
        nodes = wait_for(self.loaded)
        self.assertIsNotNone(nodes, "the two pages never showed in the tree:\n" +
                             "\n".join(map(str, self.dump())))
        for expected in [("News", "document web", "News"), ("Vote", "document web", "Vote")]:
            with self.subTest(expected=expected):
                self.assertIn(expected, self.told(nodes))

    def test_focus_is_told_only_where_it_is(self):
        self.assertIsNotNone(wait_for(self.loaded))
        cases = [
            ("the address box", TEXT1, lambda path, role: role == "text" and len(path) <= 3),
            ("the news pane", NEWS, lambda path, role: "News" in path),
        ]
        for what, (x, y), where in cases:
            with self.subTest(clicked=what):
                subprocess.run([XCLICK, TITLE, str(x), str(y)], check=True)
                seen = wait_for(lambda: (lambda f: f if len(f) == 1 and where(*f[0]) else None)(
                    self.focused()), 30)
                self.assertIsNotNone(seen, f"focused now: {self.focused()}")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
