"""The clock window on a real X server: its size and frame, its face, the
single-instance guard and the end of the program on a signal."""
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

BLACK = (0, 0, 0)


def face_has_text(desktop, x, y):
    """Black readout pixels in the time line's band (y 150 twips = 10 px, plus the 3-pixel frame)."""
    image = desktop.capture()
    return BLACK in image.region_colours(x + 11, y + 13, 60, 10)


class ClockWindowTest(harness.DesktopTest):
    def test_window_is_124_by_86_without_title_bar_or_taskbar_entry(self):
        _, window = self.desktop.start_clock()
        x, y, w, h = self.desktop.geometry(window)
        self.assertEqual((w, h), (124, 86))
        self.assertEqual((x, y), (0, 0))
        self.assertEqual(self.desktop.prop(window, "_NET_FRAME_EXTENTS").replace(" ", ""), "0,0,0,0")
        state = harness.wait_until(lambda: self.desktop.wm_state(window), 5, "_NET_WM_STATE")
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state)
        self.assertIn("_NET_WM_STATE_SKIP_PAGER", state)

    def test_face_is_drawn_inside_a_three_pixel_frame(self):
        _, window = self.desktop.start_clock()
        x, y, w, h = self.desktop.geometry(window)
        harness.wait_until(lambda: face_has_text(self.desktop, x, y), 5, "the time line")
        image = self.desktop.capture()
        back = image.pixel(x + 3 + 100, y + 3 + 45)  # between the lines, right of the text
        # The client area is 118 x 80: its corners (left of the buttons) are back colour,
        # and the frame around it is not.
        self.assertEqual(image.pixel(x + 3, y + 12), back)
        self.assertEqual(image.pixel(x + 3, y + 82 - 12), back)
        self.assertNotEqual(image.pixel(x + 1, y + 40), back)
        self.assertNotEqual(image.pixel(x + 122, y + 40), back)

    def test_second_start_shows_the_guard_and_ends_after_ok(self):
        saved = harness.settings_bytes(left=1500, top=1500, date=0, info=-1, page=2)
        settings = os.path.join(self.desktop.program_folder(), "tokib.dat")
        with open(settings, "wb") as f:
            f.write(saved)
        first, window = self.desktop.start_clock()
        second = self.desktop.start("tokibako")
        box = harness.wait_until(lambda: second.windows(name="二重起動！"), 10, "the guard's message box")[0]
        self.assertTrue(second.running())
        self.desktop.xdotool("windowactivate", "--sync", box)
        self.desktop.key("Return")
        self.assertEqual(second.wait_exit(10), 0)
        self.assertTrue(first.running())
        self.assertTrue(self.desktop.is_viewable(window))
        # Neither copy has written: the running one writes at its end, the refused one never.
        with open(settings, "rb") as f:
            self.assertEqual(f.read(), saved)

    def test_sigterm_ends_through_the_unload_event(self):
        program, _ = self.desktop.start_clock()
        program.popen.send_signal(signal.SIGTERM)
        # The unload event ends the program itself, normally, having saved the settings.
        self.assertEqual(program.wait_exit(10), 0)
        settings = os.path.join(program.folder, "tokib.dat")
        self.assertEqual(os.path.getsize(settings), 29)

    def test_end_of_the_x_session_ends_through_the_unload_event(self):
        program, _ = self.desktop.start_clock()
        self.desktop.xvfb.terminate()
        self.assertEqual(program.wait_exit(10), 0)
        self.assertEqual(os.path.getsize(os.path.join(program.folder, "tokib.dat")), 29)


if __name__ == "__main__":
    harness.main()
