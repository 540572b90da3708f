"""The clock from the keyboard alone, on icewm and on KWin: the Menu key and Shift+F10 on
the focused face open the face's menu at the face, with the keyboard in it, and Escape
closes it; the arrow keys, Page Up and Down, Home and End turn the info window's pages as
its scroll bar's arrows do; the window manager's close (Alt+F4) hides the info window and
takes the tick off 情報ｳｲﾝﾄﾞｳ, as the ▼ button does, and ends the clock cleanly; the
window manager's keyboard move (icewm's Alt+F7) moves both windows."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import kwin  # noqa: E402

FRAME = 3
INFO_SIZE = (124, 97)
BLACK = (0, 0, 0)
# Client-area pixels of the info window's scroll bar arrows and its page counter, and of the
# clock's date line and its ▼ button.
BAR_Y, LEFT_ARROW_X, RIGHT_ARROW_X = 84, 4, 96
COUNTER = (101, 80, 17, 11)
DATE_LINE = (8, 28, 80, 10)
INFO_BUTTON = (114, 76)
# From the face's menu as it opens, nothing chosen: 表示, its submenu, 時刻, 日付.
DATE_ITEM = ["Down", "Right", "Down"]
# The keys and the page each leads to from the one before, starting on the first page.
PAGE_KEYS = [("Right", 1), ("Right", 2), ("Left", 1), ("Next", 2), ("Prior", 1), ("End", 3), ("Home", 0)]


class KeyboardSteps:
    """The checks, on whatever desktop self.desktop is."""

    def start(self, **settings):
        folder = self.desktop.program_folder("bin%d" % len(self.desktop.programs))
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=200 * 15, top=150 * 15, **settings))
        program = self.desktop.start("tokibako", folder)
        clock = program.wait_window(124, 86)
        return program, clock

    def client(self, window, x, y):
        wx, wy, _, _ = self.desktop.geometry(window)
        return wx + FRAME + x, wy + FRAME + y

    def focus(self, window, x=50, y=40):
        """A click on the window's face, and the window manager names it the active one."""
        self.desktop.click(*self.client(window, x, y))
        harness.wait_until(lambda: self.desktop.run_tool("xprop", "-root", "_NET_ACTIVE_WINDOW").strip()
                           .endswith(hex(window)), 10, "window %s active" % hex(window))

    def menus(self, program):
        """The program's open pop-up menus: override-redirect windows larger than an icon."""
        found = []
        for w in program.windows():
            info = self.desktop.run_tool("xwininfo", "-id", str(w), check=False)
            if "Override Redirect State: yes" in info and self.desktop.geometry(w)[2] > 64:
                found.append(w)
        return found

    def date_line_drawn(self, clock):
        x, y = self.client(clock, DATE_LINE[0], DATE_LINE[1])
        return BLACK in self.desktop.capture().region_colours(x, y, DATE_LINE[2], DATE_LINE[3])

    def counter(self, info):
        x, y = self.client(info, COUNTER[0], COUNTER[1])
        return self.desktop.capture().crop(x, y, COUNTER[2], COUNTER[3]).rows

    def check_menu_keys(self):
        program, clock = self.start(date=-1)
        harness.wait_until(lambda: self.date_line_drawn(clock), 10, "the date line")
        self.focus(clock)
        for key in ("Menu", "shift+F10"):
            with self.subTest(key=key):
                self.desktop.key(key)
                menu = harness.wait_until(lambda: self.menus(program), 10, "the menu after %s" % key)[0]
                # At the face: its top-left corner on the client area's.
                self.assertEqual(self.desktop.geometry(menu)[:2], self.client(clock, 0, 0))
                self.desktop.key("Escape")
                harness.wait_until(lambda: not self.menus(program), 10, "the menu closed by Escape")
                self.assertTrue(program.running())
        # The keyboard is in the menu: a switch chosen with the arrows and Return.
        self.desktop.key("Menu")
        harness.wait_until(lambda: self.menus(program), 10, "the menu")
        self.desktop.key(*DATE_ITEM, "Return")
        harness.wait_until(lambda: not self.date_line_drawn(clock), 10, "the date line switched off")

    def check_page_keys(self):
        program, clock = self.start(info=-1, page=0)
        info = program.wait_window(*INFO_SIZE)
        harness.wait_until(lambda: any(bytes(3) in row for row in self.counter(info)), 10, "the page counter")
        # Each page's counter as the scroll bar's right arrow turns to it, then back.
        pages = [self.counter(info)]
        for _ in range(3):
            self.desktop.click(*self.client(info, RIGHT_ARROW_X, BAR_Y))
            harness.wait_until(lambda: self.counter(info) != pages[-1], 10, "the next page")
            pages.append(self.counter(info))
        for _ in range(3):
            self.desktop.click(*self.client(info, LEFT_ARROW_X, BAR_Y))
        harness.wait_until(lambda: self.counter(info) == pages[0], 10, "the first page again")
        self.focus(info)
        for key, page in PAGE_KEYS:
            self.desktop.key(key)
            harness.wait_until(lambda: self.counter(info) == pages[page], 10, "page %d after %s" % (page, key))

    def check_close_keys(self):
        program, clock = self.start(info=-1)
        info = program.wait_window(*INFO_SIZE)
        self.focus(info)
        self.desktop.key("alt+F4")
        harness.wait_until(lambda: not self.desktop.is_viewable(info), 10, "the info window closed")
        self.assertTrue(self.desktop.is_viewable(clock))
        # The tick went with it: the ▼ button shows the window again, as it would after a
        # click of its own had closed it.
        self.desktop.click(*self.client(clock, *INFO_BUTTON))
        harness.wait_until(lambda: self.desktop.is_viewable(info), 10, "the info window shown by ▼")
        self.focus(info)
        self.desktop.key("alt+F4")
        harness.wait_until(lambda: not self.desktop.is_viewable(info), 10, "the info window closed again")
        self.focus(clock)
        self.desktop.key("alt+F4")
        self.assertEqual(program.wait_exit(10), 0)
        with open(os.path.join(program.folder, "tokib.dat"), "rb") as f:
            self.assertEqual(f.read(), harness.settings_bytes(left=200 * 15, top=150 * 15, info=0))


