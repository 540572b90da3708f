"""The companion @kei on a real X server: its caption as the window manager reads
it, its frame, its place on the screen, its icon, and one window per start."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

CLIENT = (56, 9)
BEAT_CAPTION = re.compile(r"^@ \d{3}$")
ICON = [
    "KKKKKKKKKKKKKKKK", "KWWWWWWWWWWWWWWK", "KWWKKKWWWWKKKWWK", "KWKWWWWWWWWWWKWK",
    "KWWWWWWWWWWWWWWK", "KWWWWWWWKWWWWWWK", "KWKKKKWWWWKKKWWK", "KWKWKWKWKWKWWKWK",
    "KWKWKWKWKWKWWKWK", "KWKWKWKWKWKWWKWK", "KWWWWWWWWWWWWWWK", "KWWWKWWWWWWKWWWK",
    "KWWKKKWWWWKKKWWK", "KWWWWWKKKKWWWWWK", "KWWWWWWWWWWWWWWK", "KKKKKKKKKKKKKKKK",
]


def beat_caption_now(tz):
    """The Internet time for this moment, taking the desktop's local time as UTC+9."""
    os.environ["TZ"] = tz
    time.tzset()
    now = time.time()
    local = time.localtime(now)
    seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + (now % 1)
    return "@ %03d" % int(((seconds - 28800) % 86400) * 10 / 864)


class KeiTest(harness.DesktopTest):
    def start_kei(self):
        program = self.desktop.start("@kei")
        window = program.wait_window(*CLIENT)
        return program, window

    def frame_extents(self, window):
        value = harness.wait_until(lambda: self.desktop.prop(window, "_NET_FRAME_EXTENTS"), 5,
                                   "the window manager's frame")
        return [int(v) for v in value.split(",")]  # left, right, top, bottom

    def outer_rect(self, window):
        x, y, w, h = self.desktop.geometry(window)
        left, right, top, bottom = self.frame_extents(window)
        return (x - left, y - top, w + left + right, h + top + bottom)

    def test_caption_changes_from_the_greeting_to_the_internet_time(self):
        # The first tick comes a quarter second after the window shows.
        _, window = self.start_kei()
        self.assertEqual(self.desktop.wm_name(window), "@kei!!")
        tz = self.desktop.env["TZ"]
        before = beat_caption_now(tz)
        caption = harness.wait_until(
            lambda: (lambda c: c if BEAT_CAPTION.match(c) else None)(self.desktop.wm_name(window)),
            5, "the Internet time in the caption")
        after = beat_caption_now(tz)
        self.assertIn(caption, {before, after})
        # The surface shows the top of the time of day, black on the back colour.
        x, y, w, h = self.desktop.geometry(window)
        harness.wait_until(lambda: (0, 0, 0) in self.desktop.capture().region_colours(x, y, w, h), 5,
                           "the time of day on the surface")

    def test_two_starts_give_two_windows(self):
        first, one = self.start_kei()
        second, two = self.start_kei()
        self.assertNotEqual(one, two)
        self.assertTrue(first.running())
        self.assertTrue(second.running())
        self.assertTrue(self.desktop.is_viewable(one))
        self.assertTrue(self.desktop.is_viewable(two))

    def test_window_is_centred_with_a_fixed_56_by_9_client_area_and_a_close_box_only(self):
        _, window = self.start_kei()
        self.assertEqual(self.desktop.geometry(window)[2:], CLIENT)

        def centred():
            x, y, w, h = self.outer_rect(window)
            return (x, y) == ((self.desktop.width - w) // 2, (self.desktop.height - h) // 2)
        harness.wait_until(centred, 5, "the framed window centred on the screen")

        hints = self.desktop.run_tool("xprop", "-id", str(window), "WM_NORMAL_HINTS")
        self.assertIn("minimum size: 56 by 9", hints)
        self.assertIn("maximum size: 56 by 9", hints)
        actions = harness.wait_until(lambda: self.desktop.prop(window, "_NET_WM_ALLOWED_ACTIONS"), 5,
                                     "the allowed actions")
        self.assertIn("_NET_WM_ACTION_CLOSE", actions)
        for action in ("RESIZE", "MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"):
            self.assertNotIn("_NET_WM_ACTION_" + action, actions)
        state = harness.wait_until(lambda: self.desktop.wm_state(window), 5, "_NET_WM_STATE")
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state)

    def test_window_icon_is_the_black_and_white_table(self):
        _, window = self.start_kei()
        out = self.desktop.run_tool("xprop", "-id", str(window), "-notype", "-f", "_NET_WM_ICON", "32c",
                                    "_NET_WM_ICON")
        values = [int(v) for v in out.split("=", 1)[1].split(",")]
        self.assertEqual(values[:2], [16, 16])
        colours = {"K": 0xFF000000, "W": 0xFFFFFFFF}  # opaque ARGB
        self.assertEqual(values[2:2 + 256], [colours[c] for row in ICON for c in row])

    def test_the_close_box_ends_the_program(self):
        program, window = self.start_kei()
        ox, oy, ow, oh = self.outer_rect(window)
        # The window manager's close button lies in the frame of this window.
        tree = self.desktop.run_tool("xwininfo", "-root", "-tree")
        boxes = []
        for m in re.finditer(r'"Close": \(\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)', tree):
            w, h, x, y = (int(v) for v in m.groups())
            if ox <= x and x + w <= ox + ow and oy <= y and y + h <= oy + oh:
                boxes.append((x + w // 2, y + h // 2))
        self.assertEqual(len(boxes), 1, tree)
        self.desktop.click(*boxes[0])
        self.assertEqual(program.wait_exit(10), 0)


if __name__ == "__main__":
    harness.main()
