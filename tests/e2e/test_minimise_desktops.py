"""Minimise-all under window managers that iconify whatever they are asked to, docks
included: the command minimises an ordinary program's window and leaves the panel
(a dock window) and our own windows on the screen. And on a desktop whose window
manager marks nothing itself, where the panel is a dock and no more (no skip-taskbar
state): the requests that reach the root window ask for no panel to be iconified."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

# Window managers with the command that starts each on a fresh display.
WINDOW_MANAGERS = {
    "metacity": ("metacity", "--replace"),
    "xfwm4": ("xfwm4", "--replace", "--compositor=off"),
}
# From the menu that a right click on the face opens: 表示, then its sixth item.
MINIMISE_KEYS = ["Down", "Right"] + ["Down"] * 5 + ["Return"]


class MinimiseAllTest(harness.DesktopTest):
    def setUp(self):
        pass  # each case starts the desktop of its own window manager

    def start_desktop(self, wm):
        self.desktop = harness.Desktop(wm=WINDOW_MANAGERS[wm])
        self.addCleanup(self.desktop.close)

    def start_process(self, *args):
        process = subprocess.Popen(list(args), env=self.desktop.env, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (process.kill(), process.wait(), process.stdout.close()))
        return process

    def iconic(self, window):
        return "Iconic" in self.desktop.run_tool("xprop", "-id", str(window), "WM_STATE", check=False)

    def managed(self, window):
        return window in self.desktop.client_list() and \
            "Normal" in self.desktop.run_tool("xprop", "-id", str(window), "WM_STATE", check=False)

    def popup_open(self, program, clock):
        def is_menu(w):
            return w != clock and "Override Redirect State: yes" in self.desktop.run_tool(
                "xwininfo", "-id", str(w), check=False)
        return any(is_menu(w) for w in program.windows())

    def check_minimise_all_leaves_the_dock(self, wm):
        self.start_desktop(wm)
        dock_process = self.start_process(os.path.join(harness.BIN_DIR, "e2e-dock-window"))
        dock = int(dock_process.stdout.readline())
        harness.wait_until(lambda: self.managed(dock), 10, "the dock managed by %s" % wm)
        xclock = self.start_process("xclock", "-geometry", "120x120+400+300")
        other = int(harness.wait_until(
            lambda: self.desktop.run_tool("xdotool", "search", "--onlyvisible", "--pid", str(xclock.pid)).split(),
            10, "xclock")[0])
        harness.wait_until(lambda: self.managed(other), 10, "xclock managed")

        folder = self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=1500, top=1500, info=-1))
        program = self.desktop.start("tokibako", folder)
        clock = program.wait_window(124, 86)
        info = self.desktop.info_window(program, clock)
        harness.wait_until(lambda: self.managed(clock) and self.managed(info), 10, "our windows managed")

        x, y, w, h = self.desktop.geometry(clock)
        self.desktop.click(x + w // 2, y + h // 2, button=3)
        harness.wait_until(lambda: self.popup_open(program, clock), 10, "the menu")
        self.desktop.key(*MINIMISE_KEYS)
        harness.wait_until(lambda: self.iconic(other), 10, "xclock iconified")

        for name, window in (("dock", dock), ("clock", clock), ("info", info)):
            self.assertFalse(self.iconic(window), name)
            self.assertTrue(self.desktop.is_viewable(window), name)
        self.assertTrue(program.running())

    def test_a_dock_without_skip_taskbar_is_not_asked_to_iconify(self):
        log = tempfile.NamedTemporaryFile(prefix="tokibako-iconify-", suffix=".log", delete=False)
        log.close()
        self.addCleanup(os.unlink, log.name)
        self.desktop = harness.Desktop(wm=(os.path.join(harness.BIN_DIR, "e2e-iconify-recorder"), log.name))
        self.addCleanup(self.desktop.close)

        def recorded(kind):
            with open(log.name) as f:
                return [int(line.split()[1]) for line in f if line.split()[0] == kind]

        dock_process = self.start_process(os.path.join(harness.BIN_DIR, "e2e-dock-window"))
        dock = int(dock_process.stdout.readline())
        harness.wait_until(lambda: dock in recorded("client"), 10, "the dock in the client list")
        self.assertEqual(self.desktop.wm_state(dock), set(), "nothing marks the dock")
        xclock = self.start_process("xclock", "-geometry", "120x120+400+300")
        other = int(harness.wait_until(
            lambda: self.desktop.run_tool("xdotool", "search", "--onlyvisible", "--pid", str(xclock.pid)).split(),
            10, "xclock")[0])
        harness.wait_until(lambda: other in recorded("client"), 10, "xclock in the client list")
        program, clock = self.desktop.start_clock()
        harness.wait_until(lambda: clock in recorded("client"), 10, "the clock in the client list")

        x, y, w, h = self.desktop.geometry(clock)
        self.desktop.click(x + w // 2, y + h // 2, button=3)
        harness.wait_until(lambda: self.popup_open(program, clock), 10, "the menu")
        self.desktop.key(*MINIMISE_KEYS)
        # The requests go out in the order of the list, the dock's place before xclock's.
        harness.wait_until(lambda: other in recorded("iconify"), 10, "xclock asked to iconify")
        self.assertNotIn(dock, recorded("iconify"))
        self.assertNotIn(clock, recorded("iconify"))
        self.assertTrue(program.running())

    def test_under_metacity(self):
        self.check_minimise_all_leaves_the_dock("metacity")

    def test_under_xfwm4(self):
        self.check_minimise_all_leaves_the_dock("xfwm4")


if __name__ == "__main__":
    harness.main()
