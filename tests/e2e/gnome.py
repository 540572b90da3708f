"""A GNOME desktop for the end-to-end suite: GNOME Shell as the X11 window manager on a
fresh Xvfb, with the AppIndicator extension as its StatusNotifierItem host, a session bus
and a stand-in system bus of its own. The shell starts in its overview; the desktop is
ready once it has left it for the bare desktop and its top bar.

    desktop = gnome.start_desktop(test)
    before = desktop.top_bar()
    program = desktop.start("tokibako", folder)
    x, y = desktop.wait_indicator_icon(before)   # the middle of the program's icon

Every wait polls for its condition. The processes the desktop starts run in sessions of
their own and carry a mark in their environment, so that closing it ends exactly those
and what they started in turn (the services the buses start on demand), by their ids.
"""
import ctypes
import os
import signal
import subprocess
import uuid

import harness

EXTENSION = "ubuntu-appindicators@ubuntu.com"
WATCHER = "org.kde.StatusNotifierWatcher"
# The desktop's colour, plain, so that the bare desktop tells itself from the overview.
WALLPAPER = (0x20, 0x4A, 0x87)

# A system bus that answers every question with an error at once: the shell asks it for
# services (logins, power, networks) that a test desktop does not have.
SYSTEM_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:dir=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# What the shell reads as it starts: the extension on, a plain desktop, nothing moving,
# and no banner (as root the shell tells of a privileged session over the top bar).
SETTINGS = [
    ("org.gnome.shell", "enabled-extensions", repr([EXTENSION])),
    ("org.gnome.shell", "welcome-dialog-last-shown-version", "'999'"),
    ("org.gnome.desktop.background", "picture-uri", "''"),
    ("org.gnome.desktop.background", "picture-uri-dark", "''"),
    ("org.gnome.desktop.background", "picture-options", "'none'"),
    ("org.gnome.desktop.background", "color-shading-type", "'solid'"),
    ("org.gnome.desktop.background", "primary-color", "'#%02x%02x%02x'" % WALLPAPER),
    ("org.gnome.desktop.interface", "enable-animations", "false"),
    ("org.gnome.desktop.notifications", "show-banners", "false"),
    ("org.gnome.desktop.screensaver", "lock-enabled", "false"),
    ("org.gnome.desktop.session", "idle-delay", "uint32 0"),
]


def _take_orphans():
    """Processes that lose their parent (a bus's services, once the bus has gone) come to
    this process, which reaps them, rather than to an init that may never."""
    try:
        ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
    except (OSError, AttributeError):
        pass


