"""The clock on GNOME: GNOME Shell as the window manager, with the AppIndicator extension
(which Debian and Ubuntu ship) showing the icon on the top bar. The shell keeps the icon's
single click for a menu of its own and reports a double-click as one click: that one
click brings a hidden clock back."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import gnome  # noqa: E402
import harness  # noqa: E402

# The clock just under the top bar's right end, beside its icon, so that one picture shows
# both (in twips: 1100 and 40 pixels).
SAVED = harness.settings_bytes(left=1100 * 15, top=40 * 15)


class GnomeShellTest(unittest.TestCase):
    def test_a_double_click_on_the_icon_brings_a_hidden_clock_back(self):
        desktop = gnome.start_desktop(self)
        before = desktop.top_bar()
        folder = desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(SAVED)
        program = desktop.start("tokibako", folder)
        clock = program.wait_window(124, 86)
        x, y = desktop.wait_indicator_icon(before)
        cx, cy, w, h = desktop.geometry(clock)
        desktop.double_click(cx + w // 2, cy + h // 2)
        harness.wait_until(lambda: not desktop.is_viewable(clock), 10, "the clock hidden")
        desktop.double_click(x, y)
        harness.wait_until(lambda: desktop.is_viewable(clock), 10, "the clock brought back from the top bar")
        self.assertTrue(program.running())
        desktop.move_mouse(desktop.width // 2, desktop.height // 2)
        desktop.screenshot("gnome-brought-back", 1060, 0, 220, 140, scale=3)


if __name__ == "__main__":
    harness.main()
