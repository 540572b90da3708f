"""The clock comes forward when a person asks for it from elsewhere, under every window
manager, KWin's included: a panel's click on its icon, which reaches it over the session
bus and carries no time of its own, brings it in front of the window that has the focus;
and after a second start is answered, the clock has the keyboard focus, not the window
that had it before the box."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import kwin  # noqa: E402
from test_guard import answer_second_start  # noqa: E402
from test_tray import SEPARATE_CLICKS, click_on  # noqa: E402
from test_tray_status_notifier import StatusNotifierHost  # noqa: E402

# The clock at 100, 100 with its info window open; another program's window over both,
# one that takes the keyboard.
SAVED = harness.settings_bytes(left=1500, top=1500, info=-1)
COVER = ["xcalc", "-geometry", "300x300+60+60"]
WINDOW_MANAGERS = ["icewm", "openbox", "metacity", "xfwm4", "kwin"]


class KWinBus:
    """The session bus that KWin's desktop runs on, for a host of the test's own."""

    def __init__(self, desktop):
        self.env = {"DBUS_SESSION_BUS_ADDRESS": desktop.env["DBUS_SESSION_BUS_ADDRESS"]}


class ComeForwardTest(unittest.TestCase):
    clicked = 0.0

    def start_desktop(self, wm):
        if wm == "kwin":
            self.desktop = kwin.KWinDesktop()
            self.addCleanup(self.desktop.close)
        else:
            self.desktop = harness.start_desktop(self, wm)

    def start_clock(self, env=None):
        folder = self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(SAVED)
        program = self.desktop.start("tokibako", folder, extra_env=env)
        clock = program.wait_window(124, 86)
        info = self.desktop.info_window(program, clock)
        harness.wait_until(lambda: clock in self.desktop.stacking() and info in self.desktop.stacking(), 10,
                           "both windows managed")
        return program, clock, info

    def cover(self):
        """Another program's window over the clock, active: it has the focus."""
        cover = harness.start_client(self, self.desktop, COVER, "XCalc")
        harness.wait_until(lambda: cover in self.desktop.stacking(), 10, "xcalc managed")
        return cover

    def bring_cover_forward(self, cover, *windows):
        self.desktop.xdotool("windowactivate", "--sync", cover)
        self.desktop.xdotool("windowraise", cover)
        harness.wait_until(lambda: not any(self.above(w, cover) for w in windows), 10, "xcalc over the clock")

    def above(self, window, cover):
        """Whether the window stands higher than the cover; a hidden one stands nowhere."""
        order = self.desktop.stacking()
        return window in order and order.index(window) > order.index(cover)

    def active_window(self):
        out = self.desktop.run_tool("xprop", "-root", "_NET_ACTIVE_WINDOW", check=False)
        ids = [w for w in out.split() if w.startswith("0x")]
        return int(ids[0], 16) if ids else None

    def test_a_panels_click_brings_the_clock_forward(self):
        for wm in WINDOW_MANAGERS:
            with self.subTest(wm=wm):
                self.start_desktop(wm)
                host = StatusNotifierHost(self, self.desktop, bus=KWinBus(self.desktop) if wm == "kwin" else None)
                program, clock, info = self.start_clock(host.env)
                harness.wait_until(lambda: host.ask("items"), 10, "the icon on the host")
                cover = self.cover()
                for n in range(2):
                    self.bring_cover_forward(cover, clock, info)
                    # Two clicks within the double-click time would make a double-click.
                    harness.wait_until(lambda: time.monotonic() - self.clicked > SEPARATE_CLICKS, 5,
                                       "the double-click time to pass")
                    host.ask("activate")
                    self.clicked = time.monotonic()
                    harness.wait_until(lambda: self.above(clock, cover) and self.above(info, cover), 10,
                                       "both windows over xcalc after click %d" % n)
                    # In front, not always on top.
                    self.assertNotIn("_NET_WM_STATE_ABOVE", self.desktop.wm_state(clock))
                    self.assertNotIn("_NET_WM_STATE_ABOVE", self.desktop.wm_state(info))
                self.assertTrue(program.running())
                self.doCleanups()

    def test_after_a_second_start_the_clock_has_the_focus(self):
        for wm in ("icewm", "metacity", "kwin"):
            for before in ("behind another window", "hidden"):
                with self.subTest(wm=wm, clock=before):
                    self.start_desktop(wm)
                    program, clock, info = self.start_clock()
                    if before == "hidden":
                        click_on(self.desktop, clock, repeat=2)
                        harness.wait_until(lambda: not self.desktop.is_viewable(clock), 10, "the clock hidden")
                    cover = self.cover()
                    self.bring_cover_forward(cover, clock, info)
                    harness.wait_until(lambda: self.active_window() == cover, 10, "xcalc active")
                    answer_second_start(self)
                    harness.wait_until(lambda: self.desktop.is_viewable(clock) and self.above(clock, cover), 10,
                                       "the clock shown in front")
                    harness.wait_until(lambda: self.active_window() == clock, 10, "the clock active")
                    self.assertTrue(program.running())
                    self.doCleanups()


if __name__ == "__main__":
    harness.main()
