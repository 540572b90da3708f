"""What `cmake --install` puts into a DESTDIR, checked as a packager and the desktop
would: exactly the expected files, a bin link that starts the clock, desktop entries
and metainfo that the validators accept, and icons that are the programs' own pixel
tables scaled without blurring."""
import argparse
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

BUILD_DIR = SOURCE_DIR = PREFIX = None
SIZES = (16, 32, 48, 64, 128, 256)
ICONS = ("jp.tokibako.tokibako", "jp.tokibako.kei")


def read_png(path):
    """Width, height and rows of (r, g, b, a) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, (path, header)
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:(x + 1) * channels]) + ((255,) if channels == 3 else ())
                     for x in range(width)])
        previous = line
    return width, height, rows


def source_rows(path, function):
    """The pixel rows of a table in the program's source."""
    with open(os.path.join(SOURCE_DIR, path)) as f:
        text = f.read()
    start = re.search(r"\b%s\(\)" % function, text).start()
    return re.findall(r'"([^"]+)"', text[start:text.index("};", start)])


COLOURS = {"K": (0, 0, 0, 255), "W": (255, 255, 255, 255)}


def readme_autostart_recipe():
    """The commands of the README's section on starting at login, as a reader copies them."""
    with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as f:
        section = f.read().split("\n## Start it at every login\n", 1)[1].split("\n## ", 1)[0]
    block = re.search(r"\n\n((?:    .*\n|\n)+)", section).group(1)
    return [line[4:] for line in block.strip("\n").splitlines()]


def man_autostart_recipe():
    """The same commands as the man page shows them."""
    with open(os.path.join(SOURCE_DIR, "man", "tokibako.1"), encoding="utf-8") as f:
        text = f.read()
    block = text.split("\n.SH EXAMPLES\n", 1)[1].split("\n.EX\n", 1)[1].split("\n.EE\n", 1)[0]
    return block.replace("\\-", "-").replace("\\(aq", "'").splitlines()


class InstallTreeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.destdir = tempfile.mkdtemp(prefix="tokibako-install-")
        env = dict(os.environ, DESTDIR=cls.destdir)
        subprocess.run(["cmake", "--install", BUILD_DIR], env=env, check=True, stdout=subprocess.DEVNULL)
        cls.root = cls.destdir + PREFIX

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.destdir, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def test_installs_exactly_the_programs_and_their_desktop_files(self):
        expected = {"bin/tokibako", "libexec/tokibako/tokibako", "libexec/tokibako/@kei", "libexec/tokibako/installed",
                    "share/applications/jp.tokibako.tokibako.desktop",
                    "share/applications/jp.tokibako.kei.desktop",
                    "share/metainfo/jp.tokibako.tokibako.metainfo.xml",
                    "share/man/man1/tokibako.1", "share/man/man1/@kei.1"}
        expected |= {"share/icons/hicolor/%dx%d/apps/%s.png" % (s, s, name) for s in SIZES for name in ICONS}
        found = set()
        for folder, _, files in os.walk(self.destdir):
            for name in files:
                found.add(os.path.relpath(os.path.join(folder, name), self.root))
        # Nothing of the tests or the benchmark, and nothing outside the prefix.
        self.assertEqual(found, expected)

    def test_the_bin_link_starts_the_clock_from_its_own_folder(self):
        link = self.path("bin/tokibako")
        self.assertTrue(os.path.islink(link))
        self.assertFalse(os.path.isabs(os.readlink(link)), "a relative link survives a move of the tree")
        self.assertEqual(os.path.realpath(link), os.path.realpath(self.path("libexec/tokibako/tokibako")))
        for exe in ("libexec/tokibako/tokibako", "libexec/tokibako/@kei"):
            self.assertTrue(os.access(self.path(exe), os.X_OK), exe)
        result = subprocess.run([link, "--version"], stdout=subprocess.PIPE, timeout=30)
        self.assertEqual(result.stdout, b"tokibako 1.50\n")

    def test_removing_what_the_manifest_lists_leaves_no_file_or_link(self):
        # A fresh tree of its own, since this one is emptied; install_manifest.txt names the
        # installed paths without the DESTDIR, as `xargs rm` removes them from a real prefix.
        destdir = tempfile.mkdtemp(prefix="tokibako-remove-")
        self.addCleanup(shutil.rmtree, destdir, True)
        subprocess.run(["cmake", "--install", BUILD_DIR], env=dict(os.environ, DESTDIR=destdir), check=True,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(BUILD_DIR, "install_manifest.txt")) as f:
            listed = f.read().split()
        for path in listed:
            os.remove(destdir + path)
        left = [os.path.relpath(os.path.join(folder, name), destdir)
                for folder, folders, files in os.walk(destdir) for name in files + folders
                if not os.path.isdir(os.path.join(folder, name)) or os.path.islink(os.path.join(folder, name))]
        self.assertEqual(left, [])

    def test_the_autostart_recipe_gives_a_valid_entry_that_starts_the_installed_clock(self):
        recipe = readme_autostart_recipe()
        self.assertEqual(man_autostart_recipe(), recipe, "the man page gives the README's commands")
        home = tempfile.mkdtemp(prefix="tokibako-login-")
        self.addCleanup(shutil.rmtree, home, True)
        env = {k: v for k, v in os.environ.items() if k != "XDG_CONFIG_HOME"}
        env["HOME"] = home
        subprocess.run(["sh", "-e"], input="\n".join(recipe).encode() + b"\n", env=env, check=True, timeout=30)
        autostart = os.path.join(home, ".config", "autostart")
        self.assertEqual(os.listdir(autostart), ["jp.tokibako.tokibako.desktop"])
        entry = os.path.join(autostart, "jp.tokibako.tokibako.desktop")
        result = subprocess.run(["desktop-file-validate", entry], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual((result.returncode, result.stdout.decode()), (0, ""))
        with open(entry, encoding="utf-8") as f:
            keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        # The session starts the command it finds on PATH, here that of the installed tree.
        program = shutil.which(keys["Exec"].split()[0], path=self.path("bin"))
        self.assertIsNotNone(program, keys["Exec"])
        result = subprocess.run([program, "--version"], stdout=subprocess.PIPE, timeout=30)
        self.assertEqual(result.stdout, b"tokibako 1.50\n")
        self.assertTrue(os.path.exists(self.path("share/icons/hicolor/32x32/apps/%s.png" % keys["Icon"])))

    def test_desktop_entries_are_valid_and_point_into_the_tree(self):
        # entry, its program, the window class the program's windows carry
        cases = [("jp.tokibako.tokibako", "bin/tokibako", "tokibako"),
                 ("jp.tokibako.kei", "libexec/tokibako/@kei", "@kei")]
        for entry, program, wm_class in cases:
            with self.subTest(entry=entry):
                path = self.path("share/applications/%s.desktop" % entry)
                result = subprocess.run(["desktop-file-validate", path], stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT)
                self.assertEqual((result.returncode, result.stdout.decode()), (0, ""))
                with open(path, encoding="utf-8") as f:
                    keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
                self.assertEqual(keys["Exec"], os.path.join(PREFIX, program))
                self.assertEqual(keys["Icon"], entry)
                self.assertEqual(keys["StartupWMClass"], wm_class)
                self.assertEqual(keys["Categories"], "Utility;Clock;")
                for key in ("Name", "Name[ja]", "Comment"):
                    self.assertTrue(keys.get(key), key)

    def test_metainfo_passes_the_pedantic_validator(self):
        path = self.path("share/metainfo/jp.tokibako.tokibako.metainfo.xml")
        result = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", path],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        out = result.stdout.decode()
        self.assertEqual(result.returncode, 0, out)
        # Not even a pedantic remark: every line but the verdict is an issue.
        self.assertEqual([line for line in out.splitlines() if line.strip()], ["✔ Validation was successful."])
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("<metadata_license>CC0-1.0</metadata_license>", text)
        self.assertNotIn("project_license", text)
        self.assertIn("<launchable type=\"desktop-id\">jp.tokibako.tokibako.desktop</launchable>", text)

    def test_man_pages_format_without_warnings(self):
        for page in ("tokibako.1", "@kei.1"):
            with self.subTest(page=page):
                result = subprocess.run(["man", "--warnings", "-l", self.path("share/man/man1/" + page)],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env=dict(os.environ, MANPAGER="cat", MANWIDTH="80"))
                self.assertEqual(result.stderr.decode(), "")
                self.assertIn("--version", result.stdout.decode().replace("\u2010", "-"))

    def test_icons_are_the_pixel_tables_scaled_nearest_neighbour(self):
        # icon, the table it is made of, the table of its own for 16 x 16 if it has one
        cases = [("jp.tokibako.tokibako", source_rows("info/icon.cpp", "ProgramIconRows"),
                  source_rows("info/icon.cpp", "SmallProgramIconRows")),
                 ("jp.tokibako.kei", source_rows("beat/form1.cpp", "IconRows"), None)]
        for name, large, small in cases:
            for size in SIZES:
                table = small if size == 16 and small else large
                n = len(table)
                with self.subTest(icon=name, size=size):
                    width, height, rows = read_png(self.path("share/icons/hicolor/%dx%d/apps/%s.png"
                                                             % (size, size, name)))
                    self.assertEqual((width, height), (size, size))
                    # Each pixel is the table's pixel under its centre: only the table's two
                    # colours and full transparency, no blended edge.
                    for y in range(size):
                        for x in range(size):
                            ch = table[(2 * y + 1) * n // (2 * size)][(2 * x + 1) * n // (2 * size)]
                            want = COLOURS.get(ch)
                            got = rows[y][x]
                            if want is None:
                                self.assertEqual(got[3], 0, (x, y))
                            else:
                                self.assertEqual(got, want, (x, y))

    def test_an_installed_copy_never_writes_beside_itself(self):
        # The DESTDIR tree, and a tree installed straight into a prefix; each run by this
        # user and, where this user is root, by an unprivileged one as well.
        prefix_tree = tempfile.mkdtemp(prefix="tokibako-prefix-")
        self.addCleanup(shutil.rmtree, prefix_tree, True)
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", os.path.join(prefix_tree, "usr")], check=True,
                       stdout=subprocess.DEVNULL)
        trees = [("DESTDIR", self.destdir, self.root), ("prefix", prefix_tree, os.path.join(prefix_tree, "usr"))]
        users = [os.geteuid()] + ([NOBODY] if os.geteuid() == 0 else [])
        for tree, top, root in trees:
            os.chmod(top, 0o755)  # so that another user may run what it holds
            program_folder = os.path.join(root, "libexec/tokibako")
            before = sorted(os.listdir(program_folder))
            for user in users:
                with self.subTest(tree=tree, user=user):
                    home = self.home_of(user)
                    self.assertEqual(run_to_its_end(os.path.join(program_folder, "tokibako"), home, user), 0)
                    self.assertEqual(sorted(os.listdir(program_folder)), before)
                    with open(os.path.join(home, ".config", "tokibako", "tokib.dat"), "rb") as f:
                        self.assertEqual(len(f.read()), 29)
                    self.assertEqual(os.stat(os.path.join(home, ".config", "tokibako", "tokib.dat")).st_uid, user)

    def test_a_build_tree_copy_stays_portable(self):
        folder = tempfile.mkdtemp(prefix="tokibako-portable-")
        self.addCleanup(shutil.rmtree, folder, True)
        shutil.copy2(os.path.join(BUILD_DIR, "tokibako"), folder)
        home = self.home_of(os.geteuid())
        self.assertEqual(run_to_its_end(os.path.join(folder, "tokibako"), home, os.geteuid()), 0)
        with open(os.path.join(folder, "tokib.dat"), "rb") as f:
            self.assertEqual(len(f.read()), 29)
        self.assertFalse(os.path.exists(os.path.join(home, ".config", "tokibako")))

    def home_of(self, user):
        """A fresh home folder of the user's own."""
        home = tempfile.mkdtemp(prefix="tokibako-home-")
        self.addCleanup(shutil.rmtree, home, True)
        os.chmod(home, 0o755)
        os.chown(home, user, user)
        return home


NOBODY = 65534


def catches_sigterm(pid):
    """Whether the process has its handler for SIGTERM in place (its start is under way)."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("SigCgt:"):
                return bool(int(line.split()[1], 16) & (1 << (signal.SIGTERM - 1)))
    return False


def run_to_its_end(exe, home, user):
    """Runs the clock offscreen as the user and ends it as the end of a session does."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "QT_QPA_PLATFORM": "offscreen",
           "LANG": "C.UTF-8"}
    command = [exe]
    if user != os.geteuid():
        command = ["setpriv", "--reuid=%d" % user, "--regid=%d" % user, "--clear-groups"] + command
    program = subprocess.Popen(command, env=env, cwd=home, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 60
    while program.poll() is None and not catches_sigterm(program.pid):
        if time.monotonic() > deadline:
            program.kill()
            raise AssertionError("the clock did not start")
        time.sleep(0.01)
    program.send_signal(signal.SIGTERM)
    program.communicate(timeout=60)
    return program.returncode


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--prefix", required=True)
    args, rest = parser.parse_known_args()
    BUILD_DIR, SOURCE_DIR, PREFIX = (os.path.abspath(p) for p in (args.build, args.source, args.prefix))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
