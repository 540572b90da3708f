"""The face follows the wall clock when it is set behind the kernel's back, as a library
that stands in for the clock (libfaketime, its offset changed while the program runs)
sets it: the kernel tells the clock's timer nothing, and the face must not wait on the
old clock's marks, an hour when the clock went back an hour. A second clock, an hour
back from its start, shows what the face must come to."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import pictures  # noqa: E402

FRAME = 3
TIME_LINE = (0, 8, 110, 14)  # client pixels of the time line's band


class ClockSetTest(harness.DesktopTest):
    def setUp(self):
        super().setUp()
        if pictures.faketime_library() is None:
            self.skipTest("libfaketime is not installed (Debian package faketime)")

    def start_clock_at(self, name, left_px, offset, monotonic_too=False):
        """A clock whose wall clock stands `offset` (libfaketime's text) from the machine's,
        set by writing to the file given back."""
        program, stamp = pictures.start_clock_on_a_faked_clock(self.desktop, name, left_px, offset, monotonic_too)
        return program, program.wait_window(124, 86), stamp

    def time_lines(self, *windows):
        """The time lines of the windows, from one capture of the screen."""
        image = self.desktop.capture()
        bx, by, w, h = TIME_LINE
        return [image.crop(x + FRAME + bx, y + FRAME + by, w, h).rows
                for x, y, _, _ in (self.desktop.geometry(window) for window in windows)]

    def test_a_clock_set_back_behind_the_kernels_back_shows_at_once(self):
        self.assert_follows_a_set_back_of_an_hour(monotonic_too=False)

    def test_a_clock_set_back_with_its_monotonic_clock_shows_at_once(self):
        # libfaketime's defaults move the monotonic clock with the wall clock, so the two still
        # agree after the set; the kernel's timer, armed on the machine's clock, still wakes
        # the clock when it was due, and finds the time it was armed for not yet come.
        self.assert_follows_a_set_back_of_an_hour(monotonic_too=True)

    def assert_follows_a_set_back_of_an_hour(self, monotonic_too):
        clock, face, stamp = self.start_clock_at("set", 100, "+0", monotonic_too)
        _, reference, _ = self.start_clock_at("reference", 400, "-3600", monotonic_too)

        def drawn():
            return all(any(0 in r for r in rows) for rows in self.time_lines(face, reference))
        harness.wait_until(drawn, 10, "both time lines")
        self.assertNotEqual(*self.time_lines(face, reference))

        with open(stamp, "w") as f:
            f.write("-3600\n")
        # The face shows the time an hour back, and goes on with it: the same as the
        # reference's at two different seconds, not only on the tick that was on its way.
        seen = []

        def agrees_again():
            shown, wanted = self.time_lines(face, reference)
            if shown == wanted and shown not in seen:
                seen.append(shown)
            return len(seen) >= 2
        harness.wait_until(agrees_again, 10, "the face an hour back, second after second")
        self.assertTrue(clock.running())

if __name__ == "__main__":
    harness.main()
