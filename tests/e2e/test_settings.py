"""The settings file, dragging, the corner buttons and the creature on a real X
server: what a first run ended through the close button leaves in tokib.dat, the
next start where the window was dragged, the info window hanging on through a
drag, and the creature walking once it is shown from the menu."""
import os
import random
import shutil
import signal
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

FRAME = 3
CLOCK_SIZE = (124, 86)
INFO_SIZE = (124, 97)
# Client-area pixels of the two 8 x 8 corner buttons.
CLOSE_BUTTON = (110, 0)
INFO_BUTTON = (110, 72)
WHITE, GREY = (255, 255, 255), (128, 128, 128)
CREATURE_GREY = (127, 127, 127)
BLACK = (0, 0, 0)


class SettingsTest(harness.DesktopTest):
    def settings_path(self, program):
        return os.path.join(program.folder, "tokib.dat")

    def read_settings(self, program):
        with open(self.settings_path(program), "rb") as f:
            return f.read()

    def button_point(self, clock, button, dx=4, dy=4):
        x, y, _, _ = self.desktop.geometry(clock)
        return (x + FRAME + button[0] + dx, y + FRAME + button[1] + dy)

    def button_row0(self, clock, button):
        """The colours of the button's top row, left pixel and the one before the right edge."""
        x, y, _, _ = self.desktop.geometry(clock)
        image = self.desktop.capture()
        bx, by = x + FRAME + button[0], y + FRAME + button[1]
        return image.pixel(bx, by), image.pixel(bx + 6, by)

    def close_by_button(self, program, clock):
        self.desktop.click(*self.button_point(clock, CLOSE_BUTTON))
        self.assertEqual(program.wait_exit(10), 0)

    def drag_face(self, clock, dx, dy):
        x, y, _, _ = self.desktop.geometry(clock)
        x0, y0 = x + FRAME + 40, y + FRAME + 60
        self.desktop.drag(x0, y0, x0 + dx, y0 + dy)
        harness.wait_until(lambda: self.desktop.geometry(clock)[:2] == (x + dx, y + dy), 10,
                           "the clock window moved by %d, %d" % (dx, dy))

    def face_colours(self, clock):
        x, y, _, _ = self.desktop.geometry(clock)
        return self.desktop.capture().region_colours(x + FRAME, y + FRAME, 118, 80)

    def test_a_first_run_ended_by_the_close_button_writes_the_first_run_record(self):
        program, clock = self.desktop.start_clock()
        self.assertEqual(self.desktop.geometry(clock), (0, 0) + CLOCK_SIZE)
        # The start makes the file at once, empty, and writes it only at the end.
        self.assertEqual(os.path.getsize(self.settings_path(program)), 0)
        harness.wait_until(lambda: self.button_row0(clock, CLOSE_BUTTON) == (WHITE, WHITE), 10,
                           "the raised close button")
        self.desktop.press(*self.button_point(clock, CLOSE_BUTTON))
        harness.wait_until(lambda: self.button_row0(clock, CLOSE_BUTTON) == (GREY, GREY), 10,
                           "the pressed close button")
        self.assertTrue(program.running())
        self.desktop.release()
        self.assertEqual(program.wait_exit(10), 0)
        self.assertEqual(self.read_settings(program), harness.settings_bytes())

    def test_the_next_start_puts_the_window_where_it_was_dragged(self):
        program, clock = self.desktop.start_clock()
        self.drag_face(clock, 300, 200)
        self.close_by_button(program, clock)
        left, top = struct.unpack("<hh", self.read_settings(program)[:4])
        self.assertEqual((left, top), (300 * 15, 200 * 15))

        program, clock = self.desktop.start_clock(program.folder)
        self.assertEqual(self.desktop.geometry(clock)[:2], (300, 200))
        self.assertTrue(self.desktop.is_viewable(clock))

    def test_the_info_window_follows_a_drag(self):
        program, clock = self.desktop.start_clock()
        harness.wait_until(lambda: self.button_row0(clock, INFO_BUTTON) == (WHITE, WHITE), 10,
                           "the raised info button")
        self.desktop.click(*self.button_point(clock, INFO_BUTTON))
        info = self.desktop.info_window(program, clock)
        harness.wait_until(lambda: self.desktop.is_viewable(info), 10, "the info window shown")
        self.assertEqual(self.desktop.geometry(info), (0, 86) + INFO_SIZE)

        self.drag_face(clock, 250, 120)
        harness.wait_until(lambda: self.desktop.geometry(info)[:2] == (250, 120 + 86), 10,
                           "the info window under the clock window")
        # The ▼ button hides it again; the next drag still takes it along.
        self.desktop.click(*self.button_point(clock, INFO_BUTTON))
        harness.wait_until(lambda: not self.desktop.is_viewable(info), 10, "the info window hidden")
        self.drag_face(clock, -100, 50)
        self.desktop.click(*self.button_point(clock, INFO_BUTTON))
        harness.wait_until(lambda: self.desktop.is_viewable(info), 10, "the info window shown again")
        harness.wait_until(lambda: self.desktop.geometry(info)[:2] == (150, 170 + 86), 10,
                           "the info window under the clock window")

        self.close_by_button(program, clock)
        record = self.read_settings(program)
        self.assertEqual(struct.unpack("<hh", record[:4]), (150 * 15, 170 * 15))
        self.assertEqual(record[26:28], b"\xff\xff")  # the info window was open

    def test_a_drag_against_the_screen_bottom_keeps_to_where_the_windows_stand(self):
        # The window manager keeps windows inside the work area and moves the clock
        # behind the program's back; the info window then hangs from where the clock
        # really is, and the next drag keeps the grabbed point under the pointer.
        program, clock = self.desktop.start_clock()
        harness.wait_until(lambda: self.button_row0(clock, INFO_BUTTON) == (WHITE, WHITE), 10,
                           "the raised info button")
        self.desktop.click(*self.button_point(clock, INFO_BUTTON))
        info = self.desktop.info_window(program, clock)
        harness.wait_until(lambda: self.desktop.is_viewable(info), 10, "the info window shown")
        x0, y0 = FRAME + 40, FRAME + 60
        self.desktop.drag(x0, y0, x0 + 200, y0 + 700)
        harness.wait_until(lambda: self.desktop.geometry(clock)[1] + CLOCK_SIZE[1] <= 768, 10,
                           "the window manager keeping the clock on the screen")
        # Pushed further down where it already stands at the edge, it does not move.
        left, top = self.desktop.geometry(clock)[:2]
        grab = (left + FRAME + 40, top + FRAME + 30)
        self.desktop.drag(grab[0], grab[1], grab[0], grab[1] + 40, steps=4)
        self.assertEqual(self.desktop.geometry(clock)[:2], (left, top))
        grab = (left + FRAME + 40, top + FRAME + 30)
        self.desktop.drag(grab[0], grab[1], grab[0] + 100, grab[1] - 300)
        harness.wait_until(lambda: self.desktop.geometry(clock)[:2] == (left + 100, top - 300), 10,
                           "the grabbed point under the pointer, at %d, %d" % (left + 100, top - 300))
        harness.wait_until(lambda: self.desktop.geometry(info)[:2] == (left + 100, top - 300 + 86), 10,
                           "the info window under the clock window")

    def test_the_creature_appears_when_shown_from_the_menu(self):
        program, clock = self.desktop.start_clock()
        harness.wait_until(lambda: BLACK in self.face_colours(clock), 10, "the readouts")
        self.assertNotIn(CREATURE_GREY, self.face_colours(clock))
        # A right click on the face opens the menu: 謎の装飾, its 謎の生物, and there 表示する,
        # the only item enabled while the creature is hidden.
        x, y, _, _ = self.desktop.geometry(clock)
        self.desktop.click(x + FRAME + 40, y + FRAME + 60, button=3)
        menu = harness.wait_until(lambda: [w for w in program.windows() if w != clock], 10, "the menu")
        self.assertTrue(menu)
        self.desktop.key("Down", "Down", "Right", "Down", "Right", "Return")
        harness.wait_until(lambda: CREATURE_GREY in self.face_colours(clock), 10, "the creature on the face")
        self.assertEqual(self.desktop.geometry(clock)[:2], (0, 0))  # the right click dragged nothing

        self.close_by_button(program, clock)
        self.assertEqual(self.read_settings(program)[20:22], b"\xff\xff")

    def test_a_kill_during_the_first_per_user_save_never_leaves_an_empty_or_torn_file(self):
        # An installed copy keeps its settings in the user's own folder, made at the first save.
        folder = self.desktop.program_folder("installed")
        with open(os.path.join(folder, "installed"), "w") as f:
            f.write("installed\n")
        own = os.path.join(self.desktop.env["XDG_CONFIG_HOME"], "tokibako")
        outcomes = {"no file": 0, "whole": 0}
        for _ in range(KILLS):
            shutil.rmtree(own, ignore_errors=True)
            program, _ = self.desktop.start_clock(folder)
            # The end of the session asks the clock to end. Its save has begun once the
            # folder is there (watched closely: the save takes a few milliseconds), and
            # the kill comes at a random moment of it.
            program.popen.send_signal(signal.SIGTERM)
            deadline = time.monotonic() + 30
            while program.running() and not os.path.isdir(own) and time.monotonic() < deadline:
                pass
            time.sleep(random.uniform(0, 0.002))
            program.popen.kill()
            program.wait_exit(10)
            path = os.path.join(own, "tokib.dat")
            if os.path.exists(path):
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), harness.settings_bytes(), "an empty or torn file")
                outcomes["whole"] += 1
            else:
                outcomes["no file"] += 1
        print("kills during the first save: %s" % outcomes, file=sys.stderr)


# Enough kills to land in every part of a save that takes a few milliseconds.
KILLS = 60


if __name__ == "__main__":
    harness.main()
