"""The menu of the tray icon: opened by a right click even while the windows are
hidden, walked with the keyboard, and its commands as the desktop sees them:
a display switch on the face, always on top, minimise-all, the companion and
the end of the program."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from test_tray import click_on, tray_icon  # noqa: E402

BLACK = (0, 0, 0)
ABOVE = "_NET_WM_STATE_ABOVE"
# Keys from the opened menu to an item of the submenu "表示", which opens on its first
# item "時刻": then 日付, .beat, 稼動時間, 常に手前に表示, 全ｳｲﾝﾄﾞｳ最小化.
DISPLAY_ITEM = {"date": 1, "top": 4, "minimise": 5}
# The top level: 表示, 謎の装飾, 簡易 ﾗﾝﾁｬ, 情報ｳｲﾝﾄﾞｳ, 終了.
TOP_LEVEL = {"launcher": 2, "info": 3, "end": 4}


class MenuTest(harness.DesktopTest):
    def start(self, **settings):
        folder = self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(**settings))
        self.program, self.clock = self.desktop.start_clock()
        self.icon = harness.wait_until(lambda: tray_icon(self.desktop, self.program), 10, "the icon in the tray")

    def popup_menus(self):
        """Our open pop-ups: override-redirect windows that are not tooltips."""
        def is_menu(w):
            if w == self.icon or "TOOLTIP" in self.desktop.prop(w, "_NET_WM_WINDOW_TYPE"):
                return False
            return "Override Redirect State: yes" in self.desktop.run_tool("xwininfo", "-id", str(w), check=False)
        return [w for w in self.program.windows() if is_menu(w)]

    def open_menu(self):
        # The window manager may move the focus just as the menu opens (after another
        # window maps, even once it shows as active), and the menu closes again. A person
        # then clicks once more, and so does the test; a menu that never opens still fails.
        click_on(self.desktop, self.icon, button=3)
        try:
            return harness.wait_until(self.popup_menus, 3, "the menu")[0]
        except AssertionError:
            click_on(self.desktop, self.icon, button=3)
            return harness.wait_until(self.popup_menus, 10, "the menu after a second click")[0]

    def choose(self, keys):
        """Opens the menu from the icon, walks it with the keys and presses Return."""
        self.open_menu()
        self.desktop.key(*keys, "Return")
        harness.wait_until(lambda: not self.popup_menus(), 10, "the menu closed")

    def choose_display_item(self, name):
        self.choose(["Down", "Right"] + ["Down"] * DISPLAY_ITEM[name])

    def choose_top_level(self, name):
        self.choose(["Down"] * (TOP_LEVEL[name] + 1))

    def info_window(self):
        def find():
            managed = set(self.desktop.client_list())
            others = [w for w in self.program.windows(visible=False) if w in managed and w != self.clock]
            return others[0] if others else None
        return harness.wait_until(find, 10, "the info window")

    def date_line_drawn(self):
        """Black pixels in the date line's band (y 400 twips, below the 3-pixel frame)."""
        x, y, _, _ = self.desktop.geometry(self.clock)
        return BLACK in self.desktop.capture().region_colours(x + 3 + 8, y + 3 + 28, 80, 10)

    def test_right_click_opens_the_menu_while_the_windows_are_hidden(self):
        self.start()
        click_on(self.desktop, self.icon, repeat=2)
        harness.wait_until(lambda: not self.desktop.is_viewable(self.clock), 10, "the clock window hidden")
        self.open_menu()
        self.desktop.key("Escape")
        harness.wait_until(lambda: not self.popup_menus(), 10, "the menu closed")
        self.assertFalse(self.desktop.is_viewable(self.clock))
        self.assertTrue(self.program.running())

    def test_keyboard_reaches_a_switch_and_the_face_follows(self):
        self.start(date=-1)
        harness.wait_until(self.date_line_drawn, 10, "the date line")
        self.choose_display_item("date")
        harness.wait_until(lambda: not self.date_line_drawn(), 10, "the date line gone")
        self.choose_display_item("date")
        harness.wait_until(self.date_line_drawn, 10, "the date line back")

    def test_a_line_taken_off_stays_off_when_the_window_is_uncovered_and_shown_again(self):
        # The face's changes go to the screen by themselves; what the window shows again
        # after a cover or a hide must be the face as it stands, not as it first was.
        self.start(date=-1)
        harness.wait_until(self.date_line_drawn, 10, "the date line")
        self.choose_display_item("date")
        harness.wait_until(lambda: not self.date_line_drawn(), 10, "the date line gone")
        x, y, _, _ = self.desktop.geometry(self.clock)
        # Points of the back colour: right of the time line, left and right in the date line's band.
        points = [(x + 3 + 100, y + 3 + 14), (x + 3 + 2, y + 3 + 32), (x + 3 + 100, y + 3 + 32)]
        back = self.desktop.capture().pixel(*points[0])

        def face_back():
            image = self.desktop.capture()
            return all(image.pixel(px, py) == back for px, py in points)

        white = ["-bg", "white", "-fg", "white", "-hd", "white", "-hl", "white"]
        cover = subprocess.Popen(["xclock", "-geometry", "300x300+0+0", *white], env=self.desktop.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (cover.kill(), cover.wait()))
        harness.wait_until(lambda: not face_back(), 10, "xclock over the face")
        cover.kill()
        cover.wait()
        harness.wait_until(face_back, 10, "the face uncovered")
        self.assertFalse(self.date_line_drawn())

        click_on(self.desktop, self.icon, repeat=2)
        harness.wait_until(lambda: not self.desktop.is_viewable(self.clock), 10, "the clock window hidden")
        click_on(self.desktop, self.icon, repeat=2)
        harness.wait_until(lambda: self.desktop.is_viewable(self.clock) and face_back(), 10, "the face shown again")
        self.assertFalse(self.date_line_drawn())

    def test_always_on_top_takes_both_windows_the_hidden_one_included(self):
        self.start(on_top=0, info=0)
        self.choose_display_item("top")
        harness.wait_until(lambda: ABOVE in self.desktop.wm_state(self.clock), 10, "the clock window above")
        # The info window was made hidden for the command and takes the band when shown.
        self.choose_top_level("info")
        info = self.info_window()
        harness.wait_until(lambda: self.desktop.is_viewable(info), 10, "the info window shown")
        harness.wait_until(lambda: ABOVE in self.desktop.wm_state(info), 10, "the info window above")

        self.choose_display_item("top")
        harness.wait_until(lambda: ABOVE not in self.desktop.wm_state(self.clock) and
                           ABOVE not in self.desktop.wm_state(info), 10, "both windows back in the normal band")
        self.assertTrue(self.desktop.is_viewable(self.clock))
        self.assertTrue(self.desktop.is_viewable(info))

    def test_minimise_all_iconifies_another_program_and_leaves_ours(self):
        self.start(info=-1)
        info = self.info_window()
        xclock = harness.start_client(self, self.desktop, ["xclock", "-geometry", "120x120+400+300"], "xclock")
        # The window manager manages and focuses the new window a moment after it maps; a
        # right click in that moment loses the menu to the focus change.
        harness.wait_until(lambda: xclock in self.desktop.client_list() and
                           self.desktop.run_tool("xprop", "-root", "_NET_ACTIVE_WINDOW").strip().endswith(hex(xclock)),
                           10, "xclock managed and focused")
        self.choose_display_item("minimise")
        harness.wait_until(lambda: "Iconic" in self.desktop.run_tool("xprop", "-id", str(xclock), "WM_STATE"),
                           10, "xclock iconified")
        for window in (self.clock, info):
            self.assertTrue(self.desktop.is_viewable(window))
            self.assertNotIn("_NET_WM_STATE_HIDDEN", self.desktop.wm_state(window))

    def test_the_launcher_starts_the_companion_from_the_programs_folder(self):
        self.start()
        self.choose(["Down"] * (TOP_LEVEL["launcher"] + 1) + ["Right"])
        kei = harness.wait_until(
            lambda: self.desktop.run_tool("xdotool", "search", "--onlyvisible", "--name", "^@ [0-9]{3}$").split(),
            10, "@kei's window")
        self.assertEqual(len(kei), 1)
        self.assertTrue(self.program.running())

    def test_the_end_item_ends_the_program_saves_and_takes_the_icon_down(self):
        self.start(date=-1)
        self.choose_display_item("date")  # a change that only a save can carry to the file
        self.choose_top_level("end")
        self.assertEqual(self.program.wait_exit(10), 0)
        harness.wait_until(lambda: tray_icon(self.desktop, self.program) is None, 10, "the icon gone")
        with open(os.path.join(self.program.folder, "tokib.dat"), "rb") as f:
            self.assertEqual(f.read(), harness.settings_bytes(date=0))


if __name__ == "__main__":
    harness.main()
