#!/usr/bin/python3
"""kestrin-launcher-menu-entry: the menu entry it writes for a client folder is valid, and a
desktop reads back exactly the folder, the name and the program it was given, whatever the folder
is called. Read back with GLib's own desktop-entry reader, as the desktop's menu reads it.

    MenuEntryTest.py COMMAND LAUNCHER VERSION
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

COMMAND, LAUNCHER, VERSION = sys.argv[1], sys.argv[2], sys.argv[3]
GROUP = "Desktop Entry"

# Folder names a player may have, with what each tries (bytes: names on Linux are bytes).
FOLDERS = [
    b"Kestrin Realm",
    b"It's \"mine\"",
    "Königreich ✓ 王国".encode(),
    b"  blanks at both ends  ",
    b"back\\slash and 100% $HOME `id`",
    b"semi;colon & (paren) *star? #hash ~tilde <a|b>",
    b"tab\there",
    b"line\nbreak",
    b"carriage\rreturn",
    b"ends in a line break\n",
]


class MenuEntryTest(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="menu-entry-").encode()
        self.addCleanup(shutil.rmtree, self.top)
        # The command and the launcher beside it in a folder whose name needs Exec='s quoting.
        # (No "%": GLib checks the program before it undoes the %% that the entry must hold.)
        self.bin = os.path.join(self.top, b"bin \"q\" 'single' $d `b` \\ (x)")
        os.mkdir(self.bin)
        self.command = os.path.join(self.bin, b"kestrin-launcher-menu-entry")
        shutil.copy(COMMAND, self.command)
        self.launcher = os.path.join(self.bin, b"kestrin-launcher")
        os.symlink(os.path.abspath(LAUNCHER), self.launcher)
        self.data = os.path.join(self.top, b"data")
        self.env = dict(os.environb)
        self.env.update({b"XDG_DATA_HOME": self.data, b"HOME": os.path.join(self.top, b"home")})

    def run_command(self, *args, env=None):
        return subprocess.run([self.command, *args], env=env or self.env, capture_output=True)

    def entries(self, data=None):
        folder = os.path.join(data or self.data, b"applications")
        if not os.path.isdir(folder):
            return []
        return sorted(os.path.join(folder, name) for name in os.listdir(folder))

    def make_folder(self, name):
        folder = os.path.join(self.top, name)
        os.mkdir(folder)
        open(os.path.join(folder, b"VKR.exe"), "wb").close()
        return folder

    def assert_valid(self, entry):
        check = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))

    def test_every_folder_name_reads_back_exactly(self):
        for name in FOLDERS:
            with self.subTest(folder=name):
                folder = self.make_folder(name)
                result = self.run_command(folder)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, b"")
                entries = self.entries()
                try:
                    self.assertEqual(len(entries), 1)
                    self.check_entry(entries[0], name, folder)
                finally:
                    for entry in entries:
                        os.remove(entry)

    def check_entry(self, entry, name, folder):
        self.assert_valid(entry)
        with open(entry, "rb") as file:
            lines = file.read().split(b"\n")
        self.assertEqual([line for line in lines if line != line.rstrip()], [])
        keys = GLib.KeyFile()
        keys.load_from_file(entry, GLib.KeyFileFlags.NONE)
        self.assertEqual(keys.get_string(GROUP, "Path"), folder.decode())
        self.assertEqual(keys.get_string(GROUP, "Name"),
                         "Kestrin Realm Launcher (%s)" % name.decode())
        self.assertEqual(keys.get_string(GROUP, "TryExec"), self.launcher.decode())
        self.assertEqual(keys.get_string(GROUP, "Icon"), "kestrin-launcher")
        info = Gio.DesktopAppInfo.new_from_filename(entry.decode())
        self.assertIsNotNone(info)
        ok, argv = GLib.shell_parse_argv(info.get_commandline())
        self.assertEqual(argv, [self.launcher.decode()])

    def test_a_percent_sign_in_the_program_path_is_doubled(self):
        bin = os.path.join(self.top, b"50% off")
        os.mkdir(bin)
        shutil.copy(COMMAND, os.path.join(bin, b"kestrin-launcher-menu-entry"))
        os.symlink(os.path.abspath(LAUNCHER), os.path.join(bin, b"kestrin-launcher"))
        folder = self.make_folder(b"client")
        result = subprocess.run([os.path.join(bin, b"kestrin-launcher-menu-entry"), folder],
                                env=self.env, capture_output=True)
        self.assertEqual(result.returncode, 0)
        with open(self.entries()[0], "rb") as file:
            lines = file.read().split(b"\n")
        self.assertIn(b'Exec="%s/50%%%% off/kestrin-launcher"' % self.top, lines)

    def test_writing_again_replaces_and_remove_removes(self):
        first, second = self.make_folder(b"first"), self.make_folder(b"second")
        for folder in (first, second, first):
            self.assertEqual(self.run_command(folder).returncode, 0)
        self.assertEqual(len(self.entries()), 2)

        # Relative to the current folder, and through a link: the same folder, the same entry.
        os.symlink(first, os.path.join(self.top, b"link"))
        self.assertEqual(subprocess.run([self.command], cwd=os.path.join(self.top, b"link"),
                                        env=self.env).returncode, 0)
        self.assertEqual(len(self.entries()), 2)

        removed = self.run_command(b"--remove", first)
        self.assertEqual(removed.returncode, 0)
        keys = GLib.KeyFile()
        keys.load_from_file(self.entries()[0], GLib.KeyFileFlags.NONE)
        self.assertEqual(keys.get_string(GROUP, "Path"), second.decode())

        # A folder that is gone still loses its entry.
        shutil.rmtree(second)
        self.assertEqual(self.run_command(b"--remove", second).returncode, 0)
        self.assertEqual(self.entries(), [])

    def test_without_xdg_data_home_the_entry_goes_to_the_home_folder(self):
        folder = self.make_folder(b"client")
        for data_home in (None, b"relative/data"):  # a relative XDG_DATA_HOME is ignored
            env = dict(self.env)
            env.pop(b"XDG_DATA_HOME")
            if data_home:
                env[b"XDG_DATA_HOME"] = data_home
            with self.subTest(XDG_DATA_HOME=data_home):
                self.assertEqual(self.run_command(folder, env=env).returncode, 0)
                home_data = os.path.join(self.top, b"home", b".local", b"share")
                self.assertEqual(len(self.entries(home_data)), 1)
        self.assertEqual(self.entries(), [])

    def test_a_folder_without_the_client_is_written_with_a_warning(self):
        folder = os.path.join(self.top, b"empty")
        os.mkdir(folder)
        result = self.run_command(folder)
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"holds no VKR.exe", result.stderr)
        self.assert_valid(self.entries()[0])

    def test_what_an_entry_cannot_hold_is_refused_and_nothing_is_written(self):
        cases = [
            ([self.make_folder(b"latin-1 \xe9t\xe9")], 1, b"not UTF-8"),
            ([self.make_folder(b"bell \x07")], 1, b"control characters"),
            ([os.path.join(self.top, b"missing")], 1, b"not a folder"),
            ([b"one", b"two"], 2, b"usage"),
            ([b"--bogus"], 2, b"usage"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                result = self.run_command(*args)
                self.assertEqual(result.returncode, status)
                self.assertIn(message, result.stderr)
                self.assertEqual(self.entries(), [])

    def test_a_folder_reached_through_a_link_keeps_the_path_as_named(self):
        # A Games folder in a Wine prefix that is a link to another disk: the launcher finds the
        # prefix only in the path as named, which it learns from PWD.
        disk_games = os.path.join(self.top, b"other disk", b"Games")
        os.makedirs(os.path.join(disk_games, b"Kestrin Realm"))
        os.makedirs(os.path.join(self.top, b"prefix", b"drive_c"))
        os.symlink(disk_games, os.path.join(self.top, b"prefix", b"drive_c", b"Games"))
        named = os.path.join(self.top, b"prefix", b"drive_c", b"Games", b"Kestrin Realm")
        physical = os.path.join(disk_games, b"Kestrin Realm")
        open(os.path.join(physical, b"VKR.exe"), "wb").close()
        result = self.run_command(named)
        self.assertEqual(result.returncode, 0, result.stderr)
        entry = self.entries()[0]
        self.assert_valid(entry)
        keys = GLib.KeyFile()
        keys.load_from_file(entry, GLib.KeyFileFlags.NONE)
        self.assertEqual(keys.get_string(GROUP, "Path"), named.decode())
        info = Gio.DesktopAppInfo.new_from_filename(entry.decode())
        ok, argv = GLib.shell_parse_argv(info.get_commandline())
        self.assertEqual(argv, ["/usr/bin/env", "PWD=" + named.decode(), self.launcher.decode()])
        # The physical path is the same folder, with the same entry.
        self.assertEqual(self.run_command(physical).returncode, 0)
        self.assertEqual(self.entries(), [entry])
        keys.load_from_file(entry, GLib.KeyFileFlags.NONE)
        self.assertEqual(keys.get_string(GROUP, "Path"), physical.decode())

    def make_wine(self, folder_name):
        folder = os.path.join(self.top, folder_name)
        os.mkdir(folder)
        wine = os.path.join(folder, b"wine")
        with open(wine, "wb") as file:
            file.write(b"#!/bin/sh\nexec /usr/bin/wine \"$@\"\n")
        os.chmod(wine, 0o755)
        return folder, wine

    def test_a_wine_named_reaches_the_launcher_through_the_entry(self):
        folder = self.make_folder(b"client")
        wine_folder, wine = self.make_wine(b"wine \"8\" 'x' $y `z` \\")  # no "%": see setUp
        on_path = dict(self.env)
        on_path[b"PATH"] = wine_folder + b":" + self.env.get(b"PATH", b"/usr/bin")
        relative = os.path.relpath(wine, self.top)
        for given, env, cwd in ((wine, self.env, None), (b"wine", on_path, None),
                                (relative, self.env, self.top)):
            with self.subTest(wine=given):
                result = subprocess.run([self.command, b"--wine", given, folder], env=env,
                                        cwd=cwd, capture_output=True)
                self.assertEqual(result.returncode, 0, result.stderr)
                entry = self.entries()[0]
                self.assert_valid(entry)
                info = Gio.DesktopAppInfo.new_from_filename(entry.decode())
                ok, argv = GLib.shell_parse_argv(info.get_commandline())
                self.assertEqual(argv, [self.launcher.decode(), "--wine", wine.decode()])
                os.remove(entry)

    def test_a_wine_that_cannot_be_run_is_refused_and_nothing_is_written(self):
        folder = self.make_folder(b"client")
        _, wine = self.make_wine(b"wine")
        not_a_program = os.path.join(self.top, b"not-a-program")
        open(not_a_program, "wb").close()
        cases = [
            ([b"--wine", os.path.join(self.top, b"missing"), folder], 1, b"no Wine program"),
            ([b"--wine", not_a_program, folder], 1, b"no Wine program"),
            ([b"--wine", b"no-such-wine-anywhere", folder], 1, b"no Wine program"),
            ([b"--wine"], 2, b"usage"),
            ([b"--remove", b"--wine", wine, folder], 2, b"usage"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                result = self.run_command(*args)
                self.assertEqual(result.returncode, status)
                self.assertIn(message, result.stderr)
                self.assertEqual(self.entries(), [])

    def test_version_prints_and_ends_without_writing(self):
        result = self.run_command(b"--version")
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (0, f"kestrin-launcher-menu-entry {VERSION}\n".encode(), b""))
        self.assertEqual(self.entries(), [])

    def test_without_a_launcher_beside_it_nothing_is_written(self):
        os.remove(self.launcher)
        result = self.run_command(self.make_folder(b"client"))
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"no launcher", result.stderr)
        self.assertEqual(self.entries(), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
