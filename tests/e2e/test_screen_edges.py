"""The clock window and its info window where they meet the edges of the screen and
the window manager's rules: dragged against the foot of the screen, under a window
manager that keeps windows inside the work area (icewm) and one that lets them leave
it (openbox), the info window never covers the clock window and hangs above it while
there is no room under it; where nothing names a work area, the strips that docks reserve
count to the pixel, a dock's that comes after the clock too; however the program ends,
the position it saves is where the window stands; at the start a clock saved out of
reach comes wholly into the work area, and the info window hangs from where the window
manager has put the clock window; and one click on the tray icon
brings both in front of the window that has the focus, under a window manager that
keeps programs from pushing themselves forward (metacity)."""
import ctypes
import ctypes.util
import os
import re
import signal
import struct
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import test_menu  # noqa: E402
from test_tray import click_on, tray_icon  # noqa: E402

FRAME = 3
CLOCK_SIZE = (124, 86)
INFO_SIZE = (124, 97)
CLOSE_BUTTON = (110, 0)  # client-area pixels of the close button
GRAB = (FRAME + 40, FRAME + 30)  # a point of the face, from the clock window's corner


def set_client_list(desktop, windows):
    """_NET_CLIENT_LIST on the root, of type WINDOW as a window manager sets it (xprop would
    set plain numbers, which nobody takes for windows)."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                    ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(desktop.display.encode())
    if not display:
        raise AssertionError("cannot open display %s" % desktop.display)
    xa_window, prop_mode_replace = 33, 0
    data = (ctypes.c_long * len(windows))(*windows)  # 32-bit items travel as longs in Xlib
    x11.XChangeProperty(display, x11.XDefaultRootWindow(display), x11.XInternAtom(display, b"_NET_CLIENT_LIST", 0),
                        xa_window, 32, prop_mode_replace, data, len(windows))
    x11.XCloseDisplay(display)  # and with it the change goes out


def intersect(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


class ScreenEdgesTest(harness.DesktopTest):
    # The menu's own walk, from the menu tests.
    popup_menus = test_menu.MenuTest.popup_menus
    open_menu = test_menu.MenuTest.open_menu
    choose = test_menu.MenuTest.choose

    def setUp(self):
        pass  # each case starts the desktop it needs

    def start(self, left=200, top=150, folder=None):
        """The clock with the info window shown, from a saved record at left, top (pixels)."""
        folder = folder or self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=left * 15, top=top * 15, info=-1))
        self.program, self.clock = self.desktop.start_clock(folder)
        self.info = self.desktop.info_window(self.program, self.clock)
        harness.wait_until(lambda: self.desktop.is_viewable(self.info), 10, "the info window shown")

    def hanging(self):
        """Where the info window hangs from the clock window: "under", "above", or None
        while it stands anywhere else; with both windows' rectangles."""
        clock, info = self.desktop.geometry(self.clock), self.desktop.geometry(self.info)
        if info[0] != clock[0]:
            return None
        if info[1] == clock[1] + clock[3]:
            return "under", clock, info
        if info[1] + info[3] == clock[1]:
            return "above", clock, info
        return None

    def assert_hangs_by_the_rule(self, what):
        """Waits until the info window hangs from the clock window, then checks the side:
        above exactly while the work area has no room for it under the clock window."""
        side, clock, info = harness.wait_until(self.hanging, 10, "the info window hanging from the clock " + what)
        self.assertFalse(intersect(clock, info), what)
        _, area_top, _, area_height = harness.work_area(self.desktop)
        room_under = clock[1] + clock[3] + info[3] <= area_top + area_height
        self.assertEqual(side, "under" if room_under else "above", "%s: clock at %s" % (what, clock[:2]))
        return side

    def check_drag_against_the_foot_and_back(self, wm):
        self.desktop = harness.start_desktop(self, wm)
        self.start()
        x, y, _, _ = self.desktop.geometry(self.clock)
        gx, gy = x + GRAB[0], y + GRAB[1]
        self.desktop.press(gx, gy)
        sides = []
        # Down in steps to the last row of the screen, and twice more against it; then up.
        path = list(range(gy + 100, self.desktop.height, 100)) + [self.desktop.height - 1] * 2 + \
            list(range(self.desktop.height - 100, 300, -100))
        for py in path:
            self.desktop.move_mouse(gx, py)
            sides.append(self.assert_hangs_by_the_rule("with the pointer at row %d" % py))
        self.desktop.release()
        self.assertEqual(self.assert_hangs_by_the_rule("after the release"), "under")
        # It went above at the foot and came back under: the drag met the edge.
        self.assertIn("above", sides)
        self.assertEqual(sides[-1], "under")

    def test_dragged_against_the_foot_under_icewm_the_info_window_hangs_above(self):
        self.check_drag_against_the_foot_and_back("icewm")

    def test_dragged_against_the_foot_under_openbox_the_info_window_hangs_above(self):
        self.check_drag_against_the_foot_and_back("openbox")

    def watch_moves(self, window):
        """Starts recording where the window manager puts the window (its synthetic
        ConfigureNotify events, seen by xev); returns the list it fills with (x, y)."""
        xev = subprocess.Popen(["xev", "-id", str(window), "-event", "structure", "-event", "property"],
                               env=self.desktop.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(lambda: (xev.kill(), xev.wait(), xev.stdout.close()))
        lines, moves = [], []

        def read():
            for line in xev.stdout:
                lines.append(line)
                found = re.search(r"\((-?\d+),(-?\d+)\)", line)
                if found and len(lines) > 1 and "synthetic YES" in lines[-2]:
                    moves.append((int(found.group(1)), int(found.group(2))))
        threading.Thread(target=read, daemon=True).start()
        # Watching once a property change of our own comes through.
        harness.wait_until(lambda: self.desktop.run_tool("xprop", "-id", str(window), "-f", "_E2E_MARK", "8s",
                                                          "-set", "_E2E_MARK", "1") is not None and
                           any("PropertyNotify" in line for line in lines), 10, "xev watching")
        return moves

    def test_pushed_on_against_the_foot_the_info_window_never_covers_the_clock(self):
        # icewm holds the clock at the foot of the work area while the pointer pushes on:
        # every push asks for a place the clock never reaches.
        self.desktop = harness.start_desktop(self, "icewm")
        self.start()
        x, y, _, _ = self.desktop.geometry(self.clock)
        gx = x + GRAB[0]
        self.desktop.press(gx, y + GRAB[1])
        self.desktop.move_mouse(gx, self.desktop.height - 1)
        _, clock, _ = harness.wait_until(self.hanging, 10, "the info window hanging from the clock at the foot")
        moves = self.watch_moves(self.info)
        for push in range(10):
            self.desktop.xdotool("mousemove", gx, self.desktop.height - 1 - push % 2 * 6)
        # Up again: once the clock has left the foot, and the info window with it, every
        # push has been seen to.
        self.desktop.move_mouse(gx, self.desktop.height - 300)
        harness.wait_until(lambda: self.desktop.geometry(self.clock)[1] < clock[1] and self.hanging() and moves, 10,
                           "the clock and the info window up from the foot")
        self.desktop.release()
        for at in list(moves):
            self.assertFalse(intersect(at + INFO_SIZE, clock), "the info window at %s over the clock at %s" %
                             (at, clock[:2]))

    def test_without_a_window_manager_a_docks_strip_ends_the_room_under_the_clock(self):
        # Nothing names a work area: the strip a dock reserves along the foot counts.
        self.desktop = harness.start_desktop(self, "icewm")
        self.desktop.wm.terminate()
        self.desktop.wm.wait(10)
        for name in ("_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA", "_NET_CLIENT_LIST"):
            self.desktop.run_tool("xprop", "-root", "-remove", name)
        strip = 40
        window = harness.start_client(self, self.desktop, ["xlogo", "-geometry", "%dx%d+0+%d" % (
            self.desktop.width, strip, self.desktop.height - strip)], "xlogo")
        self.desktop.run_tool("xprop", "-id", str(window), "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set",
                              "_NET_WM_STRUT_PARTIAL", "0,0,0,%d,0,0,0,0,0,0,0,%d" % (strip, self.desktop.width - 1))
        # Room for the info window under the clock on the screen, none above the strip.
        top = self.desktop.height - strip - CLOCK_SIZE[1] - INFO_SIZE[1] + 20
        folder = self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=200 * 15, top=top * 15, info=-1))
        self.program, self.clock = self.desktop.start_clock(folder)
        self.info = self.program.wait_window(*INFO_SIZE)
        side, clock, info = harness.wait_until(self.hanging, 10, "the info window hanging from the clock")
        self.assertEqual(side, "above")
        self.assertEqual(clock[1], top)

    def desktop_without_window_manager(self, height=768):
        """A desktop whose window manager has gone and left nothing that names a work area
        or lists the windows: the docks' strips are all there is to go by."""
        self.desktop = harness.Desktop(height=height)
        self.addCleanup(self.desktop.close)
        self.desktop.wm.terminate()
        self.desktop.wm.wait(10)
        for name in ("_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA", "_NET_CLIENT_LIST"):
            self.desktop.run_tool("xprop", "-root", "-remove", name)

    def start_unmanaged(self, top, folder=None):
        """The clock with the info window shown, from a saved record at 200, top (pixels),
        on a desktop without a window manager: the windows stand where they ask."""
        folder = folder or self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=200 * 15, top=top * 15, info=-1))
        self.program, self.clock = self.desktop.start_clock(folder)
        self.info = self.program.wait_window(*INFO_SIZE)

    def start_dock(self, depth):
        """A window along the foot of the screen; its strut is set by reserve()."""
        return harness.start_client(self, self.desktop, ["xlogo", "-geometry", "%dx%d+0+%d" % (
            self.desktop.width, depth, self.desktop.height - depth)], "xlogo")

    def reserve(self, window, top, bottom, partial=True):
        """Sets the window's strut: strips of the given depths along the top and the foot."""
        last = self.desktop.width - 1
        if partial:
            self.desktop.run_tool("xprop", "-id", str(window), "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set",
                                  "_NET_WM_STRUT_PARTIAL", "0,0,%d,%d,0,0,0,0,0,%d,0,%d" % (top, bottom, last, last))
        else:
            self.desktop.run_tool("xprop", "-id", str(window), "-f", "_NET_WM_STRUT", "32c", "-set",
                                  "_NET_WM_STRUT", "0,0,%d,%d" % (top, bottom))

    def test_a_dock_that_comes_after_the_clock_ends_the_room_under_it(self):
        # Listed: a window manager that lists the windows but names no work area, so that the
        # strips are read once and kept until the list changes; or nothing that lists them
        # at all. Either way the dock counts from the next move on.
        for listed in (True, False):
            with self.subTest("listed" if listed else "not listed"):
                self.desktop_without_window_manager()
                strip = 40
                top = self.desktop.height - strip - CLOCK_SIZE[1] - INFO_SIZE[1] + 20
                self.start_unmanaged(top)

                def listing(*windows):
                    if listed:
                        set_client_list(self.desktop, windows)
                        harness.wait_until(lambda: self.desktop.client_list() == list(windows), 10, "the list set")

                def moved_by(dx):
                    x, y, _, _ = self.desktop.geometry(self.clock)
                    self.desktop.drag(x + GRAB[0], y + GRAB[1], x + GRAB[0] + dx, y + GRAB[1], steps=2)
                    harness.wait_until(lambda: self.desktop.geometry(self.clock)[0] == x + dx, 10, "the clock moved")
                    return harness.wait_until(self.hanging, 10, "the info window hanging after the move")[0]

                listing(self.clock, self.info)
                self.assertEqual(moved_by(10), "under")
                dock = self.start_dock(strip)
                self.reserve(dock, 0, strip)
                listing(self.clock, self.info, dock)
                self.assertEqual(moved_by(10), "above", "the dock that came after the clock was not seen")
                self.desktop.close()

    def test_a_docks_strip_is_read_to_the_pixel(self):
        # 400 rows: the clock and the info window below it take 183 of them.
        height = 400
        cases = [
            # strut, top strip, bottom strip, top of the clock, where the info window hangs
            ("room under to the pixel", True, 0, 40, height - 40 - 183, "under"),
            ("a pixel short of room under", True, 0, 40, height - 40 - 183 + 1, "above"),
            ("room under to the pixel, older strut", False, 0, 40, height - 40 - 183, "under"),
            ("a pixel short of room under, older strut", False, 0, 40, height - 40 - 183 + 1, "above"),
            # No room under: above while the top strip leaves room there.
            ("room above to the pixel", True, 81, 40, 178, "above"),
            ("a pixel short of room above", True, 82, 40, 178, "under"),
            ("room above to the pixel, older strut", False, 81, 40, 178, "above"),
            ("a pixel short of room above, older strut", False, 82, 40, 178, "under"),
        ]
        self.desktop_without_window_manager(height)
        dock = self.start_dock(40)
        for n, (what, partial, top_strip, bottom_strip, top, side) in enumerate(cases):
            with self.subTest(what):
                for name in ("_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"):
                    self.desktop.run_tool("xprop", "-id", str(dock), "-remove", name)
                self.reserve(dock, top_strip, bottom_strip, partial)
                self.start_unmanaged(top, self.desktop.program_folder("case-%d" % n))
                try:
                    hanging, clock, _ = harness.wait_until(self.hanging, 10, "the info window hanging")
                    self.assertEqual(clock[1], top)
                    self.assertEqual(hanging, side)
                finally:
                    self.program.stop()  # one copy at a time: the next case starts its own

    # ---- the position saved at the end ----------------------------------------
    def quit_from_the_tray_menu(self):
        self.icon = harness.wait_until(lambda: tray_icon(self.desktop, self.program), 10, "the icon in the tray")
        self.choose(["Down"] * (test_menu.TOP_LEVEL["end"] + 1))

    def quit_from_the_face_menu(self):
        x, y, _, _ = self.desktop.geometry(self.clock)
        self.desktop.click(x + GRAB[0], y + GRAB[1], button=3)
        harness.wait_until(self.popup_menus, 10, "the menu on the face")
        self.desktop.key(*["Down"] * (test_menu.TOP_LEVEL["end"] + 1), "Return")

    def quit_by_the_close_button(self):
        x, y, _, _ = self.desktop.geometry(self.clock)
        self.desktop.click(x + FRAME + CLOSE_BUTTON[0] + 4, y + FRAME + CLOSE_BUTTON[1] + 4)

    def quit_by_sigterm(self):
        self.program.popen.send_signal(signal.SIGTERM)

    def test_every_way_of_quitting_saves_where_the_window_stands(self):
        # icewm keeps the clock inside the work area: dragged to the foot of the screen,
        # it stands higher than the drag asked, with no move of its own telling so.
        self.desktop = harness.start_desktop(self, "icewm")
        ways = (("tray menu", self.quit_from_the_tray_menu), ("face menu", self.quit_from_the_face_menu),
                ("close button", self.quit_by_the_close_button), ("SIGTERM", self.quit_by_sigterm))
        _, area_top, _, area_height = harness.work_area(self.desktop)
        for name, quit in ways:
            with self.subTest(way=name):
                folder = self.desktop.program_folder(name.replace(" ", "-"))
                self.start(folder=folder)
                self.addCleanup(self.program.stop)
                x, y, _, _ = self.desktop.geometry(self.clock)
                self.desktop.drag(x + GRAB[0], y + GRAB[1], x + GRAB[0], self.desktop.height - 16)
                harness.wait_until(lambda: sum(self.desktop.geometry(self.clock)[1::2]) == area_top + area_height,
                                   10, "the clock against the foot of the work area")
                stands = self.desktop.geometry(self.clock)[:2]
                quit()
                self.assertEqual(self.program.wait_exit(10), 0)
                with open(os.path.join(folder, "tokib.dat"), "rb") as f:
                    left, top = struct.unpack("<hh", f.read(4))
                self.assertLessEqual(abs(left / 15 - stands[0]), 1, (left, top, stands))
                self.assertLessEqual(abs(top / 15 - stands[1]), 1, (left, top, stands))
                # The next start stands there.
                program, clock = self.desktop.start_clock(folder)
                self.addCleanup(program.stop)
                again = self.desktop.geometry(clock)[:2]
                self.assertLessEqual(max(abs(again[0] - stands[0]), abs(again[1] - stands[1])), 1, again)
                program.stop()

    # ---- the start -----------------------------------------------------------
    def check_the_info_window_hangs_from_where_the_clock_was_put(self, wm):
        # A position near the foot, saved by an earlier run; the window manager may put
        # the clock elsewhere as it maps it (xfwm4 lifts it into the screen).
        self.desktop = harness.start_desktop(self, wm)
        self.start(top=self.desktop.height - CLOCK_SIZE[1] + 60)
        self.assert_hangs_by_the_rule("at the start")

    def test_at_the_start_under_fluxbox_the_info_window_hangs_from_the_clock(self):
        self.check_the_info_window_hangs_from_where_the_clock_was_put("fluxbox")

    def test_at_the_start_under_xfwm4_the_info_window_hangs_from_the_clock(self):
        self.check_the_info_window_hangs_from_where_the_clock_was_put("xfwm4")

    def test_a_clock_saved_out_of_reach_starts_wholly_in_the_work_area(self):
        # icewm's taskbar keeps the foot of the screen. A clock whose face shows less than
        # 16 x 16 of its pixels in the work area comes wholly into it; one that shows more
        # stays where it was left, partly off the screen or not.
        self.desktop = harness.start_desktop(self, "icewm")
        area_left, area_top, area_width, area_height = harness.work_area(self.desktop)
        self.assertLess(area_height, self.desktop.height, "icewm's taskbar keeps no strip")
        foot = area_top + area_height - CLOCK_SIZE[1]  # the lowest place wholly in the work area
        cases = [
            # saved left and top (twips), where the clock stands
            ("far off every screen", (30000, 20000), (area_left + area_width - CLOCK_SIZE[0], foot)),
            ("a column of a pixel at the left", (-1845, 3000), (area_left, 200)),
            ("its face's last rows above the taskbar", (3000, (foot + CLOCK_SIZE[1] - 8) * 15), (200, foot)),
            ("half off at the left", (-60 * 15, 3000), (-60, 200)),
            ("20 rows of its face above the taskbar", (3000, (foot + CLOCK_SIZE[1] - 23) * 15),
             (200, foot + CLOCK_SIZE[1] - 23)),
        ]
        for n, (what, (left, top), expected) in enumerate(cases):
            with self.subTest(what):
                folder = self.desktop.program_folder("case-%d" % n)
                with open(os.path.join(folder, "tokib.dat"), "wb") as f:
                    f.write(harness.settings_bytes(left=left, top=top))
                program, clock = self.desktop.start_clock(folder)
                try:
                    self.assertEqual(self.desktop.geometry(clock)[:2], expected)
                finally:
                    program.stop()  # one copy at a time: the next case starts its own

    # ---- the tray icon's click -------------------------------------------------
    def test_under_metacity_a_click_on_the_tray_icon_brings_both_windows_over_the_focused_one(self):
        self.desktop = harness.start_desktop(self, "metacity")
        harness.start_trayer(self, self.desktop)
        self.start()
        icon = harness.wait_until(lambda: harness.embedded_icon(self.desktop, self.program), 20,
                                  "the icon in trayer")
        cover = harness.start_client(self, self.desktop, ["xedit", "-geometry", "400x300+150+100"], "Xedit")
        self.desktop.xdotool("windowactivate", "--sync", cover)

        def over_the_cover(window):
            order = self.desktop.stacking()
            return order.index(window) > order.index(cover)

        harness.wait_until(lambda: not over_the_cover(self.clock) and not over_the_cover(self.info), 10,
                           "xedit, focused, over both windows")
        click_on(self.desktop, icon)
        harness.wait_until(lambda: over_the_cover(self.clock) and over_the_cover(self.info), 10,
                           "both windows over xedit")
        self.assertTrue(self.program.running())


if __name__ == "__main__":
    harness.main()
