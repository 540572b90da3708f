"""The command line of both programs as a shell user meets it: --help and --version
answer without a display, an unknown option is refused with the usage, a missing
display is one plain line, and the toolkit's own options still reach it, in exactly
the forms the toolkit takes (Qt 6: "-display :0", never "-display=:0")."""
import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

BIN_DIR = None


def unused_display():
    """A display number no X server listens on."""
    for n in range(917, 1017):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise unittest.SkipTest("no free display number")


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="tokibako-cli-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        home = os.path.join(self.tmp, "home")
        self.runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(home)
        os.mkdir(self.runtime, 0o700)
        # Copies of the programs, so that whatever they write stays in this folder.
        self.bin = os.path.join(self.tmp, "bin")
        os.mkdir(self.bin)
        for exe in ("tokibako", "@kei"):
            shutil.copy2(os.path.join(BIN_DIR, exe), self.bin)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY")}
        self.env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=self.runtime,
                        LANG="C.UTF-8", LC_ALL="C.UTF-8")

    def run_program(self, exe, args, env=None):
        result = subprocess.run([os.path.join(self.bin, exe)] + args, env=dict(self.env, **(env or {})),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        return result.returncode, result.stdout.decode(), result.stderr.decode()

    def test_answers_without_a_display(self):
        # program, arguments, status, what standard output is or starts with
        cases = [
            ("tokibako", ["--version"], "tokibako 1.50\n"),
            ("@kei", ["--version"], "@kei 1.00\n"),
            ("tokibako", ["--help"], "Usage: tokibako "),
            ("tokibako", ["-h"], "Usage: tokibako "),
            ("@kei", ["--help"], "Usage: @kei "),
            # The toolkit's options do not stand in the way of an answer, in each of its forms.
            ("tokibako", ["-platform", "xcb", "--version"], "tokibako 1.50\n"),
            ("tokibako", ["--platform", "xcb", "--version"], "tokibako 1.50\n"),
            ("tokibako", ["-display", ":0", "--help"], "Usage: tokibako "),
            ("tokibako", ["--display", ":0", "--version"], "tokibako 1.50\n"),
            ("tokibako", ["-style=fusion", "--version"], "tokibako 1.50\n"),
            ("tokibako", ["--style", "fusion", "-reverse", "--version"], "tokibako 1.50\n"),
            ("tokibako", ["-nograb", "-name", "clock", "--version"], "tokibako 1.50\n"),
            # -title is X11's while X11 is the platform named so far.
            ("tokibako", ["-title", "t", "-platform", "offscreen", "--version"], "tokibako 1.50\n"),
        ]
        for exe, args, out in cases:
            with self.subTest(exe=exe, args=args):
                status, stdout, stderr = self.run_program(exe, args)
                self.assertEqual(status, 0, stderr)
                self.assertTrue(stdout.startswith(out), stdout)
                self.assertEqual(stderr, "")
                if out.startswith("Usage"):
                    self.assertIn("--version", stdout)

    def test_refuses_what_it_does_not_know_with_the_usage_on_standard_error(self):
        # program, arguments, what the first line of standard error says
        cases = [
            ("tokibako", ["--bogus"], "unknown option '--bogus'"),
            ("tokibako", ["-x"], "unknown option '-x'"),
            ("tokibako", ["tokib.dat"], "unknown option 'tokib.dat'"),
            ("tokibako", ["--help", "--bogus"], "unknown option '--bogus'"),
            ("tokibako", ["--version=2"], "unknown option '--version=2'"),
            ("tokibako", ["-display"], "option '-display' needs a value"),
            ("@kei", ["--bogus"], "unknown option '--bogus'"),
            # Forms the toolkit does not take, which it would leave unread.
            ("tokibako", ["-display=:0"], "unknown option '-display=:0'"),
            ("tokibako", ["--display=:0"], "unknown option '--display=:0'"),
            ("tokibako", ["-platform=xcb"], "unknown option '-platform=xcb'"),
            ("tokibako", ["---display", ":0"], "unknown option '---display'"),
            ("tokibako", ["-sync"], "unknown option '-sync'"),
            ("tokibako", ["-platform", "offscreen", "-display", ":0"], "unknown option '-display'"),
            ("tokibako", ["-platform", "offscreen", "-title", "t"], "unknown option '-title'"),
            # Whatever display the environment names.
            ("tokibako", ["-display=:150"], "unknown option '-display=:150'", {"DISPLAY": ":bad"}),
            ("tokibako", ["-display=:bad"], "unknown option '-display=:bad'", {"DISPLAY": ":0"}),
            # What the terminal would take for its own commands is written out.
            ("tokibako", ["--x\x1b[2J\x9b"], "unknown option '--x\\x1B[2J\\xC2\\x9B'"),
            ("tokibako", ["--\udcff"], "unknown option '--\\xFF'"),  # a byte that is no UTF-8
            ("tokibako", ["時刻"], "unknown option '時刻'"),
        ]
        for exe, args, says, *env in cases:
            with self.subTest(exe=exe, args=args):
                status, stdout, stderr = self.run_program(exe, args, env[0] if env else None)
                self.assertEqual(status, 2, stderr)
                self.assertEqual(stdout, "")
                first, _, rest = stderr.partition("\n")
                self.assertEqual(first, "%s: %s" % (exe, says))
                self.assertTrue(rest.startswith("Usage: %s " % exe), stderr)

    def test_without_a_display_says_so_in_one_line(self):
        absent = unused_display()
        # program, arguments, environment, what the line says
        cases = [
            ("tokibako", [], {}, "no display"),
            ("@kei", [], {}, "no display"),
            ("tokibako", [], {"DISPLAY": ""}, "no display"),
            ("tokibako", ["-platform", "xcb"], {}, "no display"),
            ("tokibako", [], {"DISPLAY": absent}, 'cannot open the display "%s"' % absent),
            ("tokibako", ["-display", absent], {}, 'cannot open the display "%s"' % absent),
            ("tokibako", ["--display", absent], {}, 'cannot open the display "%s"' % absent),
            ("@kei", [], {"DISPLAY": absent}, 'cannot open the display "%s"' % absent),
            ("tokibako", [], {"DISPLAY": "\x1b[31m:7\x1b[0m"}, 'cannot open the display "\\x1B[31m:7\\x1B[0m"'),
            # Wayland's platform is taken as X11's, whether the toolkit has its plugin or not,
            # and a Wayland desktop without XWayland is no display for the programs.
            ("tokibako", [], {"QT_QPA_PLATFORM": "wayland"}, "no display"),
            ("tokibako", ["-platform", "wayland"], {}, "no display"),
            ("tokibako", ["--platform", "wayland-egl"], {"QT_QPA_PLATFORM": "offscreen"}, "no display"),
            ("@kei", [], {"QT_QPA_PLATFORM": "wayland;nonesuch"}, "no display"),
            ("tokibako", [], {"QT_QPA_PLATFORM": "wayland;xcb", "DISPLAY": absent},
             'cannot open the display "%s"' % absent),
            ("@kei", [], {"WAYLAND_DISPLAY": "wayland-0"}, "no display"),
            ("tokibako", [], {"WAYLAND_DISPLAY": "wayland-0", "XDG_SESSION_TYPE": "wayland"}, "no display"),
            # A platform the toolkit has no plugin for.
            ("tokibako", [], {"QT_QPA_PLATFORM": "nonesuch"}, 'the toolkit has no platform plugin "nonesuch" (it has: '),
            ("tokibako", ["-platform", "nonesuch"], {}, 'the toolkit has no platform plugin "nonesuch" (it has: '),
            ("@kei", [], {"QT_QPA_PLATFORM": "nonesuch;other"},
             'the toolkit has no platform plugin "nonesuch", "other" (it has: '),
        ]
        for exe, args, env, says in cases:
            with self.subTest(exe=exe, args=args, env=env):
                status, stdout, stderr = self.run_program(exe, args, env)
                self.assertEqual(status, 1, stderr)
                self.assertEqual(stdout, "")
                self.assertEqual(stderr.count("\n"), 1, stderr)
                self.assertTrue(stderr.startswith("%s: %s" % (exe, says)), stderr)

    def test_a_display_that_never_answers_is_given_up(self):
        # A socket that takes the connection and never answers, where an X server would listen.
        absent = unused_display()
        folder = "/tmp/.X11-unix"
        if not os.path.isdir(folder):
            os.makedirs(folder)
            os.chmod(folder, 0o1777)
        path = os.path.join(folder, "X" + absent[1:])
        listener = socket.socket(socket.AF_UNIX)
        listener.bind(path)
        self.addCleanup(lambda: (listener.close(), os.unlink(path)))
        listener.listen(4)
        for exe in ("tokibako", "@kei"):
            with self.subTest(exe=exe):
                status, stdout, stderr = self.run_program(exe, [], {"DISPLAY": absent})
                self.assertEqual(status, 1, stderr)
                self.assertEqual(stderr, '%s: cannot open the display "%s": it does not answer\n' % (exe, absent))

    def test_the_toolkits_platform_option_still_works(self):
        # Qt's offscreen platform needs no display; the clock starts on it, takes its
        # instance lock, and ends cleanly when asked to.
        process = subprocess.Popen([os.path.join(self.bin, "tokibako"), "-platform", "offscreen"], env=self.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        lock = os.path.join(self.env["HOME"], ".local", "state", "tokibako", "instance.lock")
        deadline = time.monotonic() + 30
        while not os.path.exists(lock) and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertIsNone(process.poll(), process.stderr.read().decode() if process.poll() is not None else "")
        self.assertTrue(os.path.exists(lock), "the clock never took its instance lock")
        process.send_signal(signal.SIGTERM)
        _, stderr = process.communicate(timeout=30)
        self.assertEqual(process.returncode, 0, stderr.decode())


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    args, rest = parser.parse_known_args()
    BIN_DIR = os.path.abspath(args.bin)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
