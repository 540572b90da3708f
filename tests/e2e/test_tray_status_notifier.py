"""The icon on a notification area of the StatusNotifierItem kind, which reports no right
click and shows the icon's menu itself, read over the session bus as such a host reads
it: the program's menu with every switch's tick box and the marks as they stand from the
first read on, every change announced, clicks a person could not make refused, a choice
running its command, and a flood of clicks that the clock lives through. The icon's
pictures come at each size that panels show icons at, each drawn for its size: only black,
white and transparent pixels, the face's drawing at a whole number of pixels a pixel; a
host that looks the icon up by its name finds the same pictures, one for each size, in a
theme of the icon's own that goes with it, or at the next start when its run was killed. The icon's own clicks as such a host reports them: one click brings a hidden clock back, and a
menu asked for at a point opens there. The icon follows the host: to one that starts after
the clock or starts again, and back to the XEmbed tray when the host is gone for good. A
menu asked for at any point at all opens there, at every scale, kept on the screen; asked
for over and over while it is open, it opens once."""
import os
import signal
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from test_guard import answer_second_start  # noqa: E402
from test_tray import HIDDEN_FACE, NORMAL_FACE, SEPARATE_CLICKS, face_shown, tray_icon  # noqa: E402

BLACK = (0, 0, 0)
NORMAL_TIP = "TokibakoDesk"
HIDDEN_TIP = "TokibakoDesk(非表示／ﾀﾞﾌﾞﾙｸﾘｯｸで復帰)"
# The items whose check mark the program reads, each with a tick box in the host's menu.
SWITCHES = {"12時間表記", "24時間表記", "表示しない", "ｱﾅﾛｸﾞ時計", "日付", ".beat", "稼動時間",
            "常に手前に表示", "謎の背景", "表示する", "情報ｳｲﾝﾄﾞｳ"}


class SessionBus:
    """A session bus of the test's own."""

    def __init__(self, test, desktop):
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                       env=desktop.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        test.addCleanup(lambda: (self.daemon.kill(), self.daemon.wait(), self.daemon.stdout.close()))
        self.env = {"DBUS_SESSION_BUS_ADDRESS": self.daemon.stdout.readline().decode().strip()}


