"""The info window on a real X server: it hangs under the clock window, its
scroll bar turns the pages (a dragged thumb on release). That a page turns at once, not
at the next tick, is shown at the window level, where the tick can be held still."""
import math
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

BLACK = (0, 0, 0)
CLOCK_SIZE = (124, 86)
INFO_SIZE = (124, 97)   # 118 x 91 client pixels in a 3-pixel frame
FRAME = 3
# Client-area pixels of the scroll bar (0, 80, 101 x 9) and of the page counter beside it.
BAR_Y = 84
RIGHT_ARROW_X = 96
THUMB_AT_FIRST_PAGE_X = 24
COUNTER = (101, 80, 17, 11)


class InfoWindowTest(harness.DesktopTest):
    def start_with_info_window(self, left_px=200, top_px=150, page=0):
        """Starts the clock with a saved record that shows the info window."""
        folder = self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=left_px * 15, top=top_px * 15, info=-1, page=page))
        program, clock = self.desktop.start_clock(folder)
        info = program.wait_window(*INFO_SIZE)
        return program, clock, info

    def counter(self, info):
        x, y, _, _ = self.desktop.geometry(info)
        cx, cy, w, h = COUNTER
        return self.desktop.capture().crop(x + FRAME + cx, y + FRAME + cy, w, h).rows

    def wait_counter_drawn(self, info):
        def drawn():
            x, y, _, _ = self.desktop.geometry(info)
            cx, cy, w, h = COUNTER
            return BLACK in self.desktop.capture().region_colours(x + FRAME + cx, y + FRAME + cy, w, h)
        harness.wait_until(drawn, 10, "the page counter")

    def click_client(self, info, cx, cy):
        x, y, _, _ = self.desktop.geometry(info)
        self.desktop.click(x + FRAME + cx, y + FRAME + cy)

    def test_hangs_under_the_clock_window_without_a_title_bar_or_taskbar_entry(self):
        _, clock, info = self.start_with_info_window(200, 150)
        cx, cy, cw, ch = self.desktop.geometry(clock)
        ix, iy, iw, ih = self.desktop.geometry(info)
        self.assertEqual((cw, ch), CLOCK_SIZE)
        self.assertEqual((cx, cy), (200, 150))
        self.assertEqual((ix, iy), (cx, cy + ch))
        self.assertEqual((iw, ih), INFO_SIZE)
        self.assertEqual(self.desktop.prop(info, "_NET_FRAME_EXTENTS").replace(" ", ""), "0,0,0,0")
        state = harness.wait_until(lambda: self.desktop.wm_state(info), 5, "_NET_WM_STATE")
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state)

    def test_four_pages_one_click_each(self):
        _, _, info = self.start_with_info_window(page=0)
        self.wait_counter_drawn(info)
        seen = []
        for page in range(4):
            if page:
                before = self.counter(info)
                self.click_client(info, RIGHT_ARROW_X, BAR_Y)
                harness.wait_until(lambda: self.counter(info) != before, 5, "page %d" % page)
            counter = self.counter(info)
            self.assertNotIn(counter, seen)
            seen.append(counter)
        # The last page stays the last.
        self.click_client(info, RIGHT_ARROW_X, BAR_Y)
        self.assertEqual(self.counter(info), seen[3])

    def test_a_dragged_thumb_turns_the_page_when_released(self):
        _, _, info = self.start_with_info_window(page=0)
        self.wait_counter_drawn(info)
        before = self.counter(info)
        x, y, _, _ = self.desktop.geometry(info)
        self.desktop.press(x + FRAME + THUMB_AT_FIRST_PAGE_X, y + FRAME + BAR_Y)
        for step in range(1, 11):
            self.desktop.xdotool("mousemove", "--sync",
                                 x + FRAME + THUMB_AT_FIRST_PAGE_X + step * 7, y + FRAME + BAR_Y)
        # Held past a tick of the window's timer, the page is still the first.
        seconds = math.floor(time.time())
        harness.wait_until(lambda: math.floor(time.time()) > seconds, 3, "a tick")
        harness.wait_until(lambda: math.modf(time.time())[0] > 0.2, 2, "the tick to have run")
        self.assertEqual(self.counter(info), before)
        self.desktop.release()
        harness.wait_until(lambda: self.counter(info) != before, 5, "the page after the release")


if __name__ == "__main__":
    harness.main()
