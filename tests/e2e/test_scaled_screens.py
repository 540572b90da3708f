"""The clock on a desktop scaled by 2, as QT_SCALE_FACTOR=2 scales it and as Xft.dpi: 192
does: the windows are twice as large in the X server's pixels, a drag keeps the info
window right under the clock window, and the next start puts the clock where it stood.
The settings keep the position in twips of the unscaled pixel, 15 to it, at every scale.
The frames of the clock window and of @kei are whole: each ring of their raised edges
two device pixels thick, in one colour all along. At fractional scales (1.5, and 1.25)
the readouts' digits are drawn at the screen's own resolution: a digit has one shape
wherever it stands on the face, though the lines stand at fractions of a device pixel."""
import os
import re
import signal
import struct
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import pictures  # noqa: E402

FRAME = 3
CLOCK_SIZE = (124, 86)  # unscaled pixels, frame included
INFO_SIZE = (124, 97)
INFO_BUTTON = (110, 72)  # client-area pixels of the ▼ button
GRAB = (40, 60)          # a point of the face, client-area pixels
WHITE = (255, 255, 255)
KEI_CLIENT = (56, 9)
KEI_BORDER, KEI_CAPTION = 2, 15

# How a desktop is scaled: an environment variable of the program's, or the X resources
# that every program on the display reads as it starts.
WAYS = [
    ("QT_SCALE_FACTOR=2", {"QT_SCALE_FACTOR": "2"}, None),
    ("Xft.dpi: 192", {}, b"Xft.dpi: 192\n"),
]
SCALE = 2


