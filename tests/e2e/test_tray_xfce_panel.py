"""The icon in a real StatusNotifierItem host: Xfce's panel (xfce4-panel with its
notification-area plugin, under xfwm4, on a session bus of its own). A person opens the
menu with a right click on the icon and reads the tick boxes: on a first run they are
the program's marks, and after a change made from the face's own menu they follow it.
At each icon size the panel is set to, the icon shows both its looks as drawn for that
size: the face's black and white on the panel, with no colour the panel blended."""
import glob
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from test_tray import BLACK, HIDDEN_FACE, NORMAL_FACE, WHITE  # noqa: E402
from test_tray_status_notifier import holds_drawing  # noqa: E402

# Xfce's settings daemon, which the panel reads its settings from (in the multiarch folder).
XFCONFD = (glob.glob("/usr/lib/*/xfce4/xfconf/xfconfd") + ["xfconfd"])[0]
# One panel along the top of the screen holding only the notification area, so that its
# first start asks nothing.
PANEL_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="%(panel)d"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray">
      <property name="icon-size" type="int" value="%(icon)d"/>
    </property>
  </property>
</channel>
"""
# The switches of each menu, top to bottom, as their tick boxes stand one under another.
TOP = ["情報ｳｲﾝﾄﾞｳ"]
DISPLAY = ["日付", ".beat", "稼動時間", "常に手前に表示"]
TIME = ["12時間表記", "24時間表記", "表示しない", "ｱﾅﾛｸﾞ時計"]
WINDOW_LINE = re.compile(r"^\s*(0x[0-9a-f]+) .*\(\"wrapper-2\.0\" \"Wrapper-2\.0\"\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)")


# The icon sizes the panel is set to, as panels commonly show icons, and how many screen
# pixels each pixel of the 16-pixel face's drawing takes at each: the 22- and 24-pixel
# icons are drawn at twice its size.
ICON_SIZES = {16: 1, 22: 2, 24: 2, 32: 2, 48: 3}


class XfcePanel:
    """xfce4-panel with its settings daemon on a session bus of their own, showing icons at
    icon_size pixels."""

    def __init__(self, test, desktop, icon_size=16):
        self.desktop = desktop
        channels = os.path.join(desktop.env["XDG_CONFIG_HOME"], "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(channels, exist_ok=True)
        with open(os.path.join(channels, "xfce4-panel.xml"), "w") as f:
            f.write(PANEL_CONFIG % {"icon": icon_size, "panel": max(28, icon_size + 8)})
        bus = self.spawn(test, ["dbus-daemon", "--session", "--nofork", "--print-address=1"], desktop.env,
                         stdout=subprocess.PIPE)
        self.env = dict(desktop.env, DBUS_SESSION_BUS_ADDRESS=bus.stdout.readline().decode().strip())
        self.spawn(test, [XFCONFD], self.env)
        self.spawn(test, ["xfce4-panel"], self.env)
        harness.wait_until(self.watcher_up, 30, "the panel's StatusNotifierWatcher")

    @staticmethod
    def spawn(test, args, env, stdout=subprocess.DEVNULL):
        process = subprocess.Popen(args, env=env, stdout=stdout, stderr=subprocess.DEVNULL)

        def end():
            process.kill()
            process.wait()
            if process.stdout:
                process.stdout.close()
        test.addCleanup(end)
        return process

    def watcher_up(self):
        out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                              "org.freedesktop.DBus.NameHasOwner", "string:org.kde.StatusNotifierWatcher"],
                             env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()
        return "boolean true" in out

    def windows(self, tree_of=None):
        """(id, width, height, x, y) of the plugin's windows: the notification area inside
        the panel, or the menus it opens on the screen."""
        args = ["xwininfo", "-tree", "-id", str(tree_of)] if tree_of else ["xwininfo", "-root", "-children"]
        found = []
        for line in self.desktop.run_tool(*args, check=False).splitlines():
            m = WINDOW_LINE.match(line)
            if m:
                found.append((int(m.group(1), 16),) + tuple(int(v) for v in m.groups()[1:]))
        return found

    def area(self):
        """The notification area's place on the screen and its picture, or None."""
        panels = [line for line in self.desktop.run_tool("xwininfo", "-root", "-tree").splitlines()
                  if '("xfce4-panel" "Xfce4-panel")' in line and "%dx" % self.desktop.width in line]
        if not panels:
            return None
        area = [w for w in self.windows(int(panels[0].split()[0], 16)) if w[1] >= 16]
        if not area:
            return None
        _, width, height, x, y = area[0]
        return x, y, self.desktop.capture().crop(x, y, width, height)

    def icon_letters(self):
        """The notification area as rows of letters, a letter a pixel: K black, W white,
        "." the panel's own colour (that of its top-left corner), "?" any other; and the
        area's place on the screen. None while there is no area."""
        found = self.area()
        if not found:
            return None
        x, y, image = found
        back = image.pixel(0, 0)
        letters = {BLACK: "K", WHITE: "W", back: "."}
        rows = ["".join(letters.get(image.pixel(i, j), "?") for i in range(image.width)) for j in range(image.height)]
        return rows, (x, y)

    def icon(self):
        """The middle of our icon where the panel shows it, found by its face, or None. The
        notification area is laid out again as the icon arrives: a click where the icon is
        not yet would open the area's own menu."""
        found = self.area()
        if not found:
            return None
        x, y, image = found
        rows = [[(WHITE if c == "W" else BLACK) for c in row] for row in NORMAL_FACE]
        for dy in range(image.height - 11):
            for dx in range(image.width - 11):
                if all(image.pixel(dx + i, dy + j) == rows[j][i] for j in range(12) for i in range(12)):
                    return (x + dx + 6, y + dy + 6)
        return None

    def open_menus(self):
        """The menus on the screen, left to right."""
        shown = [w for w in self.windows() if w[1] > 10 and self.desktop.is_viewable(w[0])]
        return sorted(shown, key=lambda w: w[3])


