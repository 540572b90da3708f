"""The faces read on every desktop colour scheme: the clock's readouts, the info window's
four pages and its page counter, and @kei's time of day keep a contrast of at least
4.5:1 against the face, worked out from the pixels on the screen, on the default light
palette, on Breeze Dark and on a high-contrast scheme. The decorative title is switched
off, so that only text and face are in the rectangles measured."""
import collections
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import themes  # noqa: E402

FRAME = 3
INFO_SIZE = (124, 97)
KEI_SIZE = (60, 28)
READABLE = 4.5
# Client-area rectangles of text: the four readouts left of the corner buttons; on each
# page of the info window the free memory line above the bars, the month sheet's black
# weekday initials (Monday to Friday, between the red Sunday and the blue Saturday, above
# today's yellow mark), the date facts, and the version and credit lines under the icon;
# the page counter.
FACE_TEXT = (0, 8, 108, 66)
PAGE_TEXT = {0: (0, 8, 118, 16), 1: (22, 4, 78, 13), 2: (0, 0, 118, 79), 3: (0, 38, 118, 41)}
COUNTER = (101, 80, 17, 11)
# @kei's 56 x 9 client area under its 2-pixel border and 15-pixel caption bar, and the
# caption's text, left of its close box. The caption shows the Internet time: its text
# stands out from its bar at 3:1, the contrast of the toolkit's own light palette there.
KEI_TEXT = (2 - FRAME, 17 - FRAME, 56, 9)
KEI_CAPTION = (4 - FRAME, 2 - FRAME, 38, 15)
CAPTION_STANDS_OUT = 3.0
LEAST_INK = 8  # pixels of text that any of these shows


def text_and_face(image, x, y, w, h):
    """The face's colour (the commonest in the rectangle) and the text's (the commonest of
    the others), or None for the text where the rectangle shows nothing else."""
    counts = collections.Counter(image.pixel(x + i, y + j) for j in range(h) for i in range(w))
    ranked = counts.most_common()
    face = ranked[0][0]
    text = ranked[1][0] if len(ranked) > 1 and ranked[1][1] >= LEAST_INK else None
    return text, face


class ThemesTest(unittest.TestCase):
    def measure(self, window, rect):
        wx, wy, _, _ = self.desktop.geometry(window)
        x, y, w, h = rect
        return text_and_face(self.desktop.capture(), wx + FRAME + x, wy + FRAME + y, w, h)

    def check(self, scheme, window, rect, what, least=READABLE):
        name = scheme or "the default palette"
        with self.subTest(scheme=name, text=what):
            text, face = harness.wait_until(lambda: (lambda m: m if m[0] else None)(self.measure(window, rect)), 10,
                                            "%s to show on %s" % (what, name))
            ratio = themes.contrast(text, face)
            self.assertGreaterEqual(ratio, least, "%s: %s on %s, %.2f:1" % (what, text, face, ratio))

    def test_text_reads_at_least_4_5_to_1_on_light_dark_and_high_contrast_schemes(self):
        for scheme in (None, "Breeze Dark", "high contrast"):
            self.desktop = harness.Desktop()
            self.addCleanup(self.desktop.close)
            env = themes.use_scheme(self.desktop, scheme)
            for page, rect in PAGE_TEXT.items():
                folder = self.desktop.program_folder("page%d" % page)
                with open(os.path.join(folder, "tokib.dat"), "wb") as f:
                    f.write(harness.settings_bytes(left=200 * 15, top=150 * 15, background=0, info=-1, page=page))
                program = self.desktop.start("tokibako", folder, extra_env=env)
                clock = program.wait_window(124, 86)
                info = program.wait_window(*INFO_SIZE)
                if page == 0:
                    self.check(scheme, clock, FACE_TEXT, "the readouts")
                self.check(scheme, info, rect, "the text of page %d" % page)
                self.check(scheme, info, COUNTER, "the counter of page %d" % page)
                program.stop()
            kei = self.desktop.start("@kei", extra_env=env)
            window = kei.wait_window(*KEI_SIZE)
            self.check(scheme, window, KEI_TEXT, "@kei's time of day")
            self.check(scheme, window, KEI_CAPTION, "@kei's caption", CAPTION_STANDS_OUT)
            self.desktop.close()


if __name__ == "__main__":
    harness.main()