class StatusNotifierHost:
    """The suite's stand-in host on a session bus of its own, or on the one given; with
    no_host, a watcher that says no host is registered."""

    def __init__(self, test, desktop, bus=None, replace=False, no_host=False):
        self.test, self.desktop = test, desktop
        self.bus = bus or SessionBus(test, desktop)
        self.env = self.bus.env
        self.host = None
        self.start(replace, no_host)

    def start(self, replace=False, no_host=False):
        """Starts the host (again): it owns the watcher's name once it says it is ready,
        taken over from the host that held it when it replaces that one."""
        args = (["--replace"] if replace else []) + (["--no-host"] if no_host else [])
        self.host = host = subprocess.Popen([os.path.join(harness.BIN_DIR, "e2e-sni-host")] + args,
                                            env=dict(self.desktop.env, **self.env), stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.test.addCleanup(lambda: (host.kill(), host.wait(), host.stdin.close(), host.stdout.close()))
        self.test.assertEqual(host.stdout.readline().decode().strip(), "ready")

    def stop(self):
        """The host ends, as a panel that crashed: its name leaves the bus with it."""
        self.host.kill()
        self.host.wait()

    def ask(self, command):
        self.host.stdin.write((command + "\n").encode())
        self.host.stdin.flush()
        lines = []
        while True:
            line = self.host.stdout.readline().decode("utf-8").rstrip("\n")
            if line == ".":
                return lines
            lines.append(line)

    def menu(self):
        """The entries, read whole as they stand, as
        (path of labels, id, toggle type, toggle state, enabled, visible)."""
        entries, path = [], []
        for line in self.ask("layout"):
            depth, ident, label, toggle_type, toggle_state, enabled, visible = line.split("\t")
            path = path[:int(depth)] + [label]
            entries.append((tuple(path), int(ident), toggle_type, int(toggle_state), enabled == "1",
                            visible == "1"))
        return entries

    def opening(self, ident):
        """What the menu answers when the host is about to open an entry's submenu."""
        return self.ask("open %d" % ident) == ["true"]

    def look(self):
        """The first item's tooltip title and its smallest picture as rows of letters
        (W white, K black, . transparent)."""
        lines = self.ask("look")
        tooltip = [line.split("\t") for line in lines if line.startswith("tooltip\t")]
        picture = lines[[i for i, line in enumerate(lines) if line.startswith("picture ")][0] + 1:]
        return tooltip[0][1], picture


def face_of(picture):
    """Which face a picture of the icon shows: "normal", "hidden" or None."""
    inner = [row[2:14] for row in picture[2:14]]
    for face, rows in (("normal", NORMAL_FACE), ("hidden", HIDDEN_FACE)):
        if inner == rows:
            return face
    return None


def icon_pictures(lines):
    """The host's reading of the icon's pictures: (width, height, rows) each."""
    pictures = []
    for line in lines:
        if "x" in line and line.replace("x", "").isdigit():
            width, height = (int(v) for v in line.split("x"))
            pictures.append((width, height, []))
        elif pictures:
            pictures[-1][2].append(line)
    return pictures


def holds_drawing(rows, face, times):
    """Whether the rows hold the face's drawing (its ring, eyes and mouth, the 12 x 12
    face's rows and columns 2 to 9) with each of its pixels a block of times x times."""
    drawing = ["".join(c * times for c in row[2:10]) for row in face[2:10] for _ in range(times)]
    size = len(drawing)
    return any(all(rows[y + j][x:x + size] == drawing[j] for j in range(size))
               for y in range(len(rows) - size + 1) for x in range(len(rows[0]) - size + 1))


def theme_pictures(lines):
    """The host's reading of the icon's theme: its folder, the icon's name, and per folder
    the theme names, (size, type, pictures), pictures as icon_pictures gives them."""
    folder = [line[len("theme "):] for line in lines if line.startswith("theme ")][0]
    name = [line[len("name "):] for line in lines if line.startswith("name ")][0]
    sizes, pictures = [], []
    for line in lines:
        if line.startswith("size "):
            size, kind = line.split()[1:]
            sizes.append((int(size), kind, []))
        elif sizes and not line.startswith(("theme ", "name ")):
            sizes[-1][2].append(line)
    for size, kind, picture in sizes:
        pictures.append((size, kind, icon_pictures(picture)))
    return folder, name, pictures


def entry(entries, *labels):
    found = [e for e in entries if e[0] == labels]
    return found[0] if found else None


def mark(entries, *labels):
    """1 or 0 for an entry with a tick box, None for one without."""
    e = entry(entries, *labels)
    return e[3] if e is not None and e[2] == "checkmark" else None


# Points a host names for the menu, in the screen's own pixels, and where the menu opens:
# at that point (its top-left corner), or against the edge of the screen's work area (END)
# nearest to a point off the screen. The desktop is 1024 x 768.
END = "end"
MENU_POINTS = [
    ((600, 400), (600, 400)),
    ((200, 100), (200, 100)),
    ((40000, 40000), (END, END)),
    ((2147483647, 2147483647), (END, END)),
    ((-2147483648, -2147483648), (0, 0)),
    ((-2147483648, 300), (0, 300)),
]

# Clicks on the icon of a shown or hidden clock, sent at once as a host reports them: one
# click (GNOME's host reports a double-click so), or two (a double-click on a host that
# reports every click); and whether the clock is shown afterwards.
CLICK_CASES = [
    ("hidden", 1, True),
    ("hidden", 2, True),
    ("shown", 1, True),
    ("shown", 2, False),
]


class StatusNotifierTest(harness.DesktopTest):
    def setUp(self):
        super().setUp()
        self.last_click = 0.0

    def start(self, settings=None):
        self.host = StatusNotifierHost(self, self.desktop)
        self.start_program(settings)
        harness.wait_until(lambda: self.host.ask("items"), 10, "the icon registered with the host")
        return harness.wait_until(self.host.menu, 10, "the icon's menu")

    def start_program(self, settings=None, env=None):
        folder = self.desktop.program_folder()
        if settings is not None:
            with open(os.path.join(folder, "tokib.dat"), "wb") as f:
                f.write(settings)
        self.program = self.desktop.start("tokibako", folder, extra_env=env or self.host.env)
        self.clock = self.program.wait_window(124, 86)

    def apart(self):
        """Waits until a click now is one of its own, never the second half of a double-click."""
        harness.wait_until(lambda: time.monotonic() - self.last_click > SEPARATE_CLICKS, 5,
                           "the double-click time to pass")

    def activate(self, times=1):
        self.apart()
        self.host.ask("activate %d" % times)
        self.last_click = time.monotonic()

    def hide_with_the_face(self):
        self.apart()
        x, y, w, h = self.desktop.geometry(self.clock)
        self.desktop.double_click(x + w // 2, y + h // 2)
        self.last_click = time.monotonic()
        harness.wait_until(lambda: not self.desktop.is_viewable(self.clock), 10, "the clock hidden")

    def shown(self):
        return self.desktop.is_viewable(self.clock)

    def looks(self):
        """The icon's tooltip and face as the host reads them."""
        tip, picture = self.host.look()
        return tip, face_of(picture)

    def context_menu_at(self, x, y):
        """Asks the icon for its menu at a point, as a host that shows none does: the menu's
        window once it is up. Whatever the host sent before has been handled by then."""
        before = set(self.program.windows())
        self.host.ask("contextmenu %d %d" % (x, y))

        # A window the window manager manages is no menu: the clock itself, shown by a
        # click sent just before, may come to the screen only now.
        def menu():
            return (set(self.program.windows()) - before - set(self.desktop.client_list()) or {None}).pop()
        return harness.wait_until(menu, 10, "the menu asked for at %d,%d" % (x, y))

    def close_menu(self, menu):
        self.desktop.key("Escape")
        harness.wait_until(lambda: not self.desktop.is_viewable(menu), 10, "the menu closed")

    def test_a_click_on_the_icon_brings_a_hidden_clock_back(self):
        self.start()
        # Another window, higher in the stack than the clock until the clock is brought
        # forward; apart from it, so that the clicks on the face reach the face.
        cover = harness.start_client(self, self.desktop, ["xclock", "-geometry", "200x200+600+300"], "xclock")

        def above_cover():
            order = self.desktop.stacking()
            return order.index(self.clock) > order.index(cover)

        for before, clicks, shown in CLICK_CASES:
            with self.subTest(clock=before, clicks=clicks):
                if before == "hidden":
                    self.hide_with_the_face()
                else:
                    if not self.shown():
                        self.activate()
                        harness.wait_until(self.shown, 10, "the clock shown")
                    self.desktop.xdotool("windowraise", cover)
                    harness.wait_until(lambda: not above_cover(), 10, "xclock over the clock")
                self.activate(clicks)
                menu = self.context_menu_at(600, 400)
                self.assertEqual(self.shown(), shown)
                if (before, clicks) == ("shown", 1):
                    self.assertTrue(above_cover(), "a click brings the shown clock forward")
                self.close_menu(menu)
                self.assertEqual(self.looks(), (NORMAL_TIP, "normal") if shown else (HIDDEN_TIP, "hidden"))

    def test_a_menu_asked_for_at_a_point_opens_there(self):
        self.start()
        for x, y in ((600, 400), (200, 520)):
            with self.subTest(x=x, y=y):
                # The pointer stands far from the point, as it does when the panel is on
                # another edge of the screen or the menu was asked for with the keyboard.
                self.desktop.move_mouse(1000, 20)
                menu = self.context_menu_at(x, y)
                self.assertEqual(self.desktop.geometry(menu)[:2], (x, y))
                self.close_menu(menu)

    def test_a_menu_asked_for_anywhere_opens_there_on_the_screen_at_every_scale(self):
        for scale in (1, 2):
            self.host = StatusNotifierHost(self, self.desktop)
            self.program = self.desktop.start("tokibako", extra_env=dict(self.host.env, QT_SCALE_FACTOR=str(scale)))
            try:
                harness.wait_until(lambda: self.host.ask("items"), 20, "the icon registered with the host")
                left, top, width, height = harness.work_area(self.desktop)
                for point, place in MENU_POINTS:
                    with self.subTest(scale=scale, point=point):
                        self.desktop.move_mouse(1000, 20)
                        menu = self.context_menu_at(*point)
                        x, y, w, h = self.desktop.geometry(menu)
                        self.close_menu(menu)
                        # The menu is wholly on the screen (where the taskbar leaves it room),
                        # at the point or against the edges nearest to it.
                        self.assertTrue(left <= x and x + w <= left + width and top <= y and
                                        y + h <= top + height, (x, y, w, h))
                        ends = (left + width - w, top + height - h)
                        self.assertEqual((x, y), tuple(ends[i] if place[i] == END else place[i] for i in (0, 1)))
            finally:
                self.program.stop()

    def test_requests_for_the_menu_that_pile_up_open_it_once(self):
        self.start()
        for count in (20, 1000):
            with self.subTest(requests=count):
                before = set(self.program.windows())
                # All of them taken by the icon before the menu has closed.
                self.assertEqual(self.host.ask("contextmenu 600 400 %d" % count), [])
                menu = harness.wait_until(
                    lambda: (set(self.program.windows()) - before - set(self.desktop.client_list()) or {None}).pop(),
                    10, "the menu")
                self.close_menu(menu)
                # No other menu comes up behind it: one asked for now opens, where it is asked
                # for, and once it is closed no menu is left.
                menu = self.context_menu_at(200, 300)
                self.assertEqual(self.desktop.geometry(menu)[:2], (200, 300))
                self.close_menu(menu)
                self.assertEqual(set(self.program.windows()) - set(self.desktop.client_list()), set())

    def test_a_host_that_comes_late_or_again_gets_the_icon_as_it_stands(self):
        for when in ("after the clock", "again"):
            with self.subTest(host=when):
                try:
                    self.run_host_case(when)
                finally:
                    self.program.stop()

    def run_host_case(self, when):
        if when == "after the clock":
            bus = SessionBus(self, self.desktop)
            self.start_program(env=bus.env)
        else:
            self.start()
            bus = self.host.bus
        self.hide_with_the_face()
        if when == "again":
            self.host.stop()
        # Meanwhile the icon is in the XEmbed tray, with the look the clock gave it.
        icon = harness.wait_until(lambda: tray_icon(self.desktop, self.program), 20, "the icon in the tray")
        harness.wait_until(lambda: face_shown(self.desktop, icon) == "hidden", 10, "the straight mouth")
        if when == "again":
            self.host.start()
        else:
            self.host = StatusNotifierHost(self, self.desktop, bus)
        harness.wait_until(lambda: self.host.ask("items"), 20, "the icon registered with the host")
        harness.wait_until(lambda: tray_icon(self.desktop, self.program) is None, 10,
                           "the icon gone from the XEmbed tray")
        self.assertEqual(harness.wait_until(self.looks, 10, "the icon's look"), (HIDDEN_TIP, "hidden"))
        entries = harness.wait_until(self.host.menu, 10, "the icon's menu")
        self.assertEqual(mark(entries, "表示", "日付"), 1)
        self.activate()
        harness.wait_until(self.shown, 10, "the clock brought back by the host's click")
        harness.wait_until(lambda: self.looks() == (NORMAL_TIP, "normal"), 10, "the smiling face on the host")

    def test_a_host_gone_for_good_leaves_the_icon_in_the_xembed_tray(self):
        self.start()
        self.hide_with_the_face()
        self.host.stop()
        icon = harness.wait_until(lambda: tray_icon(self.desktop, self.program), 20, "the icon in the tray")
        harness.wait_until(lambda: face_shown(self.desktop, icon) == "hidden", 10, "the straight mouth")
        # A second start still brings the clock back.
        answer_second_start(self, extra_env=self.host.env)
        harness.wait_until(self.shown, 10, "the clock shown again")
        harness.wait_until(lambda: face_shown(self.desktop, icon) == "normal", 10, "the smiling face")
        # The tray's clicks reach the clock.
        self.apart()
        x, y, w, h = self.desktop.geometry(icon)
        self.desktop.double_click(x + w // 2, y + h // 2)
        harness.wait_until(lambda: not self.shown(), 10, "the clock hidden from the tray")

    def wait_for_menu(self, check, what):
        return harness.wait_until(lambda: (lambda e: e if check(e) else None)(self.host.menu()), 10, what)

    def answer_shown(self):
        """Whether the creature's message box is on the screen."""
        return any(self.desktop.wm_name(w) == "謎の生物" for w in self.program.windows())

    def face_menu(self, *keys):
        """Chooses from the menu that a right click on the face opens, with the keyboard."""
        x, y, w, h = self.desktop.geometry(self.clock)
        before = set(self.program.windows())
        self.desktop.click(x + w // 2, y + h // 2, button=3)
        harness.wait_until(lambda: set(self.program.windows()) - before, 10, "the face's menu")
        self.desktop.key(*keys)

    def test_a_first_run_reads_the_programs_marks_before_opening_anything(self):
        entries = self.start()
        top = [e[0][0] for e in entries if len(e[0]) == 1]
        self.assertEqual(top, ["表示", "謎の装飾", "簡易 ﾗﾝﾁｬ", "-", "情報ｳｲﾝﾄﾞｳ", "-", "終了"])
        for e in entries:
            if e[0][-1] in SWITCHES:
                self.assertEqual(e[2], "checkmark", e[0])
                self.assertIn(e[3], (0, 1), e[0])
            else:
                self.assertEqual(e[2], "", e[0])
        # A first run: 24-hour time, the date, .beat, uptime and title on; the rest off.
        self.assertEqual(mark(entries, "表示", "時刻", "12時間表記"), 0)
        self.assertEqual(mark(entries, "表示", "時刻", "24時間表記"), 1)
        for labels in (("表示", "時刻", "ｱﾅﾛｸﾞ時計"), ("表示", "常に手前に表示"), ("情報ｳｲﾝﾄﾞｳ",),
                       ("謎の装飾", "謎の生物", "表示する")):
            self.assertEqual(mark(entries, *labels), 0, labels)
        self.assertEqual(mark(entries, "表示", "日付"), 1)
        self.assertFalse(entry(entries, "謎の装飾", "謎の生物", "なでる")[4])
        self.assertFalse(entry(entries, "謎の装飾", "謎の生物", "食事")[4])

    def test_a_change_from_the_faces_menu_is_announced_and_read(self):
        entries = self.start()
        display = entry(entries, "表示")[1]
        self.assertFalse(self.host.opening(display), "nothing changed since it was read")
        self.host.ask("signals")
        # 表示 ▸ 時刻 ▸ 12時間表記 in the face's own menu.
        self.face_menu("Down", "Right", "Right", "Return")
        harness.wait_until(lambda: self.host.opening(display), 10, "the layout changed")
        entries = self.host.menu()
        self.assertEqual(mark(entries, "表示", "時刻", "12時間表記"), 1)
        self.assertEqual(mark(entries, "表示", "時刻", "24時間表記"), 0)
        self.assertFalse(self.host.opening(display), "read again")
        heard = self.host.ask("signals")
        ids = {entry(entries, "表示", "時刻", name)[1]: state
               for name, state in (("12時間表記", 1), ("24時間表記", 0))}
        for ident, state in ids.items():
            self.assertTrue(any(line.startswith("ItemsPropertiesUpdated %d " % ident) and
                                "toggle-state=%d" % state in line.split() for line in heard), heard)
        self.assertTrue(any(line.startswith("LayoutUpdated ") for line in heard), heard)

    def test_a_choice_runs_its_command_and_a_disabled_item_refuses_it(self):
        entries = self.start()
        # なでる is disabled on a first run: its click changes nothing; the click on 日付
        # after it shows that it has been handled.
        self.host.ask("click %d" % entry(entries, "謎の装飾", "謎の生物", "なでる")[1])
        self.host.ask("click %d" % entry(entries, "表示", "日付")[1])
        entries = self.wait_for_menu(lambda e: mark(e, "表示", "日付") == 0, "日付 unmarked")
        self.host.ask("click %d" % entry(entries, "謎の装飾", "謎の生物", "表示する")[1])
        entries = self.wait_for_menu(lambda e: entry(e, "謎の装飾", "謎の生物", "なでる")[4], "なでる enabled")
        self.assertEqual(mark(entries, "謎の装飾", "謎の生物", "表示する"), 1)
        self.assertFalse(self.answer_shown())
        # Enabled now, it answers after its second.
        self.host.ask("click %d" % entry(entries, "謎の装飾", "謎の生物", "なでる")[1])
        harness.wait_until(self.answer_shown, 10, "the creature's answer")
        self.assertTrue(self.program.running())

    def test_a_flood_of_clicks_leaves_the_clock_running_and_saving(self):
        saved = harness.settings_bytes(creature=-1)
        entries = self.start(saved)
        self.host.ask("click %d" % entry(entries, "表示", "日付")[1])
        self.wait_for_menu(lambda e: mark(e, "表示", "日付") == 0, "日付 unmarked")
        self.host.ask("click %d 10000" % entry(entries, "謎の装飾", "謎の生物", "なでる")[1])
        # The first answer comes; behind it the face goes on telling the time.
        harness.wait_until(self.answer_shown, 30, "the creature's answer")
        x, y, _, _ = self.desktop.geometry(self.clock)
        first = self.desktop.capture().crop(x + 11, y + 13, 60, 10).rows
        harness.wait_until(lambda: self.desktop.capture().crop(x + 11, y + 13, 60, 10).rows != first, 10,
                           "the time line to change")
        self.assertTrue(self.program.running())
        self.program.popen.send_signal(signal.SIGTERM)
        self.assertEqual(self.program.wait_exit(30), 0)
        with open(os.path.join(self.program.folder, "tokib.dat"), "rb") as f:
            record = f.read()
        self.assertEqual(len(record), 29)
        show_date = struct.unpack_from("<h", record, 10)[0]
        self.assertEqual(show_date, 0)

    def test_the_icon_comes_drawn_for_each_size_that_panels_show(self):
        self.start()
        # How many pixels each pixel of the 16-pixel face's drawing takes at each size: the
        # 22- and 24-pixel faces are drawn at twice its size.
        times = {16: 1, 22: 2, 24: 2, 32: 2, 48: 3, 64: 4}
        for look, face in (("shown", NORMAL_FACE), ("hidden", HIDDEN_FACE)):
            if look == "hidden":
                x, y, w, h = self.desktop.geometry(self.clock)
                self.desktop.double_click(x + w // 2, y + h // 2)
                harness.wait_until(lambda: not self.desktop.is_viewable(self.clock), 10, "the clock hidden")
            pictures = harness.wait_until(
                lambda: (lambda p: p if p and holds_drawing(p[0][2], face, 1) else None)(
                    icon_pictures(self.host.ask("icon"))), 10, "the %s look's pictures" % look)
            self.assertEqual([(w, h) for w, h, _ in pictures], [(s, s) for s in times])
            for width, height, rows in pictures:
                with self.subTest(look=look, size=width):
                    self.assertEqual(len(rows), height)
                    self.assertEqual(set("".join(rows)) - set("KW."), set(), "pixels not drawn for the size")
                    self.assertTrue(holds_drawing(rows, face, times[width]), "\n".join(rows))

    def test_a_host_that_looks_the_icon_up_by_name_finds_each_size_as_drawn(self):
        self.start()
        names = {}
        for look, face in (("shown", NORMAL_FACE), ("hidden", HIDDEN_FACE)):
            if look == "hidden":
                self.hide_with_the_face()
            pictures = harness.wait_until(
                lambda: (lambda p: p if p and holds_drawing(p[0][2], face, 1) else None)(
                    icon_pictures(self.host.ask("icon"))), 10, "the %s look's pictures" % look)
            folder, name, sizes = theme_pictures(self.host.ask("theme"))
            names[look] = name
            # A theme of the item's own, in a folder of this user's alone in the runtime
            # folder, with a folder of pictures of a fixed size for each picture handed over.
            self.assertEqual(os.path.dirname(os.path.dirname(folder)), self.desktop.runtime)
            self.assertEqual(os.stat(os.path.dirname(folder)).st_mode & 0o777, 0o700)
            self.assertEqual([(size, kind) for size, kind, _ in sizes], [(w, "Fixed") for w, _, _ in pictures])
            for (size, _, found), picture in zip(sizes, pictures):
                with self.subTest(look=look, size=size):
                    self.assertEqual(found, [picture])
        self.assertNotEqual(names["shown"], names["hidden"])
        # The files go with the icon.
        self.program.popen.send_signal(signal.SIGTERM)
        self.assertEqual(self.program.wait_exit(10), 0)
        self.assertFalse(os.path.exists(os.path.dirname(folder)))

    def test_the_icon_folders_of_killed_runs_go_at_the_next_start(self):
        left = []
        for _ in range(3):
            self.start()
            left.append(os.path.dirname(theme_pictures(self.host.ask("theme"))[0]))
            self.program.popen.kill()
            self.program.wait_exit(10)
        # Each start removes what the runs before it left; the last one's is still there.
        self.assertTrue(os.path.isdir(left[-1]))
        self.start()
        harness.wait_until(lambda: not any(os.path.lexists(folder) for folder in left), 10,
                           "the killed runs' folders gone")
        # This run's own is there, and is the only one.
        folder = os.path.dirname(theme_pictures(self.host.ask("theme"))[0])
        self.assertEqual([name for name in os.listdir(self.desktop.runtime) if "-icons-" in name],
                         [os.path.basename(folder)])


if __name__ == "__main__":
    harness.main()
