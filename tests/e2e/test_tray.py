"""The notification-area icon in icewm's system tray: its faces, hiding and
restoring both windows with a double-click, raising them with a click, and the
icon arriving when the tray starts after the program, or again."""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

WHITE, BLACK = (255, 255, 255), (0, 0, 0)

# Rows 2 to 13 of the two faces, columns 2 to 13: W white, K black.
NORMAL_FACE = [
    "WWWWWWWWWWWW", "WWWWWWWWWWWW", "WWWWKKKKWWWW", "WWWKWWWWKWWW", "WWKWKWWKWKWW", "WWKWWWWWWKWW",
    "WWKWKWWKWKWW", "WWKWWKKWWKWW", "WWWKWWWWKWWW", "WWWWKKKKWWWW", "WWWWWWWWWWWW", "WWWWWWWWWWWW",
]
HIDDEN_FACE = NORMAL_FACE[:6] + ["WWKWWWWWWKWW", "WWKWKKKKWKWW"] + NORMAL_FACE[8:]


def tray_window(desktop):
    """Id of icewm's system tray window, or None while there is none."""
    tree = desktop.run_tool("xwininfo", "-root", "-tree")
    found = re.search(r"(0x[0-9a-f]+) \"SystemTray\"", tree)
    return int(found.group(1), 16) if found else None


def tray_icon(desktop, program):
    """Our window embedded in the tray, or None."""
    tray = tray_window(desktop)
    if tray is None:
        return None
    tree = desktop.run_tool("xwininfo", "-tree", "-id", str(tray), check=False)
    embedded = {int(w, 16) for w in re.findall(r"(0x[0-9a-f]+) ", tree)}
    ours = [w for w in program.windows(visible=False) if w in embedded]
    return ours[0] if ours else None


def face_shown(desktop, icon):
    """Which face the icon shows ("normal", "hidden" or None), wherever it sits in the icon."""
    image = desktop.capture(icon)
    for face, rows in (("normal", NORMAL_FACE), ("hidden", HIDDEN_FACE)):
        for dy in range(image.height - 11):
            for dx in range(image.width - 11):
                if all(image.pixel(dx + i, dy + j) == (WHITE if rows[j][i] == "W" else BLACK)
                       for j in range(12) for i in range(12)):
                    return face
    return None


def centre(desktop, window):
    x, y, w, h = desktop.geometry(window)
    return x + w // 2, y + h // 2


# A person's separate clicks lie further apart than the toolkit's double-click time
# (Qt's 400 ms); two quicker presses on the icon would make one double-click.
SEPARATE_CLICKS = 0.5
_last_click = [0.0]


def click_on(desktop, window, button=1, repeat=1):
    """Clicks the middle of a window as a click of its own; a pointer already there is
    not moved again (a synchronous move to where the pointer stands waits for a motion
    that never comes)."""
    x, y = centre(desktop, window)
    where = desktop.run_tool("xdotool", "getmouselocation")
    if "x:%d y:%d " % (x, y) not in where + " ":
        desktop.move_mouse(x, y)
    harness.wait_until(lambda: time.monotonic() - _last_click[0] > SEPARATE_CLICKS, 5,
                       "the double-click time to pass")
    args = ["click"] + (["--repeat", repeat, "--delay", 80] if repeat > 1 else []) + [button]
    desktop.xdotool(*args)
    _last_click[0] = time.monotonic()


