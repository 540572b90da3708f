"""The clock under openbox, on a desktop whose window manager takes its time to start."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

# A root menu this long keeps openbox reading it for a second or more after it has named
# itself the window manager and before it takes over the windows already on the screen.
MENU_ITEMS = 20000


def write_long_menu(config_home):
    folder = os.path.join(config_home, "openbox")
    os.makedirs(folder)
    items = "".join('<item label="%d"><action name="Execute"><command>true</command></action></item>\n' % i
                    for i in range(MENU_ITEMS))
    with open(os.path.join(folder, "menu.xml"), "w") as f:
        f.write('<?xml version="1.0"?>\n<openbox_menu xmlns="http://openbox.org/3.4/menu">\n'
                '<menu id="root-menu" label="menu">\n%s</menu>\n</openbox_menu>\n' % items)


class SlowOpenboxDesktop(harness.Desktop):
    def start_window_manager(self, wm):
        write_long_menu(self.env["XDG_CONFIG_HOME"])
        super().start_window_manager(("openbox",))


class OpenboxTest(harness.DesktopTest):
    def setUp(self):
        self.desktop = SlowOpenboxDesktop()
        self.addCleanup(self.desktop.close)

    def test_the_clock_started_with_the_session_is_managed_and_shown(self):
        program, clock = self.desktop.start_clock()
        harness.wait_until(lambda: clock in self.desktop.client_list(), 10, "the clock managed by openbox")
        self.assertTrue(self.desktop.is_viewable(clock))
        self.assertTrue(program.running())


if __name__ == "__main__":
    harness.main()
