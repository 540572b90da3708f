"""The pictures in docs/ are what the programs show today: each one is taken again at
the fixed date and time and must match its file, outside what no fixed date fixes.
With E2E_SCREENSHOTS set to a folder, the pictures are written there instead."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import pictures  # noqa: E402


class PicturesAreCurrentTest(harness.DesktopTest):
    def setUp(self):
        if pictures.built_with_sanitizer():
            self.skipTest("AddressSanitizer does not start beside faketime; the ordinary build checks the pictures")
        self.env = pictures.fixed_time_env()
        if self.env is None:
            self.skipTest("libfaketime is not installed (Debian package faketime)")

    def test_every_picture_matches_a_fresh_one(self):
        for name in sorted(pictures.PICTURES):
            with self.subTest(picture=name):
                desktop = harness.Desktop()
                try:
                    fresh = pictures.take(desktop, name, self.env)
                finally:
                    desktop.close()
                if harness.SCREENSHOTS:
                    path = os.path.join(harness.SCREENSHOTS, name + ".png")
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    fresh.save_png(path)
                    continue
                path = os.path.join(pictures.DOCS, name + ".png")
                self.assertTrue(os.path.exists(path), "docs/%s.png is missing" % name)
                kept = pictures.load_png(path)
                stale = pictures.differences(name, fresh, kept)
                self.assertEqual(stale, 0, "docs/%s.png is stale: %d pixels differ from a fresh picture; "
                                 "renew the pictures with scripts/renew-pictures.sh" % (name, stale))

    def test_the_masks_hide_only_what_they_name(self):
        # A changed pixel inside a mask is not counted, one outside is.
        name = "face"
        _, scale, masks = pictures.PICTURES[name]
        mx, my, _, _ = masks[0]
        blank = harness.Image(124 * scale, 86 * scale, [bytes(3 * 124 * scale)] * (86 * scale))
        inside = [bytearray(r) for r in blank.rows]
        inside[my * scale][3 * mx * scale] = 255
        outside = [bytearray(r) for r in blank.rows]
        outside[0][0] = 255
        self.assertEqual(pictures.differences(name, harness.Image(blank.width, blank.height, inside), blank), 0)
        self.assertEqual(pictures.differences(name, harness.Image(blank.width, blank.height, outside), blank), 1)


if __name__ == "__main__":
    harness.main()
