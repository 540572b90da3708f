"""A notification area of the StatusNotifierItem kind that ends and starts again while
the clock runs (a panel restarted, a desktop's shell reloaded): the new area knows none of
the icons the old one held, and the clock's icon must be registered with it again, with
its menu, at every restart and without a restart of the clock. It may come under a new
name on the bus; it is the clock's, and there is one."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402


class AreaRestartTest(harness.DesktopTest):
    def start_bus(self):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=self.desktop.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (bus.kill(), bus.wait(), bus.stdout.close()))
        return {"DBUS_SESSION_BUS_ADDRESS": bus.stdout.readline().decode().strip()}

    def start_area(self, bus):
        """The suite's stand-in area on the bus; it answers commands on its standard input."""
        area = subprocess.Popen([os.path.join(harness.BIN_DIR, "e2e-sni-host")], env=dict(self.desktop.env, **bus),
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (area.kill(), area.wait(), area.stdin.close(), area.stdout.close()))
        self.assertEqual(area.stdout.readline().decode().strip(), "ready")
        return area

    @staticmethod
    def ask(area, command):
        area.stdin.write((command + "\n").encode())
        area.stdin.flush()
        lines = []
        while True:
            line = area.stdout.readline().decode("utf-8").rstrip("\n")
            if line == ".":
                return lines
            lines.append(line)

    def test_an_area_that_starts_again_gets_the_icon_again(self):
        bus = self.start_bus()
        area = self.start_area(bus)
        program = self.desktop.start("tokibako", extra_env=bus)
        program.wait_window(124, 86)
        items = harness.wait_until(lambda: self.ask(area, "items"), 10, "the icon registered with the area")
        self.assertEqual(len(items), 1, items)
        self.assertTrue(harness.wait_until(lambda: self.ask(area, "layout"), 10, "the icon's menu"))

        for restart in (1, 2):
            with self.subTest(restart=restart):
                area.kill()
                area.wait()
                area = self.start_area(bus)
                again = harness.wait_until(lambda: self.ask(area, "items"), 10,
                                           "the icon registered again with the area started anew")
                self.assertEqual(len(again), 1, again)
                self.assertIn("-%d-" % program.pid, again[0], "another icon than the clock's own")
                self.assertTrue(harness.wait_until(lambda: self.ask(area, "layout"), 10, "the icon's menu again"))
        self.assertTrue(program.running())


if __name__ == "__main__":
    harness.main()