class ScaledScreensTest(harness.DesktopTest):
    def setUp(self):
        pass  # each case starts the desktop it needs

    def client_point(self, window, x, y):
        """A point of the clock window's client area (unscaled pixels) on the screen."""
        left, top, _, _ = self.desktop.geometry(window)
        return left + SCALE * (FRAME + x) + SCALE // 2, top + SCALE * (FRAME + y) + SCALE // 2

    def start_desktop(self, resources):
        self.desktop = harness.Desktop(1920, 1200)
        self.addCleanup(self.desktop.close)
        if resources:
            self.desktop.run_tool("xrdb", "-merge", input=resources)

    def wait_at(self, window, place, what):
        try:
            harness.wait_until(lambda: self.desktop.geometry(window)[:2] == place, 10, what)
        except AssertionError:
            self.fail("%s: it stands at %d, %d" % ((what,) + self.desktop.geometry(window)[:2]))

    def test_a_drag_keeps_the_info_window_under_the_clock_and_a_restart_stands_there(self):
        for way, env, resources in WAYS:
            with self.subTest(way=way):
                self.start_desktop(resources)
                folder = self.desktop.program_folder()
                size = (SCALE * CLOCK_SIZE[0], SCALE * CLOCK_SIZE[1])
                program = self.desktop.start("tokibako", folder, extra_env=env)
                clock = program.wait_window(*size)
                # The ▼ button shows the info window, once the button is painted.
                corner = self.client_point(clock, *INFO_BUTTON)
                harness.wait_until(lambda: self.desktop.capture().pixel(*corner) == WHITE, 10, "the ▼ button")
                self.desktop.click(*self.client_point(clock, INFO_BUTTON[0] + 4, INFO_BUTTON[1] + 4))
                info = self.desktop.info_window(program, clock)
                harness.wait_until(lambda: self.desktop.is_viewable(info), 10, "the info window shown")
                self.assertEqual(self.desktop.geometry(info),
                                 (0, size[1], SCALE * INFO_SIZE[0], SCALE * INFO_SIZE[1]))

                start = self.client_point(clock, *GRAB)
                self.desktop.drag(start[0], start[1], start[0] + 800, start[1] + 600, steps=20)
                self.wait_at(clock, (800, 600), "the clock window dragged to 800, 600")
                self.wait_at(info, (800, 600 + size[1]), "the info window under the clock window")

                program.popen.send_signal(signal.SIGTERM)
                self.assertEqual(program.wait_exit(10), 0)
                with open(os.path.join(folder, "tokib.dat"), "rb") as f:
                    record = f.read()
                self.assertEqual(struct.unpack("<hh", record[:4]), (800 // SCALE * 15, 600 // SCALE * 15))

                program = self.desktop.start("tokibako", folder, extra_env=env)
                clock = program.wait_window(*size)
                info = self.desktop.info_window(program, clock)
                harness.wait_until(lambda: self.desktop.is_viewable(info), 10, "the info window shown again")
                self.assertEqual(self.desktop.geometry(clock)[:2], (800, 600))
                self.wait_at(info, (800, 600 + size[1]), "the info window under the clock window again")
                program.popen.send_signal(signal.SIGTERM)
                self.assertEqual(program.wait_exit(10), 0)

    def test_the_info_window_hangs_flush_under_the_clock(self):
        # The clock is 129 device pixels tall at 1.5, an odd number where the toolkit tells
        # the window manager to size windows in steps of 2; icewm, which keeps to the steps,
        # must still give it the height it asks for, or a row of the desktop shows between
        # the clock and the info window, which hangs from the height asked for.
        for scale in (1.5, 1.25, 2):
            with self.subTest(scale=scale):
                self.start_desktop(None)
                folder = self.desktop.program_folder()
                with open(os.path.join(folder, "tokib.dat"), "wb") as f:
                    f.write(harness.settings_bytes(left=300 * 15, top=200 * 15, info=-1))
                program = self.desktop.start("tokibako", folder, extra_env={"QT_SCALE_FACTOR": str(scale)})
                clock = harness.wait_until(lambda: window_of_role(self.desktop, program, "Form1"), 20, "the clock")
                info = harness.wait_until(lambda: window_of_role(self.desktop, program, "Form2"), 20, "the info window")
                hints = self.desktop.run_tool("xprop", "-id", str(clock), "WM_NORMAL_HINTS")
                asked = re.search(r"minimum size: (\d+) by (\d+)", hints)
                x, y, width, height = self.desktop.geometry(clock)
                harness.wait_until(lambda: self.desktop.is_viewable(info), 10, "the info window shown")
                if scale == 1.5:
                    self.desktop.screenshot("screens/info-seam-at-scale-1.5-8x", x, y + height - 8, 40, 16, scale=8)
                self.assertEqual((width, height), (int(asked.group(1)), int(asked.group(2))))
                self.assertEqual(self.desktop.geometry(info)[:2], (x, y + height))
                # The seam on the screen: the clock's last row, then at once the info window's first.
                own_clock, own_info = self.desktop.capture(clock), self.desktop.capture(info)
                screen = self.desktop.capture()
                self.assertEqual(screen.crop(x, y + height - 1, width, 1).rows,
                                 own_clock.crop(0, height - 1, width, 1).rows)
                self.assertEqual(screen.crop(x, y + height, width, 1).rows, own_info.crop(0, 0, width, 1).rows)

    def assert_rings_whole(self, image, rings, what):
        """Each ring of the edge along the top and the right of the window: SCALE rows (or
        columns) of device pixels, all of one colour from corner to corner."""
        inset = SCALE * rings
        for ring in range(rings):
            for side, lines in (("top", [image.crop(inset, SCALE * ring + i, image.width - 2 * inset, 1)
                                          for i in range(SCALE)]),
                                ("right", [image.crop(image.width - 1 - SCALE * ring - i, inset, 1,
                                                      image.height - 2 * inset) for i in range(SCALE)])):
                colours = [line.region_colours(0, 0, line.width, line.height) for line in lines]
                self.assertEqual(len(set().union(*colours)), 1,
                                 "%s: ring %d along the %s holds %s" % (what, ring, side, colours))

    def test_the_frames_are_whole(self):
        for way, env, resources in WAYS:
            with self.subTest(way=way):
                self.start_desktop(resources)
                program = self.desktop.start("tokibako", extra_env=env)
                clock = program.wait_window(SCALE * CLOCK_SIZE[0], SCALE * CLOCK_SIZE[1])
                kei_size = (SCALE * (KEI_CLIENT[0] + 2 * KEI_BORDER),
                            SCALE * (KEI_CLIENT[1] + KEI_CAPTION + 2 * KEI_BORDER))
                kei = self.desktop.start("@kei", extra_env=env).wait_window(*kei_size)
                # Both show their drawing once the caption reads the Internet time.
                harness.wait_until(lambda: self.desktop.wm_name(kei).startswith("@ "), 10, "@kei's first tick")
                harness.wait_until(lambda: (0, 0, 0) in self.desktop.capture(kei).region_colours(
                    0, 0, kei_size[0], kei_size[1]), 10, "@kei's time of day")
                self.assert_rings_whole(self.desktop.capture(clock), FRAME, "the clock window")
                self.assert_rings_whole(self.desktop.capture(kei), KEI_BORDER, "@kei")

    def test_the_readouts_digits_keep_their_shape_at_fractional_scales(self):
        if pictures.built_with_sanitizer():
            self.skipTest("AddressSanitizer does not start beside faketime")
        fixed = pictures.fixed_time_env()
        if not fixed:
            self.skipTest("libfaketime is not installed (Debian package faketime)")
        # At 21:05:08 on Sunday 3 December 2000 the time line and the date line, which stand
        # 17 unscaled pixels apart, share the digits 0, 1 and 2. The readouts' cells are 6
        # unscaled pixels wide, from 8 pixels into the face (the first character at index 0).
        lines = {"time": (10, "T 21:05:08"), "date": (27, "D 2000/12/03(Sun)")}
        for scale in (1.5, 1.25):
            with self.subTest(scale=scale):
                self.start_desktop(None)
                program = self.desktop.start("tokibako", extra_env=dict(fixed, QT_SCALE_FACTOR=str(scale)))
                # Found by its width: the tray icon may come first, and the height is
                # what this test does not ask about.
                clock = program.wait_window(width=round(scale * CLOCK_SIZE[0]))
                x, y, _, _ = self.desktop.geometry(clock)
                origin = (x + round(scale * FRAME), y + round(scale * FRAME))

                def shapes():
                    image = self.desktop.capture()
                    found = {}
                    for name, (top, text) in lines.items():
                        for i, c in enumerate(text):
                            if c not in "012":
                                continue
                            left, right = (origin[0] + int(scale * (8 + 6 * j)) for j in (i, i + 1))
                            cell = image.crop(left, origin[1] + int(scale * top), right - left, int(scale * 14))
                            found.setdefault(c, []).append(("%s line, index %d" % (name, i), ink(cell)))
                    return found if all(shape for shapes in found.values() for _, shape in shapes) else None

                found = harness.wait_until(shapes, 10, "the time and date lines")
                for c, drawn in found.items():
                    first = drawn[0][1]
                    for where, shape in drawn[1:]:
                        self.assertEqual(shape, first, "the %s in the %s, against the one in the %s:\n%s\n\n%s"
                                         % (c, where, drawn[0][0], "\n".join(shape), "\n".join(first)))

    def test_the_seconds_put_onto_the_window_leave_the_face_drawn_whole(self):
        # The seconds reach the window as the places of the face that changed, put straight
        # onto it at the screen's resolution, each with the room that its glyphs take there
        # beyond their logical places. A clock that has ticked through seconds, hours and a
        # day shows what a clock started at that moment draws whole; a place put without its
        # room leaves pixels of old glyphs behind, or new ones missing.
        if pictures.built_with_sanitizer():
            self.skipTest("AddressSanitizer does not start beside faketime")
        if not pictures.faketime_library():
            self.skipTest("libfaketime is not installed (Debian package faketime)")
        # The digits come and go in the time line, which narrows at midnight, when Thursday's
        # letters give way to Friday's in the date line. At 1.25 and at 2 some of these glyphs
        # ink past the device pixels of their logical places.
        moments = ["2000-12-07 " + t for t in ("21:05:09", "21:05:10", "21:05:11", "21:05:17", "21:05:23",
                                               "21:05:45", "21:05:59", "21:06:00", "21:10:01", "21:59:59",
                                               "22:00:00", "23:59:59")] + ["2000-12-08 00:00:00"]
        for scale in (1.5, 1.25, 2):
            with self.subTest(scale=scale):
                self.start_desktop(None)
                ticked, stamp = self.start_frozen_clock("ticked", 100, scale, "2000-12-07 21:05:08")
                time_line = pictures.client(0, 8, 118, 14, scale)
                for moment in moments:
                    before = self.crop(self.desktop.capture(), ticked, time_line).rows
                    with open(stamp, "w") as f:
                        f.write(moment + "\n")
                    harness.wait_until(lambda: self.crop(self.desktop.capture(), ticked, time_line).rows != before,
                                       10, "the time line at %s" % moment)
                whole, _ = self.start_frozen_clock("whole", 400, scale, moments[-1])
                # Everything but the uptime line, which counts on from each clock's own start.
                face = pictures.client(0, -3, 118, 60, scale)

                def faces():
                    image = self.desktop.capture()
                    return self.crop(image, ticked, face), self.crop(image, whole, face)
                harness.wait_until(lambda: (0, 0, 0) in faces()[1].region_colours(0, 0, *face[2:]), 10,
                                   "the face of the clock started at %s" % moments[-1])
                shown, wanted = faces()
                wrong = [(x, y) for y in range(face[3]) for x in range(face[2]) if shown.pixel(x, y) != wanted.pixel(x, y)]
                self.assertEqual(wrong, [], "device pixels of the face (from %d, %d of the window) unlike a face "
                                 "drawn whole" % face[:2])

    def start_frozen_clock(self, name, left, scale, moment):
        """A clock on a screen of the scale, its wall clock standing at the moment (libfaketime's
        text) until the test writes another to the file given back."""
        program, stamp = pictures.start_clock_on_a_faked_clock(self.desktop, name, left, moment,
                                                                extra_env={"QT_SCALE_FACTOR": str(scale)})
        return program.wait_window(width=round(scale * CLOCK_SIZE[0])), stamp

    def crop(self, image, window, place):
        x, y, _, _ = self.desktop.geometry(window)
        return image.crop(x + place[0], y + place[1], place[2], place[3])


def window_of_role(desktop, program, role):
    """The program's shown window of the role (WM_WINDOW_ROLE), or None."""
    found = [w for w in program.windows() if desktop.prop(w, "WM_WINDOW_ROLE") == '"%s"' % role]
    return found[0] if found else None


def ink(image):
    """The black pixels of an image as rows of # and ., cut to the rectangle they fill."""
    rows = ["".join("#" if image.pixel(x, y) == (0, 0, 0) else "." for x in range(image.width))
            for y in range(image.height)]
    filled = [r for r in rows if "#" in r]
    if not filled:
        return ()
    first = min(r.index("#") for r in filled)
    last = max(r.rindex("#") for r in filled)
    top = rows.index(filled[0])
    bottom = len(rows) - 1 - rows[::-1].index(filled[-1])
    return tuple(r[first:last + 1] for r in rows[top:bottom + 1])


if __name__ == "__main__":
    harness.main()