class TrayTest(harness.DesktopTest):
    def start(self, **settings):
        """Tokibako with a saved settings record, its clock window and its tray icon."""
        folder = self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(**settings))
        program, clock = self.desktop.start_clock()
        icon = harness.wait_until(lambda: tray_icon(self.desktop, program), 10, "the icon in the tray")
        return program, clock, icon

    def test_the_smiling_face_sits_in_the_tray(self):
        _, _, icon = self.start()
        harness.wait_until(lambda: face_shown(self.desktop, icon) == "normal", 10, "the smiling face")
        x, y, w, h = self.desktop.geometry(icon)
        self.desktop.screenshot("tray_icon", x, y, w, h, scale=4)

    def test_double_clicks_hide_both_windows_and_bring_them_back(self):
        program, clock, icon = self.start(info=-1)
        info = self.desktop.info_window(program, clock)
        harness.wait_until(lambda: self.desktop.is_viewable(info), 10, "the info window shown")

        click_on(self.desktop, icon, repeat=2)
        harness.wait_until(lambda: not self.desktop.is_viewable(clock) and not self.desktop.is_viewable(info),
                           10, "both windows unmapped")
        harness.wait_until(lambda: face_shown(self.desktop, icon) == "hidden", 10, "the straight mouth")
        self.assertTrue(program.running())

        click_on(self.desktop, icon, repeat=2)
        harness.wait_until(lambda: self.desktop.is_viewable(clock) and self.desktop.is_viewable(info),
                           10, "both windows mapped again")
        harness.wait_until(lambda: face_shown(self.desktop, icon) == "normal", 10, "the smiling face")

    def test_double_click_on_the_face_hides_and_the_icon_restores(self):
        _, clock, icon = self.start()
        click_on(self.desktop, clock, repeat=2)
        harness.wait_until(lambda: not self.desktop.is_viewable(clock), 10, "the clock window unmapped")
        click_on(self.desktop, icon, repeat=2)
        harness.wait_until(lambda: self.desktop.is_viewable(clock), 10, "the clock window mapped again")

    def test_a_click_brings_both_windows_in_front_of_another(self):
        program, clock, icon = self.start(info=-1)
        info = self.desktop.info_window(program, clock)
        cover_id = harness.start_client(self, self.desktop, ["xclock", "-geometry", "300x300+0+0"], "xclock")

        def above_cover(window):
            order = self.desktop.stacking()
            return order.index(window) > order.index(cover_id)

        harness.wait_until(lambda: not above_cover(clock), 10, "xclock over the clock window")
        click_on(self.desktop, icon)
        harness.wait_until(lambda: above_cover(clock) and above_cover(info), 10, "both windows over xclock")
        # They came forward without staying always on top.
        self.assertNotIn("_NET_WM_STATE_ABOVE", self.desktop.wm_state(clock))
        self.assertNotIn("_NET_WM_STATE_ABOVE", self.desktop.wm_state(info))

    def test_the_icon_arrives_when_the_tray_starts_after_the_program(self):
        self.desktop.wm.terminate()
        self.desktop.wm.wait(10)
        harness.wait_until(lambda: "SystemTray" not in self.desktop.run_tool("xwininfo", "-root", "-tree"),
                           10, "icewm gone")
        program = self.desktop.start("tokibako")
        clock = program.wait_window(124, 86)
        self.desktop.wm = harness.Process(["icewm"], env=self.desktop.env, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
        icon = harness.wait_until(lambda: tray_icon(self.desktop, program), 20, "the icon in the new tray")
        harness.wait_until(lambda: face_shown(self.desktop, icon) == "normal", 10, "the smiling face")
        self.assertTrue(self.desktop.is_viewable(clock))

    def test_the_icon_comes_back_when_the_tray_starts_again(self):
        program, clock, icon = self.start()
        for _ in range(2):
            self.desktop.wm.kill()
            self.desktop.wm.wait(10)
            harness.wait_until(lambda: "SystemTray" not in self.desktop.run_tool("xwininfo", "-root", "-tree"),
                               10, "icewm gone")
            self.desktop.wm = harness.Process(["icewm"], env=self.desktop.env, stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL)
            icon = harness.wait_until(lambda: tray_icon(self.desktop, program), 20, "the icon in the tray again")
            harness.wait_until(lambda: face_shown(self.desktop, icon) == "normal", 10, "the smiling face")
            # Nothing of the icon's was left behind for the window manager to take.
            self.assertEqual([w for w in self.desktop.client_list() if w in program.windows(visible=False)],
                             [clock])
        self.assertTrue(self.desktop.is_viewable(clock))


if __name__ == "__main__":
    harness.main()
