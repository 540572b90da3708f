"""A switch made from the panel's menu (a StatusNotifierItem host's) while the face's own
pop-up is open: the open pop-up follows it, its marks and greyed items, and shows on the
screen what the same pop-up opened afresh shows."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from test_tray_status_notifier import StatusNotifierHost, entry, mark  # noqa: E402

# Keys from the face's opened menu (it opens with nothing chosen: Down reaches 表示).
DISPLAY = ["Down", "Right"]              # 表示's submenu open, on 時刻
TIME = ["Down", "Right", "Right"]        # 時刻's submenu open, on 12時間表記
CREATURE = ["Down", "Down", "Right", "Down", "Right"]  # 謎の生物's submenu open, on 表示する
# What is open, the item chosen in the host's menu, the marks that follow from a first run,
# and the keys that open the same pop-up afresh with the same item chosen: with なでる and
# 食事 enabled, the submenu opens on なでる, two steps above 表示する.
CASES = [
    ("a mark that goes", DISPLAY, ("表示", "日付"), {("表示", "日付"): 0}, DISPLAY),
    ("two marks that change places", TIME, ("表示", "時刻", "12時間表記"),
     {("表示", "時刻", "12時間表記"): 1, ("表示", "時刻", "24時間表記"): 0}, TIME),
    ("a mark that comes, with two items enabled", CREATURE, ("謎の装飾", "謎の生物", "表示する"),
     {("謎の装飾", "謎の生物", "表示する"): 1}, CREATURE + ["Down", "Down"]),
]


class MenuMarksTest(unittest.TestCase):
    def popups(self, before):
        """The pop-up's windows on the screen, left to right: the menu and its open submenus."""
        managed = set(self.desktop.client_list())
        found = [w for w in set(self.program.windows()) - before
                 if w not in managed and "TOOLTIP" not in self.desktop.prop(w, "_NET_WM_WINDOW_TYPE")]
        return sorted(found, key=lambda w: self.desktop.geometry(w)[:2])

    def open_face_menu(self, keys):
        """Right-clicks the face and walks the menu with the keys; waits for its windows."""
        before = set(self.program.windows())
        x, y, w, h = self.desktop.geometry(self.clock)
        # The window manager may move the focus just as the menu opens, and the menu closes
        # again: a person then clicks once more, and so does the test.
        self.desktop.click(x + w // 2, y + h // 2, button=3)
        try:
            harness.wait_until(lambda: self.popups(before), 3, "the face's menu")
        except AssertionError:
            self.desktop.click(x + w // 2, y + h // 2, button=3)
            harness.wait_until(lambda: self.popups(before), 10, "the face's menu after a second click")
        for key in keys:
            self.desktop.key(key)
        count = 1 + keys.count("Right")
        harness.wait_until(lambda: len(self.popups(before)) == count, 10, "%d levels of the menu open" % count)
        return before

    def look(self, before):
        """What the open pop-up shows: each of its windows' place, size and pixels."""
        return [(self.desktop.geometry(w), self.desktop.capture(w).rows) for w in self.popups(before)]

    def settled_look(self, before, unlike=None):
        """The pop-up's look once two readings in a row agree (and differ from `unlike`)."""
        last = [None]

        def settled():
            now = self.look(before)
            agreed = now == last[0] and now != unlike
            last[0] = now
            return agreed
        harness.wait_until(settled, 10, "the pop-up drawn%s" % (" anew" if unlike else ""))
        return last[0]

    def test_an_open_popup_follows_a_switch_from_the_panel(self):
        for what, keys, chosen, marks, fresh_keys in CASES:
            with self.subTest(what):
                self.desktop = harness.Desktop()
                self.addCleanup(self.desktop.close)
                self.check(keys, chosen, marks, fresh_keys)

    def check(self, keys, chosen, marks, fresh_keys):
        self.host = StatusNotifierHost(self, self.desktop)
        self.program = self.desktop.start("tokibako", self.desktop.program_folder(), extra_env=self.host.env)
        self.clock = self.program.wait_window(124, 86)
        harness.wait_until(lambda: self.host.ask("items"), 10, "the icon registered with the host")
        entries = harness.wait_until(self.host.menu, 10, "the icon's menu")

        before = self.open_face_menu(keys)
        stale = self.settled_look(before)
        self.host.ask("click %d" % entry(entries, *chosen)[1])
        harness.wait_until(lambda: all(mark(self.host.menu(), *path) == state for path, state in marks.items()), 10,
                           "the host's menu after the switch")
        followed = self.settled_look(before, unlike=stale)

        for _ in range(1 + keys.count("Right")):
            self.desktop.key("Escape")
        harness.wait_until(lambda: not self.popups(before), 10, "the pop-up closed")
        again = self.open_face_menu(fresh_keys)
        harness.wait_until(lambda: self.look(again) == followed, 10, "the fresh pop-up drawn as the open one was")


if __name__ == "__main__":
    harness.main()