def tick_boxes(image):
    """Each tick box in the left margin of a menu, top to bottom: 1 ticked, 0 not. A box is
    a square outline that stands out from its row (white on the highlighted row, grey on
    the others); a ticked one has its mark inside."""
    def differs(a, b):
        return sum(abs(p - q) for p, q in zip(a, b)) > 150

    rows = []
    for y in range(image.height):
        back = image.pixel(2, y)
        xs = [x for x in range(3, 28) if differs(image.pixel(x, y), back)]
        rows.append((min(xs), max(xs)) if xs else None)
    boxes, y = [], 0
    while y < image.height:
        if rows[y] is None:
            y += 1
            continue
        top = y
        while y < image.height and rows[y] is not None:
            y += 1
        if y - top >= 10:  # a separator is a line, a box is a square
            left = min(r[0] for r in rows[top:y])
            right = max(r[1] for r in rows[top:y])
            inside = image.pixel(left + 3, top + 3)
            marked = any(differs(image.pixel(x, yy), inside)
                         for yy in range(top + 3, y - 3) for x in range(left + 3, right - 2))
            boxes.append(1 if marked else 0)
    return boxes


class XfcePanelTest(harness.DesktopTest):
    def setUp(self):
        self.desktop = harness.Desktop(wm=("xfwm4", "--replace", "--compositor=off"))
        self.addCleanup(self.desktop.close)
        self.panel = XfcePanel(self, self.desktop)
        self.last_click = 0.0

    def read_panel_menu(self):
        """Opens the icon's menu, then 表示 and 時刻 with the keyboard, reads the tick boxes
        of the three menus and closes them again."""
        x, y = harness.wait_until(self.panel.icon, 20, "our icon in the panel")
        self.desktop.click(x, y, button=3)
        harness.wait_until(lambda: len(self.panel.open_menus()) >= 1, 10, "the panel's menu")
        # A menu that has just appeared may not have the keyboard yet, and a key pressed then
        # is lost: each key goes again until its submenu shows. Home goes to the first item
        # (表示) however often it is pressed, and Right into a submenu that is already open
        # changes nothing of what is open.
        for count, key in ((2, "Home"), (3, "Right")):
            def shown():
                return len(self.panel.open_menus()) >= count
            for _ in range(5):
                self.desktop.key(key)
                try:
                    harness.wait_until(shown, 4, "menu %d" % count)
                    break
                except AssertionError:
                    continue
            harness.wait_until(shown, 10, "menu %d" % count)
        menus = harness.wait_until(lambda: (lambda m: m if len(m) == 3 else None)(self.panel.open_menus()), 10,
                                   "the submenu of 時刻")
        read = [tick_boxes(self.desktop.capture(w[0])) for w in menus]
        self.desktop.key("Escape", "Escape", "Escape")
        harness.wait_until(lambda: not self.panel.open_menus(), 10, "the menus closed")
        return dict(zip(TOP + DISPLAY + TIME, read[0] + read[1] + read[2])) if \
            [len(r) for r in read] == [len(TOP), len(DISPLAY), len(TIME)] else read

    def face_menu_open(self, program):
        return any("Override Redirect State: yes" in self.desktop.run_tool("xwininfo", "-id", str(w), check=False)
                   for w in program.windows())

    def face_menu(self, program, clock, *keys):
        """Chooses from the menu that a right click on the face opens, with the keyboard."""
        x, y, w, h = self.desktop.geometry(clock)
        # Two clicks closer than the toolkit's double-click time would be a double-click.
        harness.wait_until(lambda: time.monotonic() - self.last_click > 0.5, 5, "the double-click time to pass")
        self.desktop.click(x + w // 2, y + h // 2, button=3)
        self.last_click = time.monotonic()
        harness.wait_until(lambda: self.face_menu_open(program), 10, "the face's menu")
        self.desktop.key(*keys)
        harness.wait_until(lambda: not self.face_menu_open(program), 10, "the face's menu closed")

    def test_the_panels_menu_shows_the_programs_marks(self):
        folder = self.desktop.program_folder()
        program = self.desktop.start("tokibako", folder, extra_env={
            "DBUS_SESSION_BUS_ADDRESS": self.panel.env["DBUS_SESSION_BUS_ADDRESS"]})
        clock = program.wait_window(124, 86)

        # A first run: 24-hour time, the date, .beat and uptime; no hands, not on top, no
        # info window.
        first = {"情報ｳｲﾝﾄﾞｳ": 0, "日付": 1, ".beat": 1, "稼動時間": 1, "常に手前に表示": 0,
                 "12時間表記": 0, "24時間表記": 1, "表示しない": 0, "ｱﾅﾛｸﾞ時計": 0}
        self.assertEqual(self.read_panel_menu(), first)

        # 表示 ▸ 時刻 ▸ 12時間表記, then 情報ｳｲﾝﾄﾞｳ, in the face's own menu.
        self.face_menu(program, clock, "Down", "Right", "Right", "Return")
        self.face_menu(program, clock, "Up", "Up", "Return")
        changed = dict(first, **{"情報ｳｲﾝﾄﾞｳ": 1, "12時間表記": 1, "24時間表記": 0})
        self.assertEqual(self.read_panel_menu(), changed)
        self.assertTrue(program.running())


class XfcePanelIconTest(harness.DesktopTest):
    def setUp(self):
        pass  # each size has a desktop of its own

    def test_the_icon_shows_as_drawn_at_each_icon_size(self):
        for size, times in ICON_SIZES.items():
            with self.subTest(icon_size=size):
                desktop = harness.Desktop(wm=("xfwm4", "--replace", "--compositor=off"))
                self.addCleanup(desktop.close)
                panel = XfcePanel(self, desktop, size)
                program = desktop.start("tokibako", desktop.program_folder(), extra_env={
                    "DBUS_SESSION_BUS_ADDRESS": panel.env["DBUS_SESSION_BUS_ADDRESS"]})
                clock = program.wait_window(124, 86)
                for look, face in (("shown", NORMAL_FACE), ("hidden", HIDDEN_FACE)):
                    if look == "hidden":
                        x, y, w, h = desktop.geometry(clock)
                        desktop.double_click(x + w // 2, y + h // 2)
                        harness.wait_until(lambda: not desktop.is_viewable(clock), 10, "the clock hidden")

                    def drawn():
                        found = panel.icon_letters()
                        return found if found and holds_drawing(found[0], face, times) else None
                    try:
                        found = harness.wait_until(drawn, 20, "the %s look drawn for %d pixels" % (look, size))
                    except AssertionError:
                        found = None
                    rows, (ax, ay) = found or panel.icon_letters()
                    if size == 22:
                        name = "xfce-panel-icon-22-%safter-8x" % ("hidden-" if look == "hidden" else "")
                        desktop.screenshot("screens/" + name, ax, ay, 32, 32, scale=8)
                    self.assertTrue(found, "the %s look at %d pixels:\n%s" % (look, size, "\n".join(rows)))
                    self.assertNotIn("?", "".join(rows), "colours the panel blended:\n" + "\n".join(rows))
                # The pictures' files are this user's alone while the icon is up, and go with it.
                folders = [f for f in os.listdir(desktop.runtime) if f.startswith("tokibako-icons-")]
                self.assertEqual(len(folders), 1, folders)
                self.assertEqual(os.stat(os.path.join(desktop.runtime, folders[0])).st_mode & 0o777, 0o700)
                program.popen.send_signal(signal.SIGTERM)
                self.assertEqual(program.wait_exit(10), 0)
                self.assertEqual([f for f in os.listdir(desktop.runtime) if f.startswith("tokibako-icons-")], [])


if __name__ == "__main__":
    harness.main()
