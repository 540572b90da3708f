"""Wayland desktops for the end-to-end suite: a compositor nested in a fresh Xvfb, which
draws its screen into a window there, with XWayland for the X11 programs.

    desktop = wayland.KWinWaylandDesktop()      # kwin_wayland, as Plasma runs it
    desktop = wayland.GnomeWaylandDesktop()     # GNOME Shell, as GNOME runs it

The programs are X11 clients of XWayland's display (desktop.env names it, and the
compositor's Wayland socket): the window queries of harness.Desktop ask that display.
What the person sees is read from the Xvfb the compositor draws into, and the person's
pointer and keys go there, so that the compositor handles them as a screen's.
"""
import os
import re
import shutil
import subprocess

import gnome
import harness
import kwin

WAYLAND_SOCKET = "wayland-tokibako"


def xwayland_of(compositor):
    """XWayland's display and authority file, once the compositor has started it: from
    the command line of its Xwayland child; (None, None) before."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                argv = [a.decode("utf-8", "replace") for a in f.read().split(b"\0")]
        except OSError:
            continue
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        if parent != compositor or not argv or os.path.basename(argv[0]) != "Xwayland":
            continue
        display = next((a for a in argv[1:] if re.fullmatch(r":\d+", a)), None)
        auth = argv[argv.index("-auth") + 1] if "-auth" in argv[:-1] else None
        return display, auth
    return None, None


class NestedWayland:
    """What a nested compositor changes of harness.Desktop: the screen and the person's
    input are the host Xvfb's, the programs' display is XWayland's."""

    def take_xwayland(self, compositor, what):
        """Waits for the compositor's XWayland and gives the programs its display; the
        host's display stays for the screen and the input."""
        self.host_env = dict(self.env)
        display, auth = harness.wait_until(lambda: (lambda d: d if d[0] else None)(xwayland_of(compositor.pid)),
                                           harness.START_TIMEOUT, "%s's XWayland" % what)
        self.env.update(DISPLAY=display, WAYLAND_DISPLAY=WAYLAND_SOCKET, XDG_SESSION_TYPE="wayland")
        if auth:
            self.env["XAUTHORITY"] = auth
        harness.wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run_tool(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False), harness.START_TIMEOUT,
            "%s managing XWayland's windows" % what)

    def screen_env(self):
        return getattr(self, "host_env", self.env)

    def person(self, *args):
        return self.run_tool("xdotool", *[str(a) for a in args], env=self.screen_env())

    def run_tool(self, *args, check=True, input=None, env=None):
        result = subprocess.run(args, env=env or self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                input=input, timeout=30)
        if check and result.returncode != 0:
            raise subprocess.CalledProcessError(result.returncode, args, result.stdout, result.stderr)
        return result.stdout.decode("utf-8", "replace")


class KWinWaylandDesktop(NestedWayland, harness.Desktop):
    """Xvfb with kwin_wayland drawing into it, XWayland, and a session bus of its own, as
    a Plasma session on Wayland has them (without plasmashell); close() ends them all.

    The packaged kwin_wayland carries a file capability (cap_sys_resource) that a
    container does not grant, and it then will not start: a plain copy of it, made here
    for each desktop, runs."""

    def __init__(self, width=1024, height=768):
        self.bus_pid = None
        super().__init__(width, height, wm=None)
        try:
            self.start_kwin()
        except BaseException:
            self.close()
            raise

    def start_kwin(self):
        self.bus_pid = kwin.start_session_bus(self)
        binary = os.path.join(self.tmp, "kwin_wayland")
        shutil.copyfile(shutil.which("kwin_wayland"), binary)  # the contents alone, no capability
        os.chmod(binary, 0o755)
        log_path = os.path.join(self.tmp, "kwin_wayland.log")
        with open(log_path, "wb") as log:
            # A session of its own, so that close() ends XWayland and whatever it starts too.
            self.wm = harness.Process(
                [binary, "--x11-display", self.display, "--width", str(self.width), "--height", str(self.height),
                 "--socket", WAYLAND_SOCKET, "--xwayland", "--no-lockscreen"],
                env=dict(self.env, KWIN_COMPOSE="Q"), stdout=log, stderr=log, start_new_session=True)
        self.watch_window_manager(self.wm, "kwin_wayland", log_path)
        self.take_xwayland(self.wm, "kwin_wayland")
        harness.wait_until(lambda: self.manages_a_window(5), harness.START_TIMEOUT, "kwin_wayland managing windows",
                           interval=0)

    def close(self):
        kwin.end_kwin(self)
        super().close()


class GnomeWaylandDesktop(NestedWayland, gnome.GnomeDesktop):
    """Xvfb with GNOME Shell as a nested Wayland compositor drawing into it, XWayland, and
    the AppIndicator extension, as a GNOME session on Wayland has them."""

    SHELL = ["gnome-shell", "--nested", "--wayland", "--wayland-display", WAYLAND_SOCKET]

    def __init__(self, width=1280, height=800):
        super().__init__(width, height)

    def start_gnome(self):
        # The nested shell's window is as large as the screen around it.
        self.env["MUTTER_DEBUG_DUMMY_MODE_SPECS"] = "%dx%d" % (self.width, self.height)
        super().start_gnome()

    def start_shell(self):
        self.env["XDG_SESSION_TYPE"] = "wayland"
        self.shell = self.spawn(self.SHELL, log="gnome-shell.log")
        self.take_xwayland(self.shell, "gnome-shell")
