"""Notification areas that misbehave, and the icon through them: a StatusNotifierItem
watcher that never answers holds up neither the clock nor, once it answers, the icon; a
host that drops out and comes back, with a late answer that says there is none, keeps the
icon; a host that leaves while its watcher stays, and a watcher that never had one, hand
the icon to the XEmbed tray (one that starts later included), where its right click opens
the menu. A flood of clicks or of words from the watcher leaves no memory behind, and an
XEmbed tray that makes the icon's window 4000 pixels wide gets the icon drawn in its
middle, no larger than an icon."""
import os
import re
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from pictures import built_with_sanitizer  # noqa: E402
from test_tray import click_on, face_shown, tray_icon  # noqa: E402
from test_tray_status_notifier import StatusNotifierHost  # noqa: E402


def private_mib(pid):
    """The program's anonymous resident memory (its heap and stacks), in MiB."""
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            if line.startswith("Anonymous:"):
                return int(line.split()[1]) / 1024.0
    return None


# Floods a host sends, each with what shows that the clock has dealt with all of it (what
# came after it has been dealt with), and how much more private memory the clock may hold
# once it has lived through one than before it: a few MiB, what its heap's ups and downs
# take.
FLOODS = [
    ("activate 10000", "menu"),  # a menu asked for after the clicks opens after them
    ("hostsignals 10000", "host"),  # the host's leaving after the words is followed
]
FLOOD_SLACK_MIB = 4

# Trays that give the icon a size of their own: its window's size, and whether the tray
# offers a visual with an alpha channel.
TRAY_SIZES = [(4000, False), (48, True), (22, False)]
LARGEST_ICON = 256


def opened_menu(desktop, program, before):
    """The menu that opened since the program's windows were `before`: a window of the
    program's that the window manager does not manage; None while there is none."""
    return (set(program.windows()) - before - set(desktop.client_list()) or {None}).pop()


