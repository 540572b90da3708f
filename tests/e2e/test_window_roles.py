"""Each window names its role (WM_WINDOW_ROLE) and class, by which a window manager's
rules tell the windows apart and place them (sway's for_window, as the README shows):
the clock Form1, the info window Form2, @kei's window Form1 of its own class."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402


class WindowRolesTest(harness.DesktopTest):
    def test_each_window_names_its_role_and_class(self):
        folder = self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=1500, top=1500, info=-1))
        program, clock = self.desktop.start_clock(folder)
        info = program.wait_window(124, 97)
        kei = self.desktop.start("@kei", folder).wait_window(60, 28)
        for what, window, role, window_class in (("clock", clock, "Form1", "tokibako"),
                                                 ("info window", info, "Form2", "tokibako"),
                                                 ("@kei", kei, "Form1", "@kei")):
            with self.subTest(what):
                self.assertEqual(self.desktop.prop(window, "WM_WINDOW_ROLE"), '"%s"' % role)
                self.assertEqual(self.desktop.prop(window, "WM_CLASS"), '"%s", "%s"' % (window_class, window_class))


if __name__ == "__main__":
    harness.main()
