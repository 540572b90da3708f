"""The time line in a locale whose time format is of 12 hours (en_US: h:mm:ss AP) shows
what it shows in Japanese at the same moment, in both forms: the 24-hour form the hour
of the day, the 12-hour form one marker. Both clocks run side by side at a moment fixed
by faketime, and their time lines are compared pixel for pixel."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import pictures  # noqa: E402

FRAME = 3
TIME_LINE = (0, 8, 110, 14)  # client pixels of the time line's band
BLACK = bytes(3)
LOCALES = {"Japanese": {}, "en_US": {"LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8"}}
FORMS = {"24-hour form": 0, "12-hour form": -1}


def inked(rows):
    return any(row[j:j + 3] == BLACK for row in rows for j in range(0, len(row), 3))


class LocaleTimeLineTest(harness.DesktopTest):
    def setUp(self):
        if pictures.built_with_sanitizer():
            self.skipTest("AddressSanitizer does not start beside faketime; the ordinary build checks the line")
        self.fixed = pictures.fixed_time_env()
        if self.fixed is None:
            self.skipTest("libfaketime is not installed (Debian package faketime)")
        super().setUp()

    def start_clock(self, name, left_px, time12, env):
        folder = self.desktop.program_folder(name)
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=left_px * 15, top=100 * 15, time12=time12))
        # The lock of the single instance lives in the home folder: one home each.
        home = os.path.join(self.desktop.tmp, "home-" + name)
        os.mkdir(home)
        program = self.desktop.start("tokibako", folder, extra_env=dict(
            self.fixed, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), **env))
        return program, program.wait_window(124, 86)

    def time_lines(self, windows):
        image = self.desktop.capture()
        bx, by, w, h = TIME_LINE
        return [image.crop(x + FRAME + bx, y + FRAME + by, w, h).rows
                for x, y, _, _ in (self.desktop.geometry(window) for window in windows)]

    def test_en_us_shows_the_time_line_of_japanese_in_both_forms(self):
        lines = {}
        for form, time12 in FORMS.items():
            windows = []
            for i, (locale, env) in enumerate(LOCALES.items()):
                name = "%s-%d" % (locale, time12 & 1)
                windows.append(self.start_clock(name, 100 + 200 * i, time12, env)[1])
            harness.wait_until(lambda: all(inked(line) for line in self.time_lines(windows)), 10,
                               "both time lines drawn")
            japanese, en_us = self.time_lines(windows)
            with self.subTest(form):
                self.assertTrue(en_us == japanese, "the time line under en_US differs from Japanese")
            lines[form] = japanese
            for program in self.desktop.programs:
                program.stop()
            self.desktop.programs.clear()
        # The two forms differ at 21:05:08, so the comparison above tells them apart.
        self.assertNotEqual(lines["24-hour form"], lines["12-hour form"])


if __name__ == "__main__":
    harness.main()
