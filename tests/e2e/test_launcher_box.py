"""A launcher item whose program cannot be started: a warning box titled with the
launcher's caption tells what was looked for, and once it is closed the clock runs on."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from test_tray import click_on, tray_icon  # noqa: E402

# From the opened menu: 表示, 謎の装飾, 簡易 ﾗﾝﾁｬ, and its first item "@kei".
COMPANION_KEYS = ["Down", "Down", "Down", "Right", "Return"]


class LauncherBoxTest(harness.DesktopTest):
    def test_a_missing_companion_is_reported_and_the_clock_runs_on(self):
        folder = self.desktop.program_folder()
        os.remove(os.path.join(folder, "@kei"))
        program, clock = self.desktop.start_clock(folder)
        icon = harness.wait_until(lambda: tray_icon(self.desktop, program), 10, "the icon in the tray")
        click_on(self.desktop, icon, button=3)
        harness.wait_until(lambda: [w for w in program.windows() if w not in (clock, icon)], 10, "the menu")
        self.desktop.key(*COMPANION_KEYS)

        box = harness.wait_until(lambda: [w for w in program.windows() if self.desktop.wm_name(w) == "簡易 ﾗﾝﾁｬ"],
                                 10, "the launcher's box")[0]
        w, h = self.desktop.geometry(box)[2:]
        # Something is drawn besides the box's plain background: the icon and the text.
        self.assertGreater(len(self.desktop.capture(box).region_colours(0, 0, w, h)), 8)

        self.desktop.key("Return")
        harness.wait_until(lambda: not self.desktop.is_viewable(box), 10, "the box closed")
        self.assertTrue(program.running())
        # The face is still redrawn: the uptime line changes while we look.
        before = self.desktop.capture(clock)
        harness.wait_until(lambda: self.desktop.capture(clock).rows != before.rows, 10, "the face redrawn")


if __name__ == "__main__":
    harness.main()
