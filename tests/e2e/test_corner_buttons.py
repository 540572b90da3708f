"""The controls that stand on the faces keep their own pictures whatever the face
draws around them: the clock's close and info buttons, and the info window's scroll bar,
after every display switch of the face's menu, on and off, after a hide and show and
after the windows were covered."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from test_tray import click_on, tray_icon  # noqa: E402

FRAME = 3
COLOURS = {"W": (255, 255, 255), "S": (192, 192, 192), "G": (128, 128, 128), "K": (0, 0, 0)}
# The released faces of the buttons, top row first: the close button's black X and the
# info button's triangle, each in a raised frame.
CLOSE_FACE = ["WWWWWWWG", "WKSSSSKG", "WSKSSKSG", "WSSKKSSG", "WSSKKSSG", "WSKSSKSG", "WKSSSSKG", "WGGGGGGG"]
INFO_FACE = ["WWWWWWWG", "WSSSSSSG", "WSSSSSSG", "WSKKKKSG", "WSSKKSSG", "WSSSSSSG", "WSSSSSSG", "WGGGGGGG"]
# Client-area pixels of the buttons, 8 x 8 each, and of the info window's scroll bar.
CLOSE_AT, INFO_AT = (110, 0), (110, 72)
SCROLL_BAR = (0, 80, 101, 9)

# Keys from the face's opened menu to each display switch; Return chooses it. The menu
# opens with nothing chosen: Down reaches 表示, whose submenu opens on 時刻.
TIME = ["Down", "Right", "Right"]       # 12時間表記, 24時間表記, 表示しない, ｱﾅﾛｸﾞ時計
DISPLAY = ["Down", "Right"]             # 時刻, 日付, .beat, 稼動時間
DECORATION = ["Down", "Down", "Right"]  # 謎の背景, 謎の生物
SWITCHES = [
    ("analogue clock", TIME + ["Down"] * 3, TIME + ["Down"] * 3),
    ("12-hour time", TIME, TIME),
    ("time line hidden", TIME + ["Down"] * 2, TIME + ["Down"] * 2),
    ("date line", DISPLAY + ["Down"], DISPLAY + ["Down"]),
    (".beat line", DISPLAY + ["Down"] * 2, DISPLAY + ["Down"] * 2),
    ("uptime line", DISPLAY + ["Down"] * 3, DISPLAY + ["Down"] * 3),
    ("title", DECORATION, DECORATION),
    # 表示する is the only item of 謎の生物 that can be chosen while the creature is hidden,
    # and the third once なでる and 食事 are enabled with it.
    ("creature", DECORATION + ["Down", "Right"], DECORATION + ["Down", "Right", "Down", "Down"]),
]


def face_pixels(rows):
    return [bytes(c for ch in row for c in COLOURS[ch]) for row in rows]


class CornerButtonsTest(harness.DesktopTest):
    def setUp(self):
        super().setUp()
        folder = self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=200 * 15, top=150 * 15, info=-1))
        self.program, self.clock = self.desktop.start_clock(folder)
        self.info = self.program.wait_window(124, 97)
        harness.wait_until(lambda: self.face_changes(self.desktop.capture()), 10, "the first faces drawn")
        self.scroll_bar = self.client_rows(self.desktop.capture(), self.info, *SCROLL_BAR)

    def client_rows(self, image, window, x, y, w, h):
        wx, wy, _, _ = self.desktop.geometry(window)
        return image.crop(wx + FRAME + x, wy + FRAME + y, w, h).rows

    def face_changes(self, image):
        """What of the clock's face changes with its switches: the client area less the buttons."""
        rows = self.client_rows(image, self.clock, 0, 0, 110, 80)
        return rows if any(any(b != rows[0][0] for b in r) for r in rows) else None

    def assert_controls_show_their_faces(self, when):
        image = self.desktop.capture()
        for what, shown, wanted in (
                ("the close button", self.client_rows(image, self.clock, *CLOSE_AT, 8, 8), face_pixels(CLOSE_FACE)),
                ("the info button", self.client_rows(image, self.clock, *INFO_AT, 8, 8), face_pixels(INFO_FACE)),
                ("the info window's scroll bar", self.client_rows(image, self.info, *SCROLL_BAR), self.scroll_bar)):
            wrong = sum(1 for a, b in zip(shown, wanted) for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
            self.assertEqual(wrong, 0, "%s shows %d pixels that are not its own %s" % (what, wrong, when))

    def popup_menus(self):
        """Our open pop-ups: override-redirect windows that are neither the tray icon nor a tooltip."""
        icon = tray_icon(self.desktop, self.program)

        def is_menu(w):
            if w == icon or "TOOLTIP" in self.desktop.prop(w, "_NET_WM_WINDOW_TYPE"):
                return False
            return "Override Redirect State: yes" in self.desktop.run_tool("xwininfo", "-id", str(w), check=False)
        return [w for w in self.program.windows() if is_menu(w)]

    def choose_on_face(self, keys):
        x, y, _, _ = self.desktop.geometry(self.clock)
        self.desktop.click(x + FRAME + 40, y + FRAME + 40, button=3)
        harness.wait_until(self.popup_menus, 10, "the face's menu")
        self.desktop.key(*keys, "Return")
        harness.wait_until(lambda: not self.popup_menus(), 10, "the menu closed")

    def wait_face_redrawn(self, before, what):
        """Waits until the face differs from `before` (the switch drawn, or a second gone by)."""
        return harness.wait_until(lambda: (lambda now: now if now != before else None)(
            self.face_changes(self.desktop.capture())), 10, what)

    def test_every_display_switch_on_and_off_leaves_the_controls_whole(self):
        for name, on, off in SWITCHES:
            with self.subTest(name):
                for state, keys in (("on", on), ("off", off)):
                    before = self.face_changes(self.desktop.capture())
                    self.choose_on_face(keys)
                    drawn = self.wait_face_redrawn(before, "%s switched %s on the face" % (name, state))
                    self.assert_controls_show_their_faces("after %s went %s" % (name, state))
                    # The next tick that changes something draws only its own places.
                    self.wait_face_redrawn(drawn, "the next second on the face")
                    self.assert_controls_show_their_faces("a tick after %s went %s" % (name, state))

    def test_a_hide_and_show_and_a_cover_leave_the_controls_whole(self):
        icon = harness.wait_until(lambda: tray_icon(self.desktop, self.program), 10, "the icon in the tray")
        click_on(self.desktop, icon, repeat=2)
        harness.wait_until(lambda: not self.desktop.is_viewable(self.clock), 10, "the clock hidden")
        click_on(self.desktop, icon, repeat=2)
        harness.wait_until(lambda: self.desktop.is_viewable(self.clock) and self.desktop.is_viewable(self.info),
                           10, "both windows shown again")
        self.wait_face_redrawn(self.face_changes(self.desktop.capture()), "a tick after the show")
        self.assert_controls_show_their_faces("after a hide and show")

        x, y, _, _ = self.desktop.geometry(self.clock)
        cover = subprocess.Popen(["xclock", "-geometry", "200x250+%d+%d" % (x - 20, y - 20)], env=self.desktop.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (cover.kill(), cover.wait()))
        harness.wait_until(lambda: self.face_changes(self.desktop.capture()) is None or
                           self.client_rows(self.desktop.capture(), self.clock, *CLOSE_AT, 8, 8) !=
                           face_pixels(CLOSE_FACE), 10, "xclock over the clock")
        cover.kill()
        cover.wait()
        harness.wait_until(lambda: self.client_rows(self.desktop.capture(), self.clock, *CLOSE_AT, 8, 8) ==
                           face_pixels(CLOSE_FACE), 10, "the clock uncovered")
        self.wait_face_redrawn(self.face_changes(self.desktop.capture()), "a tick after the cover")
        self.assert_controls_show_their_faces("after the windows were covered")


if __name__ == "__main__":
    harness.main()