class HostsAstrayTest(harness.DesktopTest):
    def start_clock(self, host):
        self.program = self.desktop.start("tokibako", extra_env=host.env)
        self.clock = self.program.wait_window(124, 86)

    def registered(self, host):
        return harness.wait_until(lambda: host.ask("items"), 20, "the icon registered with the host")

    def asked(self, host):
        return int(host.ask("asked")[0])

    def right_click_opens_the_menu(self, icon):
        before = set(self.program.windows())
        click_on(self.desktop, icon, button=3)
        menu = harness.wait_until(lambda: opened_menu(self.desktop, self.program, before), 10,
                                  "the menu of the icon's right click")
        self.desktop.key("Escape")
        harness.wait_until(lambda: not self.desktop.is_viewable(menu), 10, "the menu closed")

    def test_a_watcher_that_never_answers_holds_up_nothing(self):
        host = StatusNotifierHost(self, self.desktop)
        # A panel that hangs: its watcher keeps its name on the bus and answers nothing.
        host.host.send_signal(signal.SIGSTOP)
        self.addCleanup(lambda: host.host.send_signal(signal.SIGCONT))
        self.start_clock(host)
        # The clock is up while its question to the watcher is still out, and the face
        # goes on telling the time.
        x, y, _, _ = self.desktop.geometry(self.clock)
        first = self.desktop.capture().crop(x + 11, y + 13, 60, 10).rows
        harness.wait_until(lambda: self.desktop.capture().crop(x + 11, y + 13, 60, 10).rows != first, 10,
                           "the time line to change")
        # Once the watcher answers, the icon goes to its host.
        host.host.send_signal(signal.SIGCONT)
        items = self.registered(host)
        self.assertEqual(len(items), 1, items)
        self.assertIn("-%d-" % self.program.pid, items[0])

    def test_a_late_answer_of_no_host_leaves_the_icon_on_the_panel(self):
        host = StatusNotifierHost(self, self.desktop)
        self.start_clock(host)
        items = self.registered(host)
        tip_before = host.ask("look")[0]
        registered_before = host.ask("items")
        # The host drops out and comes back; the question asked meanwhile is answered
        # after its return, "no host". The clock, knowing the answer out of date, asks
        # again: once that question is answered, the late one has been dealt with.
        self.assertEqual(host.ask("late"), [])
        answered = self.asked(host)
        harness.wait_until(lambda: self.asked(host) > answered, 10, "the question asked again")
        # The icon first registered is still there and answers; nothing went to the tray.
        self.assertEqual(host.ask("items"), registered_before)
        self.assertEqual(host.ask("look")[0], tip_before)
        self.assertEqual(items, registered_before)
        self.assertIsNone(tray_icon(self.desktop, self.program))

    def test_a_host_that_leaves_while_its_watcher_stays_hands_the_icon_to_the_tray(self):
        host = StatusNotifierHost(self, self.desktop)
        self.start_clock(host)
        self.registered(host)
        host.ask("host off")
        icon = harness.wait_until(lambda: tray_icon(self.desktop, self.program), 20, "the icon in the tray")
        harness.wait_until(lambda: face_shown(self.desktop, icon) == "normal", 10, "the smiling face")
        harness.wait_until(lambda: not host.ask("items"), 10, "the icon gone from the host")
        self.right_click_opens_the_menu(icon)
        # The host comes back, and takes the icon again.
        host.ask("host on")
        self.registered(host)
        harness.wait_until(lambda: tray_icon(self.desktop, self.program) is None, 10,
                           "the icon gone from the tray")

    def test_a_flood_from_the_host_leaves_no_memory_behind(self):
        if built_with_sanitizer():
            self.skipTest("AddressSanitizer keeps freed memory in a quarantine of its own; the ordinary build checks it")
        host = StatusNotifierHost(self, self.desktop)
        self.start_clock(host)
        self.registered(host)
        # Up and drawing its face: what it holds now is what it holds at rest.
        x, y, _, _ = self.desktop.geometry(self.clock)
        first = self.desktop.capture().crop(x + 11, y + 13, 60, 10).rows
        harness.wait_until(lambda: self.desktop.capture().crop(x + 11, y + 13, 60, 10).rows != first, 10,
                           "the time line to change")
        for flood, after in FLOODS:
            with self.subTest(flood=flood):
                before = private_mib(self.program.pid)
                host.ask(flood)
                if after == "menu":
                    windows = set(self.program.windows())
                    host.ask("contextmenu 300 300")
                    menu = harness.wait_until(lambda: opened_menu(self.desktop, self.program, windows), 120,
                                              "the menu asked for after the flood")
                    self.desktop.key("Escape")
                    harness.wait_until(lambda: not self.desktop.is_viewable(menu), 10, "the menu closed")
                else:
                    host.ask("host off")
                    harness.wait_until(lambda: tray_icon(self.desktop, self.program), 120, "the icon in the tray")
                    host.ask("host on")
                    harness.wait_until(lambda: tray_icon(self.desktop, self.program) is None, 20,
                                       "the icon back on the host")
                harness.wait_until(lambda: private_mib(self.program.pid) <= before + FLOOD_SLACK_MIB, 20,
                                   "private memory back from %.1f MiB" % before)
                self.assertTrue(self.program.running())
                self.assertEqual(len(self.registered(host)), 1)

    def test_a_tray_of_any_size_gets_the_icon_drawn_at_most_so_large(self):
        self.desktop.wm.terminate()
        self.desktop.wm.wait(10)
        harness.wait_until(lambda: "SystemTray" not in self.desktop.run_tool("xwininfo", "-root", "-tree"),
                           10, "icewm gone")
        for size, alpha in TRAY_SIZES:
            with self.subTest(size=size, alpha=alpha):
                tray = subprocess.Popen([os.path.join(harness.BIN_DIR, "e2e-xembed-tray")] +
                                        (["--argb"] if alpha else []) + [str(size)],
                                        env=self.desktop.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
                self.addCleanup(lambda tray=tray: (tray.kill(), tray.wait(), tray.stdin.close(), tray.stdout.close()))
                self.assertEqual(tray.stdout.readline().strip(), b"ready")
                program = self.desktop.start("tokibako")
                try:
                    said = tray.stdout.readline().decode().split()
                    self.assertEqual(said[0], "docked", said)
                    docked = int(said[1])
                    # The icon is drawn in a window of the program's inside the one the tray
                    # took in, in its middle and no larger than the largest icon.
                    icon = harness.wait_until(lambda: self.icon_inside(program, docked), 10, "the icon's window")
                    _, _, width, height = self.desktop.geometry(docked)
                    ix, iy, iw, ih = self.desktop.geometry(icon)
                    dx, dy, _, _ = self.desktop.geometry(docked)
                    self.assertEqual((iw, ih), (min(size, LARGEST_ICON),) * 2)
                    self.assertEqual((ix - dx, iy - dy), ((width - iw) // 2, (height - ih) // 2))
                    harness.wait_until(lambda: face_shown(self.desktop, icon) == "normal", 10, "the smiling face")
                finally:
                    program.stop()
                    tray.kill()
                    tray.wait()

    def icon_inside(self, program, docked):
        """The program's window that draws the icon: the docked one itself, or one inside it."""
        tree = self.desktop.run_tool("xwininfo", "-tree", "-id", str(docked), check=False)
        inside = {int(w, 16) for w in re.findall(r"(0x[0-9a-f]+) ", tree.split("child", 1)[-1])}
        ours = [w for w in program.windows() if w in inside]
        return ours[0] if ours else (docked if docked in program.windows() else None)

    def test_a_watcher_without_a_host_and_a_tray_that_starts_later(self):
        # No tray yet: the window manager that has one is not running.
        self.desktop.wm.terminate()
        self.desktop.wm.wait(10)
        harness.wait_until(lambda: "SystemTray" not in self.desktop.run_tool("xwininfo", "-root", "-tree"),
                           10, "icewm gone")
        host = StatusNotifierHost(self, self.desktop, no_host=True)
        self.start_clock(host)
        self.desktop.wm = harness.Process(["icewm"], env=self.desktop.env, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
        icon = harness.wait_until(lambda: tray_icon(self.desktop, self.program), 20, "the icon in the new tray")
        harness.wait_until(lambda: face_shown(self.desktop, icon) == "normal", 10, "the smiling face")
        self.right_click_opens_the_menu(icon)
        self.assertEqual(host.ask("items"), [])


if __name__ == "__main__":
    harness.main()
