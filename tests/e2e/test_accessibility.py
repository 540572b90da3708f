"""What a screen reader gets of the programs over AT-SPI, read with pyatspi as one reads
it: the clock window and the info window each under a name of its own, the readouts and
the page's lines as text, the corner buttons named and pressed through their action,
@kei's window with what it shows, the face's changes told as they come, and the box of a
second start with its text and its button."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import a11y  # noqa: E402
import harness  # noqa: E402

INFO_SIZE = (124, 97)
READOUTS = [r"T \d{1,2}:\d\d:\d\d", r"D \d{4}/\d\d/\d\d\([A-Z][a-z]{2}\)", r"@ \d{3}", r"Win \d\d:\d\d:\d\d"]
# The date facts page, the third: its seven lines, then the page counter.
DATE_FACTS = [r"\d{4}年\d{1,2}月\d{1,2}日\(.\)", r"今年（.年）の", r"…第 *\d+日目", r"…第 *\d+週目", r"\d{1,2}月",
              r"….+（.+）", r"\d{4}年まであと\d+日", r"2/3"]


def nodes(tree, role=None, name=None):
    """Every node of the tree of that role (and name)."""
    found = [tree] if (role is None or tree["role"] == role) and (name is None or tree["name"] == name) else []
    for child in tree["children"]:
        found += nodes(child, role, name)
    return found


def lines(node):
    return node.get("text", "").split("\n")


def match_lines(test, patterns, shown, what):
    test.assertEqual(len([p for p in patterns if any(re.fullmatch(p, line) for line in shown)]), len(patterns),
                     "%s: %r" % (what, shown))


class AccessibilityTest(unittest.TestCase):
    def setUp(self):
        self.python = a11y.reader_python()
        if self.python is None:
            self.skipTest("pyatspi is not installed (Debian package python3-pyatspi)")
        self.desktop = a11y.AccessibleDesktop()
        self.addCleanup(self.desktop.close)
        folder = self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=200 * 15, top=150 * 15, info=-1, page=2))
        self.program, self.clock = self.desktop.start_clock(folder)
        self.info = self.program.wait_window(*INFO_SIZE)

    def app(self, name="tokibako"):
        """The application's tree once its windows are in it."""
        def read():
            apps = self.desktop.read(self.python, "tree", name)
            return apps[0] if apps and apps[0]["children"] else None
        return harness.wait_until(read, 30, "%s on the accessibility bus" % name)

    def frame(self, app, name):
        frames = nodes(app, "frame", name)
        self.assertEqual(len(frames), 1, "one frame named %s in %r" % (name, [f["name"] for f in nodes(app, "frame")]))
        return frames[0]

    def test_the_windows_readouts_pages_and_buttons_as_a_screen_reader_reads_them(self):
        app = self.app()
        self.assertEqual(sorted(f["name"] for f in nodes(app, "frame")), ["TokibakoDesk", "情報ｳｲﾝﾄﾞｳ"])
        face = nodes(self.frame(app, "TokibakoDesk"), "label")
        self.assertEqual(len(face), 1)
        match_lines(self, READOUTS, lines(face[0]), "the clock's readouts")
        buttons = {b["name"]: b.get("actions", []) for b in nodes(app, "push button")}
        self.assertEqual(buttons, {"終了": ["Press"], "情報ｳｲﾝﾄﾞｳ": ["Press"]})
        page = nodes(self.frame(app, "情報ｳｲﾝﾄﾞｳ"), "label")
        self.assertEqual(len(page), 1)
        match_lines(self, DATE_FACTS, lines(page[0]), "the date facts page")

        # The buttons do what a click does: ▼ closes the info window and opens it again.
        for shown in (False, True):
            self.assertTrue(self.desktop.read(self.python, "press", "tokibako", "情報ｳｲﾝﾄﾞｳ"))
            harness.wait_until(lambda: self.desktop.is_viewable(self.info) == shown, 10,
                               "the info window %s" % ("shown" if shown else "closed"))
        self.assertTrue(self.desktop.read(self.python, "press", "tokibako", "終了"))
        self.assertEqual(self.program.wait_exit(10), 0)

    def test_the_faces_changes_reach_the_screen_reader_as_they_come(self):
        self.app()
        # Each change is told as a deletion and an insertion, twice a second with the time's
        # and the uptime's second: ten notices span two changes of the time line at least.
        told = self.desktop.read(self.python, "changes", "tokibako", "10", "30")
        self.assertEqual(len(told), 10, told)
        faces = [t for t in told if any(re.match(READOUTS[0], line) for line in t["text"].split("\n"))]
        times = {re.search(READOUTS[0], t["text"]).group(0) for t in faces}
        self.assertGreaterEqual(len(times), 2, told)
        for t in faces:
            self.assertEqual(t["role"], "label")
            match_lines(self, READOUTS, t["text"].split("\n"), "the face as told")
        self.assertTrue(any(t["event"].endswith(":insert") and re.fullmatch(r"\d+", t["what"]) for t in faces), told)

    def test_kei_shows_the_internet_time_and_the_time_of_day(self):
        kei = self.desktop.start("@kei")
        kei.wait_window(60, 28)
        # Its caption, the Internet time, once the first tick has set it.
        app = harness.wait_until(lambda: (lambda a: a if re.fullmatch(r"@ \d{3}", a["children"][0]["name"]) else None)(
            self.app("@kei")), 10, "@kei's caption")
        self.assertEqual([f["role"] for f in app["children"]], ["frame"])
        shown = nodes(app["children"][0], "label")
        self.assertEqual(len(shown), 1)
        self.assertRegex(shown[0]["text"], r"^\d{1,2}:\d\d:\d\d$")

    def test_the_box_of_a_second_start_reads_with_its_button(self):
        self.app()
        second = self.desktop.start("tokibako")
        box = harness.wait_until(
            lambda: (lambda apps: apps[0] if apps and nodes(apps[0], "push button") else None)(
                [a for a in self.desktop.read(self.python, "tree", "tokibako")
                 if any(n["name"] == "二重起動！" for n in a["children"])]),
            30, "the box of the second start on the accessibility bus")
        texts = [n.get("text", "") + n["name"] for n in nodes(box)]
        self.assertTrue(any("すでに起動しています" in t for t in texts), box)
        self.assertEqual(len(nodes(box, "push button")), 1)
        second.stop()


if __name__ == "__main__":
    harness.main()
