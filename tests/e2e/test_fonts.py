"""Fonts on a real X server: without any Japanese font the clock still starts and says,
in one line on standard error, which package to install; with them it says nothing."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

LATIN_ONLY = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>%s</cachedir>
</fontconfig>
"""


def stderr_lines(desktop, index=0):
    with open(os.path.join(desktop.tmp, "tokibako-%d.log" % index), encoding="utf-8", errors="replace") as f:
        return [line for line in f.read().splitlines() if "Japanese font" in line]


class FontsTest(harness.DesktopTest):
    def test_without_japanese_fonts_it_starts_and_names_the_package(self):
        conf = os.path.join(self.desktop.tmp, "fonts.conf")
        with open(conf, "w") as f:
            f.write(LATIN_ONLY % os.path.join(self.desktop.tmp, "fontcache"))
        program = self.desktop.start("tokibako", extra_env={"FONTCONFIG_FILE": conf})
        program.wait_window(124, 86)
        lines = harness.wait_until(lambda: stderr_lines(self.desktop), 5, "the missing-font line")
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("fonts-noto-cjk", lines[0])
        self.assertTrue(program.running())

    def test_with_the_projects_fonts_it_says_nothing(self):
        program, _ = self.desktop.start_clock()
        self.assertEqual(stderr_lines(self.desktop), [])
        self.assertTrue(program.running())


if __name__ == "__main__":
    harness.main()
