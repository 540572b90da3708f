"""The suite's own desktop, where its bad luck would be taken for the program's: a window
manager that ends during a test is said at once, whatever the test waits for; the probe
that tells a window manager ready stays until the manager is done with it, and never
takes a list that has not caught up for the manager's word."""
import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402


class DesktopHarnessTest(unittest.TestCase):
    def desktop_under(self, *wm):
        desktop = harness.Desktop(wm=wm)
        self.addCleanup(desktop.close)
        return desktop

    def test_a_window_manager_that_ends_is_said_at_once(self):
        desktop = self.desktop_under("icewm")
        os.kill(desktop.wm.pid, signal.SIGKILL)
        # The clock comes to the screen unmanaged, and no window manager will ever list it.
        program = desktop.start("tokibako")
        with self.assertRaises(AssertionError) as raised:
            harness.wait_until(lambda: program.windows() and set(program.windows()) & set(desktop.client_list()),
                               harness.START_TIMEOUT, "the clock managed")
        self.assertIn("the window manager icewm ended with status -9", str(raised.exception))
        self.assertIn("while waiting for the clock managed", str(raised.exception))

    def test_a_window_manager_stopped_by_the_test_ends_no_wait(self):
        desktop = self.desktop_under("icewm")
        desktop.wm.terminate()
        desktop.wm.wait(10)
        self.assertIsNone(desktop.ended_unasked())
        self.assertTrue(harness.wait_until(lambda: True, 1, "nothing"))

    def test_the_probe_stays_until_the_window_manager_is_done_with_it(self):
        desktop = self.desktop_under(os.path.join(harness.BIN_DIR, "e2e-unsettled-wm"))
        for n in range(2):
            self.assertTrue(desktop.manages_a_window(10), "probe %d" % n)
        self.assertIsNone(desktop.wm.poll(), "the window manager ended")

    def test_the_probe_takes_no_list_that_has_not_caught_up_for_the_managers_word(self):
        # The manager lists the probe without taking it in.
        desktop = self.desktop_under(os.path.join(harness.BIN_DIR, "e2e-unsettled-wm"), "--ahead")
        self.assertFalse(desktop.manages_a_window(2))


if __name__ == "__main__":
    harness.main()
