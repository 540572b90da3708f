"""Under KWin: the clock window and the info window stand on every virtual desktop, read
from the screen after a switch to the second desktop, and a start with the info window
open shows the clock as well as the info window."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import kwin  # noqa: E402
from test_corner_buttons import CLOSE_AT, CLOSE_FACE, FRAME, SCROLL_BAR, face_pixels  # noqa: E402

# The settings of the two starts: the clock at 100, 100 with the info window closed, as
# a first run leaves it, and open, as closing the clock with it open leaves it.
STARTS = [("info window closed", 0), ("info window open", -1)]


def colours(rows):
    return {row[i:i + 3] for row in rows for i in range(0, len(row), 3)}


class KWinTest(unittest.TestCase):
    def rows(self, image, window, x, y, w, h):
        """Client-area pixels of a window, as the screen shows them."""
        wx, wy, _, _ = self.desktop.geometry(window)
        return image.crop(wx + FRAME + x, wy + FRAME + y, w, h).rows

    def managed(self, program, width, height):
        """The program's window of that size that the window manager manages, shown or not."""
        def find():
            managed = set(self.desktop.client_list())
            for window in program.windows(visible=False):
                if window in managed and self.desktop.geometry(window)[2:] == (width, height):
                    return window
            return None
        return harness.wait_until(find, harness.START_TIMEOUT, "the program's %dx%d window managed" % (width, height))

    def close_button_shown(self, clock):
        return self.rows(self.desktop.capture(), clock, *CLOSE_AT, 8, 8) == face_pixels(CLOSE_FACE)

    def shown(self, window):
        """Mapped and in the normal state, not iconic or hidden by the window manager."""
        return (self.desktop.is_viewable(window) and "Normal" in self.desktop.run_tool("xprop", "-id", str(window),
                                                                                        "WM_STATE")
                and "_NET_WM_STATE_HIDDEN" not in self.desktop.wm_state(window))

    def test_the_windows_are_shown_on_every_desktop(self):
        for what, info in STARTS:
            with self.subTest(what):
                self.desktop = kwin.KWinDesktop()
                try:
                    self.check_start(info)
                finally:
                    self.desktop.close()

    def check_start(self, info):
        folder = self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=1500, top=1500, info=info))
        program = self.desktop.start("tokibako", folder)
        clock = self.managed(program, 124, 86)
        windows = [("clock", clock)]
        if info:
            windows.append(("info window", self.managed(program, 124, 97)))
        harness.wait_until(lambda: self.close_button_shown(clock), 10, "the clock on the first desktop's screen")
        scroll_bar = None
        if info:
            info_window = windows[1][1]
            # The scroll bar as drawn there: its arrows and trough, more than the bare screen.
            scroll_bar = harness.wait_until(
                lambda: (lambda r: r if len(colours(r)) > 2 else None)(
                    self.rows(self.desktop.capture(), info_window, *SCROLL_BAR)),
                10, "the info window's scroll bar on the first desktop's screen")
        for name, window in windows:
            harness.wait_until(lambda: self.shown(window), 10, "the %s shown on the first desktop" % name)

        self.desktop.switch_to(1)
        harness.wait_until(lambda: self.close_button_shown(clock), 10, "the clock on the second desktop's screen")
        if info:
            harness.wait_until(lambda: self.rows(self.desktop.capture(), info_window, *SCROLL_BAR) == scroll_bar, 10,
                               "the info window on the second desktop's screen")
        for name, window in windows:
            self.assertTrue(self.shown(window), "the %s shown on the second desktop" % name)
            self.assertEqual(self.desktop.prop(window, "_NET_WM_DESKTOP"), "4294967295", name)


if __name__ == "__main__":
    harness.main()
