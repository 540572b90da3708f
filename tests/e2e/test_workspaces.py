"""Workspaces: the clock window and the info window are on every workspace, as the
window manager records it, and stay so after they were hidden and shown again; a
switch to another workspace leaves them in view."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from test_tray import click_on, tray_icon  # noqa: E402

ALL_DESKTOPS = "4294967295"  # 0xFFFFFFFF
STICKY = "_NET_WM_STATE_STICKY"


class WorkspacesTest(harness.DesktopTest):
    def start(self):
        folder = self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=1500, top=1500, info=-1))
        self.program, self.clock = self.desktop.start_clock()
        self.info = self.desktop.info_window(self.program, self.clock)
        self.icon = harness.wait_until(lambda: tray_icon(self.desktop, self.program), 10, "the icon in the tray")

    def on_every_workspace(self, window):
        return (self.desktop.is_viewable(window) and self.desktop.prop(window, "_NET_WM_DESKTOP") == ALL_DESKTOPS
                and STICKY in self.desktop.wm_state(window))

    def assert_on_every_workspace(self, what):
        for name, window in (("clock", self.clock), ("info", self.info)):
            harness.wait_until(lambda: self.on_every_workspace(window), 10,
                               "the %s window on every workspace %s" % (name, what))

    def switch_to(self, workspace):
        self.desktop.xdotool("set_desktop", workspace)
        harness.wait_until(lambda: self.desktop.run_tool("xdotool", "get_desktop").strip() == str(workspace),
                           10, "workspace %d shown" % workspace)

    def test_both_windows_are_on_every_workspace_before_and_after_hiding(self):
        self.start()
        self.assertGreater(int(self.desktop.run_tool("xdotool", "get_num_desktops")), 1)
        self.assert_on_every_workspace("at start")

        click_on(self.desktop, self.icon, repeat=2)
        harness.wait_until(lambda: not self.desktop.is_viewable(self.clock) and
                           not self.desktop.is_viewable(self.info), 10, "both windows hidden")
        # Shown again on another workspace than the one they were hidden on.
        self.switch_to(2)
        click_on(self.desktop, self.icon, repeat=2)
        self.assert_on_every_workspace("after hiding and showing")

        self.switch_to(1)
        for window in (self.clock, self.info):
            self.assertTrue(self.desktop.is_viewable(window))


if __name__ == "__main__":
    harness.main()
