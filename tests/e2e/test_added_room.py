"""Room that a window manager adds to a window beyond the size it asks for (sway's
minimum floating size makes @kei 75 x 50 for its 60 x 28): each window is drawn as
designed from its top-left corner, and the added strips, read from the screen, show
nothing but the window's frame colour."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

# Each window with its design's outer size and the size it is given from outside.
CASES = [
    ("clock", (124, 86), (150, 120)),
    ("info window", (124, 97), (160, 140)),
    ("@kei", (60, 28), (75, 50)),
]


def edge(image, x, y, w, h):
    """The pixels of a rectangle's outermost ring, clockwise from its top-left corner."""
    return ([image.pixel(x + i, y) for i in range(w)] + [image.pixel(x + w - 1, y + j) for j in range(h)] +
            [image.pixel(x + i, y + h - 1) for i in range(w)] + [image.pixel(x, y + j) for j in range(h)])


class AddedRoomTest(unittest.TestCase):
    def test_the_added_room_shows_the_frame_colour(self):
        for what, design, given in CASES:
            with self.subTest(what):
                self.desktop = harness.Desktop()
                try:
                    self.check(self.start(what, design), design, given)
                finally:
                    self.desktop.close()

    def start(self, what, design):
        folder = self.desktop.program_folder()
        if what == "@kei":
            return self.desktop.start("@kei", folder).wait_window(*design)
        # The info window open under the clock, which then has room to grow on its right.
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=1500, top=1500, info=-1 if what == "info window" else 0))
        return self.desktop.start("tokibako", folder).wait_window(*design)

    def check(self, window, design, given):
        x, y, _, _ = self.desktop.geometry(window)
        # The frame's face: its outer ring is that colour at the top left, as is the back.
        frame = harness.wait_until(lambda: self.desktop.capture().pixel(x, y) != (0, 0, 0) and
                                   self.desktop.capture().pixel(x, y), 10, "the window drawn")
        before = edge(self.desktop.capture(), x, y, *design)
        self.desktop.xdotool("windowsize", window, *given)
        harness.wait_until(lambda: self.desktop.geometry(window) == (x, y) + given, 10,
                           "the window made %dx%d" % given)

        def strips():
            image = self.desktop.capture()
            right = image.region_colours(x + design[0], y, given[0] - design[0], given[1])
            foot = image.region_colours(x, y + design[1], design[0], given[1] - design[1])
            return right | foot
        try:
            harness.wait_until(lambda: strips() == {frame}, 10, "the added room in the frame colour")
        except AssertionError:
            self.fail("the added room shows %r, not only the frame colour %r" % (sorted(strips())[:8], frame))
        self.assertEqual(edge(self.desktop.capture(), x, y, *design), before, "the design's edge where it was")


if __name__ == "__main__":
    harness.main()