class KeyboardOnIcewmTest(harness.DesktopTest, KeyboardSteps):
    def test_the_menu_key_and_shift_f10_open_the_face_menu_at_the_face(self):
        self.check_menu_keys()

    def test_the_page_keys_turn_the_pages_as_the_scroll_bars_arrows_do(self):
        self.check_page_keys()

    def test_alt_f4_closes_the_info_window_as_its_button_does_and_ends_the_clock(self):
        self.check_close_keys()

    def test_the_keyboard_move_moves_the_clock_and_the_info_window_with_it(self):
        program, clock = self.start(info=-1)
        info = program.wait_window(*INFO_SIZE)
        self.focus(clock)
        x, y, _, _ = self.desktop.geometry(clock)
        self.desktop.key("alt+F7", *["Right"] * 5, "Return")
        harness.wait_until(lambda: self.desktop.geometry(clock)[0] > x, 10, "the clock moved to the right")
        harness.wait_until(lambda: self.desktop.geometry(info)[:2] == (self.desktop.geometry(clock)[0], y + 86), 10,
                           "the info window under the clock")


class KeyboardOnKWinTest(unittest.TestCase, KeyboardSteps):
    """The same on KWin, whose keyboard move has no key of its own by default."""

    def test_menu_page_and_close_keys(self):
        self.desktop = kwin.KWinDesktop()
        self.addCleanup(self.desktop.close)
        for check in (self.check_menu_keys, self.check_page_keys, self.check_close_keys):
            with self.subTest(check.__name__):
                check()
            for program in self.desktop.programs:
                program.stop()


if __name__ == "__main__":
    harness.main()
