"""A notification area of the StatusNotifierItem kind that starts anew while the clock
runs (a panel restarted, a desktop's shell reloaded, a new panel that takes the watcher's
name over from the running one): the new area knows none of the icons the old one held,
and the clock's icon must be registered with it again, with its menu, every time and
without a restart of the clock. It is the clock's own icon, and there is one."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from test_tray_status_notifier import StatusNotifierHost  # noqa: E402

# How an area starts anew, in turns: ending and starting again, or a second area taking
# the name over while the first still runs.
WAYS = {
    "ends and starts again, twice": ("restart", "restart"),
    "another takes the name over, twice": ("take over", "take over"),
    "ends, then is taken over": ("restart", "take over"),
}


class AreaRestartTest(harness.DesktopTest):
    def test_an_area_that_starts_anew_gets_the_icon_again(self):
        for way, turns in WAYS.items():
            with self.subTest(way=way):
                self.run_turns(turns)

    def run_turns(self, turns):
        area = StatusNotifierHost(self, self.desktop)
        program = self.desktop.start("tokibako", extra_env=area.env)
        try:
            program.wait_window(124, 86)
            self.assert_icon(area, program, "the icon registered with the area")
            for turn in turns:
                if turn == "restart":
                    area.stop()
                    area.start()
                else:
                    area = StatusNotifierHost(self, self.desktop, area.bus, replace=True)
                self.assert_icon(area, program, "the icon registered again after the area's " + turn)
            self.assertTrue(program.running())
        finally:
            program.stop()

    def assert_icon(self, area, program, what):
        items = harness.wait_until(lambda: area.ask("items"), 10, what)
        self.assertEqual(len(items), 1, items)
        self.assertIn("-%d-" % program.pid, items[0], "another icon than the clock's own")
        self.assertTrue(harness.wait_until(lambda: area.ask("layout"), 10, "the icon's menu"))


if __name__ == "__main__":
    harness.main()
