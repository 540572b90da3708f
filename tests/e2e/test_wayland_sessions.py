"""The clock in the Wayland sessions that Plasma and GNOME users run: kwin_wayland and
GNOME Shell, each nested in an Xvfb with XWayland, and Qt's platform as such sessions
name it (Plasma machines set wayland;xcb). The clock is an X11 client there all the same:
it stands where it was saved, on top of another program's window that has the focus, off
the task bar, on every desktop, as the screen shows it; its menu opens at a right click
and takes the keys; minimise-all minimises the X11 programs' windows and, on KWin, the
Wayland ones too (GNOME Shell offers another program no means to), and leaves the clock;
and under KWin a panel's click on its icon brings it in front of the window that has the
focus."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import wayland  # noqa: E402
from test_come_forward import KWinBus  # noqa: E402
from test_corner_buttons import CLOSE_AT, CLOSE_FACE, FRAME, face_pixels  # noqa: E402
from test_minimise_desktops import MINIMISE_KEYS  # noqa: E402
from test_tray_status_notifier import StatusNotifierHost  # noqa: E402

# The clock at 700, 500, always on top.
SAVED = harness.settings_bytes(left=700 * 15, top=500 * 15, on_top=-1)
# Each session with the platform its Qt programs are told to take.
SESSIONS = [("KWin", wayland.KWinWaylandDesktop, "wayland;xcb"), ("GNOME", wayland.GnomeWaylandDesktop, "wayland")]


class WaylandSessionTest(unittest.TestCase):
    def start(self, desktop_class, platform, env=None):
        self.desktop = desktop_class()
        self.addCleanup(self.desktop.close)
        folder = self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(SAVED)
        self.program = self.desktop.start("tokibako", folder, extra_env=dict(env or {}, QT_QPA_PLATFORM=platform))
        self.clock = self.program.wait_window(124, 86)
        harness.wait_until(lambda: self.clock in self.desktop.client_list(), 10, "the clock managed")
        harness.wait_until(self.close_button_shown, 10, "the clock on the screen")

    def close_button_shown(self):
        x, y, _, _ = self.desktop.geometry(self.clock)
        rows = self.desktop.capture().crop(x + FRAME + CLOSE_AT[0], y + FRAME + CLOSE_AT[1], 8, 8).rows
        return rows == face_pixels(CLOSE_FACE)

    def client(self, argv, env=None):
        """Another program, ended when the test ends."""
        process = subprocess.Popen(argv, env=dict(self.desktop.env, **(env or {})), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (process.kill(), process.wait()))
        return process

    def x11_client(self, argv, window_class):
        self.client(argv)
        window = int(harness.wait_until(lambda: self.desktop.run_tool(
            "xdotool", "search", "--onlyvisible", "--class", window_class).split(), 10, window_class)[0])
        harness.wait_until(lambda: window in self.desktop.client_list(), 10, "%s managed" % window_class)
        return window

    def wayland_window(self):
        """A native Wayland program's window: where the screen shows it, as the box of what
        changed (beside the clock, whose face changes by itself) once two looks in a row
        agree, and what was there before."""
        cx, cy, cw, ch = self.desktop.geometry(self.clock)
        before = self.desktop.capture()
        self.client(["zenity", "--info", "--text", "A Wayland window"], {"GDK_BACKEND": "wayland"})
        last = [None]

        def settled():
            image = self.desktop.capture()
            xs, ys = [], []
            for y in range(0, image.height, 2):
                a, b = before.rows[y], image.rows[y]
                for x in range(0, image.width, 2):
                    if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3] and not (cx <= x < cx + cw and cy <= y < cy + ch):
                        xs.append(x)
                        ys.append(y)
            box = (min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys)) if len(xs) > 100 else None
            same = box is not None and box == last[0]
            last[0] = box
            return box if same else None
        box = harness.wait_until(settled, 30, "the Wayland window on the screen", interval=0.2)
        return box, before.crop(*box).rows

    def popup_open(self):
        return any("Override Redirect State: yes" in self.desktop.run_tool("xwininfo", "-id", str(w), check=False)
                   for w in self.program.windows() if w != self.clock)

    def check_the_clock_in_its_place_on_top(self):
        self.assertEqual(self.desktop.geometry(self.clock)[:2], (700, 500))
        states = self.desktop.wm_state(self.clock)
        for state in ("_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_STICKY"):
            self.assertIn(state, states)
        # Another program's window over the clock's place, with the focus: the clock stays
        # in front of it.
        cover = self.x11_client(["xcalc", "-geometry", "300x300+650+450"], "XCalc")
        self.desktop.xdotool("windowactivate", "--sync", cover)
        harness.wait_until(lambda: self.active_window() == cover and self.shows_xcalc(), 10, "xcalc active")
        self.assertTrue(self.close_button_shown(), "the clock in front of xcalc")

    def active_window(self):
        ids = [w for w in self.desktop.run_tool("xprop", "-root", "_NET_ACTIVE_WINDOW", check=False).split()
               if w.startswith("0x")]
        return int(ids[0], 16) if ids else None

    def shows_xcalc(self):
        """xcalc's black and white drawn on the screen, beside the clock."""
        return self.desktop.capture().region_colours(900, 600, 40, 40) >= {(0, 0, 0), (255, 255, 255)}

    def check_minimise_all(self, minimises_wayland):
        box, bare = self.wayland_window()
        other = self.x11_client(["xlogo", "-geometry", "120x120+100+500"], "XLogo")
        x, y, w, h = self.desktop.geometry(self.clock)
        self.desktop.click(x + w // 2, y + h // 2, button=3)
        harness.wait_until(self.popup_open, 10, "the menu")
        self.desktop.key(*MINIMISE_KEYS)
        harness.wait_until(lambda: "Iconic" in self.desktop.run_tool("xprop", "-id", str(other), "WM_STATE"), 10,
                           "xlogo minimised")
        if minimises_wayland:
            harness.wait_until(lambda: self.desktop.capture().crop(*box).rows == bare, 10,
                               "the Wayland window minimised")
        self.assertTrue(self.close_button_shown(), "the clock stays")
        self.assertTrue(self.program.running())

    def test_the_clocks_menu_minimises_the_others_and_it_stands_saved_on_top(self):
        for name, desktop_class, platform in SESSIONS:
            with self.subTest(session=name):
                self.start(desktop_class, platform)
                self.check_minimise_all(minimises_wayland=name == "KWin")
                self.check_the_clock_in_its_place_on_top()
                self.doCleanups()

    def test_under_kwin_a_panels_click_brings_the_clock_forward(self):
        desktop = wayland.KWinWaylandDesktop()
        self.addCleanup(desktop.close)
        self.desktop = desktop
        host = StatusNotifierHost(self, desktop, bus=KWinBus(desktop))
        folder = desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=700 * 15, top=500 * 15))
        self.program = desktop.start("tokibako", folder, extra_env=dict(host.env, QT_QPA_PLATFORM="wayland;xcb"))
        self.clock = self.program.wait_window(124, 86)
        harness.wait_until(lambda: host.ask("items"), 10, "the icon on the host")
        harness.wait_until(self.close_button_shown, 10, "the clock on the screen")
        cover = self.x11_client(["xcalc", "-geometry", "300x300+650+450"], "XCalc")
        desktop.xdotool("windowactivate", "--sync", cover)
        harness.wait_until(lambda: not self.close_button_shown(), 10, "xcalc over the clock")
        host.ask("activate")
        harness.wait_until(self.close_button_shown, 10, "the clock in front of xcalc")
        self.assertNotIn("_NET_WM_STATE_ABOVE", desktop.wm_state(self.clock))


if __name__ == "__main__":
    harness.main()