class GnomeDesktop(harness.Desktop):
    def __init__(self, width=1280, height=800):
        self.mark = "TOKIBAKO_E2E_GNOME=" + uuid.uuid4().hex
        self.started = []  # the buses and the shell, in order
        self.shell = None
        _take_orphans()
        super().__init__(width, height, wm=None, server_args=("+extension", "GLX", "+extension", "RANDR"))
        try:
            self.start_gnome()
        except BaseException:
            self.close()
            raise

    def spawn(self, argv, log=None, stdout=None):
        out = open(os.path.join(self.tmp, log), "wb") if log else subprocess.DEVNULL
        process = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=stdout or out, stderr=out,
                                   start_new_session=True)
        if log:
            out.close()
        self.started.append(process)
        return process

    def start_gnome(self):
        home = self.env["HOME"]
        # The shell tells once per user that there is no lock screen without a display
        # manager, in a banner: this says it has been told.
        os.makedirs(os.path.join(home, ".local", "share", "gnome-shell"))
        open(os.path.join(home, ".local", "share", "gnome-shell", "lock-warning-shown"), "w").close()
        for name in ("DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS", "GSETTINGS_BACKEND"):
            self.env.pop(name, None)
        key, value = self.mark.split("=")
        self.env.update({key: value}, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), LIBGL_ALWAYS_SOFTWARE="1",
                        XDG_SESSION_TYPE="x11", XDG_CURRENT_DESKTOP="GNOME")
        session = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = session.stdout.readline().decode().strip()
        folder = os.path.join(self.tmp, "system-bus")
        os.mkdir(folder)
        config = os.path.join(self.tmp, "system-bus.conf")
        with open(config, "w") as f:
            f.write(SYSTEM_BUS_CONFIG % folder)
        system = self.spawn(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
                            stdout=subprocess.PIPE)
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = system.stdout.readline().decode().strip()
        for schema, name, value in SETTINGS:
            self.run_tool("gsettings", "set", schema, name, value)

        self.start_shell()
        self.wait_up(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run_tool(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False), "the shell managing the screen")
        self.wait_up(self.host_registered, "the extension's watcher with its host")
        # Said once the start-up's slide into the overview has ended.
        self.wait_up(lambda: "GNOME Shell started at" in self.shell_log(), "the shell's start to end")
        self.wait_up(self.leave_overview, "the bare desktop")
        self.move_mouse(self.width // 2, self.height // 2)

    def start_shell(self):
        """The shell, as the X11 screen's window manager."""
        self.shell = self.spawn(["gnome-shell", "--x11", "--replace"], log="gnome-shell.log")

    def wait_up(self, check, what):
        def up():
            for name, process in (("Xvfb", self.xvfb), ("gnome-shell", self.shell)):
                if process is not None and process.poll() is not None:
                    raise AssertionError("%s ended with status %s while waiting for %s; the shell said: %s"
                                         % (name, process.returncode, what, self.shell_log()[-2000:]))
            return check()
        return harness.wait_until(up, harness.START_TIMEOUT, what)

    def shell_log(self):
        try:
            with open(os.path.join(self.tmp, "gnome-shell.log"), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def host_registered(self):
        """The watcher owns its name and says a host is registered."""
        out = self.run_tool("dbus-send", "--session", "--print-reply", "--dest=" + WATCHER, "/StatusNotifierWatcher",
                            "org.freedesktop.DBus.Properties.Get", "string:" + WATCHER,
                            "string:IsStatusNotifierHostRegistered", check=False)
        return "boolean true" in out

    def bare_desktop(self):
        """The overview is gone: the desktop's colour shows at the left edge, where the
        overview is dark grey."""
        return all(self.capture(rows=(y, y + 1)).pixel(4, 0) == WALLPAPER for y in (self.height // 2, self.height - 5))

    def leave_overview(self):
        """Escape leaves the overview once the start-up is done with it: pressed again while
        the desktop does not show."""
        if self.bare_desktop():
            return True
        self.key("Escape")
        try:
            return harness.wait_until(self.bare_desktop, 2, "the bare desktop")
        except AssertionError:
            return False

    # ---- the top bar ----------------------------------------------------------
    def top_bar_height(self, image):
        y = 0
        while y < image.height and image.pixel(1, y) != WALLPAPER:
            y += 1
        return y

    def top_bar(self):
        """The top of the screen, down past the top bar."""
        return self.capture(rows=(0, 64))

    def wait_indicator_icon(self, before, timeout=30):
        """The middle of an icon that has come to the top bar's right since `before` (taken
        with top_bar() before the program started): the box of the pixels that changed in
        the bar's right third, once two looks in a row agree. The bar's own clock, in its
        middle, changes every minute and is left out."""
        height = self.top_bar_height(before)
        if not 0 < height < before.height:
            raise AssertionError("no top bar over the desktop in the picture taken before")
        left_edge = self.width * 2 // 3

        def changed(image):
            xs, ys = [], []
            for y in range(height):
                a, b = before.rows[y], image.rows[y]
                for x in range(left_edge, self.width):
                    if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3]:
                        xs.append(x)
                        ys.append(y)
            return (min(xs), min(ys), max(xs), max(ys)) if xs else None

        last = [None]

        def settled():
            box = changed(self.capture(rows=(0, height)))
            same = box is not None and box == last[0]
            last[0] = box
            return box if same else None
        left, top, right, bottom = harness.wait_until(settled, timeout, "an icon on the top bar", interval=0.2)
        return (left + right) // 2, (top + bottom) // 2

    # ---- the end ------------------------------------------------------------
    def marked(self):
        """The processes whose environment carries this desktop's mark."""
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as f:
                    if self.mark.encode() in f.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                pass
        return found

    def ended_unasked(self):
        lost = super().ended_unasked()
        if lost or self.closing or self.shell is None or self.shell.poll() is None:
            return lost
        return "gnome-shell ended with status %s; it said: %s" % (self.shell.returncode, self.shell_log()[-2000:])

    def close(self):
        # The programs first, then the shell (which would start its helpers again), the
        # buses, what they started, and last the server.
        self.closing = True
        for program in getattr(self, "programs", []):
            program.stop()
        for process in reversed(getattr(self, "started", [])):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                    process.wait(5)
                except ProcessLookupError:
                    pass
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait(5)
            if process.stdout:
                process.stdout.close()
        if hasattr(self, "mark"):
            def none_left():
                left = self.marked()
                for pid in left:
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        continue
                    try:
                        os.waitpid(pid, 0)  # one of ours by now, as their reaper, or no child at all
                    except ChildProcessError:
                        pass
                return not left
            harness.wait_until(none_left, 10, "the desktop's processes gone")
        super().close()


def start_desktop(test):
    """A fresh GNOME desktop, closed when the test ends."""
    desktop = GnomeDesktop()
    test.addCleanup(desktop.close)
    return desktop
