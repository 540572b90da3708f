"""The programs as the desktop meets them: the windows carry the program's icon,
the toolkit's -display option puts them on that display, and an installed clock,
started through the link in the bin folder, finds its companion beside itself, and
both windows carry the class their desktop entries name."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import test_menu  # noqa: E402
from test_tray import tray_icon  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
ARGB = {"K": 0xFF000000, "W": 0xFFFFFFFF}


def desktop_entry(prefix, name):
    """The keys of an installed desktop entry."""
    with open(os.path.join(prefix, "share", "applications", name + ".desktop"), encoding="utf-8") as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)


def program_icon_rows():
    """The 32 x 32 table of the program's icon, as the program's source gives it."""
    with open(os.path.join(SOURCE, "info", "icon.cpp")) as f:
        text = f.read()
    start = text.index("ProgramIconRows()")
    return re.findall(r'"([^"]+)"', text[start:text.index("};", start)])


class DesktopIntegrationTest(harness.DesktopTest):
    # The menu's own walk, from the menu tests.
    popup_menus = test_menu.MenuTest.popup_menus
    open_menu = test_menu.MenuTest.open_menu
    choose = test_menu.MenuTest.choose

    def test_the_clock_and_the_info_window_carry_the_programs_icon(self):
        folder = self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(info=-1))
        program, clock = self.desktop.start_clock()
        info = self.desktop.info_window(program, clock)
        rows = program_icon_rows()
        for name, window in (("clock", clock), ("info", info)):
            with self.subTest(window=name):
                width, height, pixels = harness.wait_until(lambda: self.desktop.icon_argb(window), 10,
                                                           "_NET_WM_ICON")
                self.assertEqual((width, height), (32, 32))
                for i, (ch, value) in enumerate(zip("".join(rows), pixels)):
                    if ch in ARGB:
                        self.assertEqual(value, ARGB[ch], (i % 32, i // 32))
                    else:
                        self.assertEqual(value >> 24, 0, (i % 32, i // 32))

    def test_the_display_option_opens_the_window_on_that_display(self):
        # program, outer size of its window
        for exe, size in (("tokibako", (124, 86)), ("@kei", (60, 28))):
            with self.subTest(exe=exe):
                program = self.desktop.start(exe, extra_env={"DISPLAY": ""}, args=["-display", self.desktop.display])
                program.wait_window(*size)
                self.assertTrue(program.running())

    def test_the_installed_clock_starts_from_the_bin_link_and_launches_its_companion(self):
        prefix = self.desktop.install()
        self.program = self.desktop.start("tokibako", folder=os.path.join(prefix, "bin"))
        self.clock = self.program.wait_window(124, 86)
        self.icon = harness.wait_until(lambda: tray_icon(self.desktop, self.program), 10, "the icon in the tray")
        self.choose(["Down"] * (test_menu.TOP_LEVEL["launcher"] + 1) + ["Right"])
        kei = harness.wait_until(
            lambda: self.desktop.run_tool("xdotool", "search", "--onlyvisible", "--name", "^@ [0-9]{3}$").split(),
            10, "@kei's window")
        self.assertEqual(len(kei), 1)
        self.assertTrue(self.program.running())
        # The desktop ties each window to its menu entry by the class in WM_CLASS.
        for entry, window in (("jp.tokibako.tokibako", self.clock), ("jp.tokibako.kei", int(kei[0]))):
            with self.subTest(entry=entry):
                wm_class = re.findall(r'"([^"]*)"', self.desktop.prop(window, "WM_CLASS"))
                self.assertEqual(wm_class[-1], desktop_entry(prefix, entry)["StartupWMClass"])


if __name__ == "__main__":
    harness.main()
