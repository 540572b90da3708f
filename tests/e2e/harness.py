"""End-to-end harness: a real X server (Xvfb) with a window manager that has a
system tray (icewm), the built programs copied into a private folder per test,
and the means to act on them as a person would (xdotool) and to read what the
screen shows (xprop, xwininfo, xwd).

Every helper polls for its condition; nothing sleeps a fixed time in place of a
check.
"""
import argparse
import os
import re
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

BIN_DIR = None          # folder of the built programs, from --bin
SCREENSHOTS = os.environ.get("E2E_SCREENSHOTS", "")

# How long a start may take: the server's, the window manager's, a program's first window.
# A start is a long run of round trips to the X server, each waiting for both ends to be
# scheduled: on a busy machine icewm's tray has come after more than 50 s, where the same
# start takes a fifth of a second on an idle one. The waits end as soon as what they wait
# for is there, and the desktop's as soon as its server or window manager has ended.
START_TIMEOUT = 120


# The desktops open now, whose server and window manager every wait watches.
_open_desktops = []


class Process(subprocess.Popen):
    """A process of a desktop's own (its server, its window manager) that knows whether it
    was asked to end: one that ends unasked takes the desktop with it."""

    asked_to_end = False

    def send_signal(self, sig):
        self.asked_to_end = True
        super().send_signal(sig)


def _desktop_lost(what):
    """Fails at once when an open desktop lost its server or its window manager unasked:
    nothing waited for would come then (a program's window is on the screen, unmanaged)."""
    for desktop in list(_open_desktops):
        lost = desktop.ended_unasked()
        if lost:
            raise AssertionError("%s while waiting for %s" % (lost, what))


def wait_until(check, timeout=10.0, what="condition", interval=0.02):
    """Polls check() until it returns something truthy; returns that value. Ends at once
    when a desktop's window manager or server has ended unasked."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        _desktop_lost(what)
        try:
            last = check()
        except (subprocess.CalledProcessError, ValueError, IndexError, KeyError):
            last = None
        if last:
            return last
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for %s (last: %r)" % (what, last))
        time.sleep(interval)


class Image:
    """A screen capture: pixels as (r, g, b) tuples."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def pixel(self, x, y):
        row = self.rows[y]
        i = 3 * x
        return (row[i], row[i + 1], row[i + 2])

    def crop(self, x, y, w, h):
        return Image(w, h, [bytes(self.rows[y + j][3 * x:3 * (x + w)]) for j in range(h)])

    def region_colours(self, x, y, w, h):
        """The set of colours in a rectangle."""
        return {self.pixel(x + i, y + j) for j in range(h) for i in range(w)}

    def save_png(self, path):
        raw = b"".join(b"\x00" + bytes(r) for r in self.rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def parse_xwd(data, rows=None):
    """The picture of an xwd dump, or of its rows in range(*rows) only."""
    fields = struct.unpack(">25I", data[:100])
    header_size, _, _, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    ncolors = fields[19]
    offset = header_size + 12 * ncolors
    if bits_per_pixel not in (24, 32):
        raise ValueError("unsupported xwd depth %d/%d" % (depth, bits_per_pixel))
    step = bits_per_pixel // 8
    little = byte_order == 0

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    first, end = rows if rows else (0, height)
    rows = []
    for y in range(first, min(end, height)):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + step * width]
        row = bytearray(3 * width)
        for x in range(width):
            v = int.from_bytes(line[step * x:step * x + step], "little" if little else "big")
            row[3 * x] = (v >> rs) & 0xFF
            row[3 * x + 1] = (v >> gs) & 0xFF
            row[3 * x + 2] = (v >> bs) & 0xFF
        rows.append(bytes(row))
    return Image(width, len(rows), rows)


class Program:
    """A started program."""

    def __init__(self, desktop, popen, folder):
        self.desktop, self.popen, self.folder = desktop, popen, folder

    @property
    def pid(self):
        return self.popen.pid

    def windows(self, visible=True, name=None):
        """Window ids of this process's top-level windows (client windows)."""
        args = ["search"]
        if visible:
            args.append("--onlyvisible")
        args += ["--pid", str(self.pid)]
        if name is not None:
            args += ["--name", name]
        out = self.desktop.run_tool("xdotool", *args, check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, width=None, height=None, timeout=START_TIMEOUT, name=None):
        """The first visible window of the process with the given outer size."""
        def find():
            for w in self.windows(name=name):
                g = self.desktop.geometry(w)
                if (width is None or g[2] == width) and (height is None or g[3] == height):
                    return w
            return None
        return wait_until(find, timeout, "a %sx%s window of pid %d" % (width, height, self.pid))

    def running(self):
        return self.popen.poll() is None

    def wait_exit(self, timeout=10.0):
        return wait_until(lambda: self.popen.poll() is not None, timeout, "pid %d to end" % self.pid) and \
            self.popen.returncode

    def stop(self):
        if self.running():
            self.popen.kill()
            self.popen.wait(5)


class Desktop:
    """Xvfb with icewm (or another window manager: wm is its command, None for none yet);
    one per test case. server_args are more arguments for Xvfb."""

    def __init__(self, width=1024, height=768, wm=("icewm",), server_args=()):
        self.width, self.height = width, height
        self.server_args = tuple(server_args)
        self.tmp = tempfile.mkdtemp(prefix="tokibako-e2e-")
        self.runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.programs = []
        self.xvfb = self.wm = None
        self.watched_wm = self.watched_name = self.watched_log = None
        self.closing = False
        try:
            self.start_server()
            if wm:
                self.start_window_manager(wm)
        except BaseException:
            # A desktop that did not come up leaves no server or window manager behind.
            self.close()
            raise

    def start_server(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = Process(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % (self.width, self.height),
             "-nolisten", "tcp", "-noreset"] + list(self.server_args),
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        # The server writes its display number once it takes connections; however long that
        # takes, the read ends when it does, or when the server ends.
        number = b""
        with os.fdopen(read_fd, "rb") as r:
            while not number.endswith(b"\n"):
                c = r.read(1)
                if not c:
                    break
                number += c
        if not number.strip():
            raise AssertionError("Xvfb ended with status %s before it took connections" % self.xvfb.wait(10))
        _open_desktops.append(self)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime,
                        LANG="C.UTF-8", LC_ALL="C.UTF-8", TZ=os.environ.get("TZ", "Asia/Tokyo"))
        for k in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "SESSION_MANAGER"):
            self.env.pop(k, None)
        home = os.path.join(self.tmp, "home")
        os.mkdir(home)
        self.env["HOME"] = home
        # The per-user settings folder too stays in the desktop's own home.
        self.env["XDG_CONFIG_HOME"] = os.path.join(home, ".config")

    def start_window_manager(self, wm):
        """Starts the window manager and waits until it manages the screen: for icewm also
        until its tray is there to take the programs' icons, for openbox until it has
        finished starting."""
        name = os.path.basename(wm[0])
        log_path = os.path.join(self.tmp, "%s.log" % name)
        ready_mark = os.path.join(self.tmp, "%s.ready" % name)
        if name == "openbox":
            # openbox names itself the window manager before it takes over the windows
            # already there. A window mapped in between is read off the connection while it
            # looks for those and left in its own queue, unmanaged and unmapped, until some
            # other event reaches openbox, which on a test desktop never happens. Its start
            # command runs once it is done, as the programs of a session's autostart do.
            wm = list(wm) + ["--startup", "touch " + shlex.quote(ready_mark)]
        with open(log_path, "wb") as log:
            self.wm = Process(list(wm), env=self.env, stdout=log, stderr=log)
        self.watch_window_manager(self.wm, name, log_path)

        def up(check):
            for what, process in (("Xvfb", self.xvfb), (name, self.wm)):
                if process.poll() is not None:
                    with open(log_path, "rb") as f:
                        said = f.read()[-2000:].decode("utf-8", "replace").strip()
                    raise AssertionError("%s ended with status %s while %s was starting; %s said: %s"
                                         % (what, process.returncode, name, name, said or "nothing"))
            return check()

        wait_until(lambda: up(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run_tool(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)), START_TIMEOUT, "%s to start" % name)
        if name == "openbox":
            wait_until(lambda: up(lambda: os.path.exists(ready_mark)), START_TIMEOUT, "openbox to finish starting")
        if name == "icewm":
            # The tray's window shows in the tree once the tray owns its selection, and the
            # tests find the programs' icons inside it.
            wait_until(lambda: up(lambda: "SystemTray" in self.run_tool("xwininfo", "-root", "-tree", check=False)),
                       START_TIMEOUT, "icewm's system tray")

    def said(self, path):
        """The end of what a process of the desktop wrote to its log."""
        try:
            with open(path, "rb") as f:
                return f.read()[-2000:].decode("utf-8", "replace").strip() or "nothing"
        except (OSError, TypeError):
            return "nothing"

    def watch_window_manager(self, process, name, log_path):
        """Names the window manager's process and its log, for the message that every wait
        gives when it ends unasked."""
        self.watched_wm, self.watched_name, self.watched_log = process, name, log_path

    def ended_unasked(self):
        """What ended of the desktop without being asked to, as a sentence: its server, or
        its window manager while the server runs; None while they run, and once the
        desktop is closing or the test has ended the server itself."""
        if self.closing or self.xvfb is None:
            return None
        if self.xvfb.poll() is not None:
            if getattr(self.xvfb, "asked_to_end", False):
                return None
            return "Xvfb ended with status %s" % self.xvfb.returncode
        wm = self.wm
        if wm is not None and wm.poll() is not None and not getattr(wm, "asked_to_end", False):
            known = wm is self.watched_wm
            name = self.watched_name if known else os.path.basename(str(wm.args[0]))
            return "the window manager %s ended with status %s; it said: %s" % (
                name, wm.returncode, self.said(self.watched_log if known else None))
        return None

    # ---- programs -------------------------------------------------------
    def program_folder(self, name="bin"):
        """A private copy of the built programs; the settings file lives beside them."""
        folder = os.path.join(self.tmp, name)
        if not os.path.isdir(folder):
            os.mkdir(folder)
            for exe in ("tokibako", "@kei"):
                src = os.path.join(BIN_DIR, exe)
                if os.path.exists(src):
                    shutil.copy2(src, folder)
        return folder

    def start(self, exe="tokibako", folder=None, cwd=None, extra_env=None, args=()):
        folder = folder or self.program_folder()
        env = dict(self.env, **(extra_env or {}))
        log = open(os.path.join(self.tmp, "%s-%d.log" % (exe, len(self.programs))), "wb")
        popen = subprocess.Popen([os.path.join(folder, exe)] + list(args), env=env, cwd=cwd or self.tmp,
                                 stdout=log, stderr=log)
        log.close()
        program = Program(self, popen, folder)
        self.programs.append(program)
        return program

    def install(self):
        """Installs the build with `cmake --install` into a private prefix; returns the prefix."""
        prefix = os.path.join(self.tmp, "usr")
        subprocess.run(["cmake", "--install", BIN_DIR, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        return prefix

    def icon_argb(self, window):
        """_NET_WM_ICON of a window: (width, height, ARGB values of its first icon)."""
        out = self.run_tool("xprop", "-id", str(window), "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON")
        values = [int(v) for v in out.split("=", 1)[1].split(",")]
        width, height = values[:2]
        return width, height, values[2:2 + width * height]

    def info_window(self, program, clock):
        """The info window: the program's other top-level window that the window manager manages."""
        def find():
            managed = set(self.client_list())
            others = [w for w in program.windows(visible=False) if w in managed and w != clock]
            return others[0] if others else None
        return wait_until(find, START_TIMEOUT, "the info window")

    def start_clock(self, folder=None):
        """Starts tokibako and waits for its 124 x 86 clock window."""
        program = self.start("tokibako", folder)
        window = program.wait_window(124, 86)
        return program, window

    # ---- reading the screen --------------------------------------------
    def run_tool(self, *args, check=True, input=None):
        result = subprocess.run(args, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                input=input, timeout=30)
        if check and result.returncode != 0:
            raise subprocess.CalledProcessError(result.returncode, args, result.stdout, result.stderr)
        return result.stdout.decode("utf-8", "replace")

    def geometry(self, window):
        """Absolute x, y and outer width, height of a window."""
        out = self.run_tool("xwininfo", "-id", str(window))
        def field(label):
            return int(re.search(label + r":\s+(-?\d+)", out).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"))

    def is_viewable(self, window):
        out = self.run_tool("xwininfo", "-id", str(window), check=False)
        return "IsViewable" in out

    def prop(self, window, name):
        """The text of one property as xprop prints it ('' when absent)."""
        out = self.run_tool("xprop", "-id", str(window), name, check=False)
        return out.split("=", 1)[1].strip() if "=" in out else ""

    def wm_state(self, window):
        """The atoms of _NET_WM_STATE."""
        return {a.strip() for a in self.prop(window, "_NET_WM_STATE").split(",") if a.strip()}

    def wm_name(self, window):
        value = self.prop(window, "_NET_WM_NAME")
        return value[1:-1] if value.startswith('"') else value

    def client_list(self):
        out = self.run_tool("xprop", "-root", "_NET_CLIENT_LIST", check=False)
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]

    def stacking(self):
        """The managed windows from the bottom of the stack to its top."""
        out = self.run_tool("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]

    def screen_env(self):
        """The environment of the tools that read what the screen shows: the programs' X
        display, or the one a nested Wayland compositor draws its screen into."""
        return self.env

    def capture(self, window=None, rows=None):
        """The screen (or a window) as an Image; only its rows in range(*rows) when given."""
        args = ["xwd", "-silent"] + (["-id", str(window)] if window else ["-root"])
        data = subprocess.run(args, env=self.screen_env(), stdout=subprocess.PIPE, check=True, timeout=30).stdout
        return parse_xwd(data, rows)

    def screenshot(self, name, x, y, w, h, scale=1):
        """Saves a part of the screen as docs/<name>.png (when screenshots are wanted)."""
        if not SCREENSHOTS:
            return None
        image = self.capture().crop(x, y, w, h)
        if scale > 1:
            rows = []
            for r in image.rows:
                wide = b"".join(r[3 * i:3 * i + 3] * scale for i in range(w))
                rows.extend([wide] * scale)
            image = Image(w * scale, h * scale, rows)
        os.makedirs(SCREENSHOTS, exist_ok=True)
        path = os.path.join(SCREENSHOTS, name + ".png")
        image.save_png(path)
        return path

    def manages_a_window(self, timeout=3):
        """Maps a probe window and tells whether the window manager takes it in within the
        time. The probe goes again before this returns, so that no test sees it, but only
        once the manager has settled with it: it is unmapped, and ends once the manager has
        let it go (xfwm4 now and then ends with an X error when a window it has just taken
        in is destroyed)."""
        probe = subprocess.Popen(["xlogo", "-geometry", "16x16+0+0", "-name", "tokibako-probe"], env=self.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def probes():
            return {int(w) for w in self.run_tool("xdotool", "search", "--classname", "tokibako-probe",
                                                  check=False).split()}

        def taken_in(window):
            state = self.run_tool("xprop", "-id", str(window), "WM_STATE", check=False)
            return "Normal" in state or "Iconic" in state

        def managed():
            # Listed, and marked by the manager itself: a list not renewed yet may still
            # name an earlier probe, whose window id the server has given out again.
            return [w for w in probes() & set(self.client_list()) if taken_in(w)]
        try:
            wait_until(managed, timeout, "the probe managed")
            return True
        except AssertionError:
            if self.ended_unasked():
                raise
            return False
        finally:
            for w in probes():
                self.run_tool("xdotool", "windowunmap", str(w), check=False)
            wait_until(lambda: not managed(), 10, "the probe let go")
            probe.kill()
            probe.wait()
            wait_until(lambda: not probes(), 10, "the probe gone")

    # ---- acting as a person --------------------------------------------
    def xdotool(self, *args):
        return self.run_tool("xdotool", *[str(a) for a in args])

    def person(self, *args):
        """xdotool acting as the person at the screen: the pointer and the keys. On a desktop
        whose screen is drawn elsewhere (a nested Wayland compositor's) they go there."""
        return self.xdotool(*args)

    def mouse_location(self):
        out = self.person("getmouselocation")
        return int(re.search(r"x:(-?\d+)", out).group(1)), int(re.search(r"y:(-?\d+)", out).group(1))

    def move_mouse(self, x, y):
        # xdotool's own --sync waits for a motion event, which never comes when the
        # pointer already stands there; wait for the pointer's place instead.
        self.person("mousemove", x, y)
        wait_until(lambda: self.mouse_location() == (x, y), 5, "the pointer at %d,%d" % (x, y))

    def click(self, x, y, button=1, repeat=1):
        self.move_mouse(x, y)
        args = ["click"] + (["--repeat", repeat, "--delay", 80] if repeat > 1 else []) + [button]
        self.person(*args)

    def double_click(self, x, y, button=1):
        self.click(x, y, button, repeat=2)

    def press(self, x, y, button=1):
        self.move_mouse(x, y)
        self.person("mousedown", button)

    def release(self, button=1):
        self.person("mouseup", button)

    def drag(self, x0, y0, x1, y1, steps=10):
        """Presses at (x0, y0), moves in steps to (x1, y1) and releases there."""
        self.press(x0, y0)
        for i in range(1, steps + 1):
            self.person("mousemove", x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
        self.move_mouse(x1, y1)
        self.release()

    def key(self, *names):
        for name in names:
            self.person("key", name)

    # ---- the end ----------------------------------------------------------
    def close(self):
        self.closing = True
        if self in _open_desktops:
            _open_desktops.remove(self)
        for p in self.programs:
            p.stop()
        for proc in (self.wm, self.xvfb):
            if proc is not None and proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
        shutil.rmtree(self.tmp, ignore_errors=True)


class DesktopTest(unittest.TestCase):
    """A test case with a fresh desktop per test."""

    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)


def settings_bytes(left=0, top=0, on_top=0, time12=0, time_hidden=0, date=-1, uptime=-1, beat=-1,
                   reserved=0, background=-1, creature=0, analogue=0, initialised=-1, info=0, page=0):
    """A 29-byte settings record, little-endian."""
    return struct.pack("<hhhhhhhhHhhhhhB", left, top, on_top, time12, time_hidden, date, uptime, beat,
                       reserved, background, creature, analogue, initialised, info, page)


# ---- desktops other than icewm ------------------------------------------------
# Window managers, each with the command that starts it on a fresh display.
WINDOW_MANAGERS = {
    "icewm": ("icewm",),
    "openbox": ("openbox",),
    "metacity": ("metacity", "--replace"),
    "fluxbox": ("fluxbox",),
    "xfwm4": ("xfwm4", "--replace", "--compositor=off"),
}


def start_desktop(test, wm):
    """A fresh desktop under the named window manager, closed when the test ends. A
    window manager may name itself before it manages windows (openbox now and then
    leaves a window mapped in that moment unmanaged for good): the desktop is ready once
    it manages a window of a program that is started after it."""
    desktop = Desktop(wm=WINDOW_MANAGERS[wm])
    test.addCleanup(desktop.close)
    wait_until(desktop.manages_a_window, 30, "%s managing windows" % wm, interval=0)
    return desktop


def start_trayer(test, desktop):
    """trayer, a notification area of its own along the foot of the screen, for a window
    manager that has none; stopped when the test ends."""
    tray = subprocess.Popen(["trayer", "--edge", "bottom", "--align", "left", "--widthtype", "request"],
                            env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    test.addCleanup(lambda: (tray.kill(), tray.wait()))
    return tray


def start_client(test, desktop, argv, window_class):
    """Another X program on the desktop, stopped when the test ends: its first visible
    window of the class, once it is shown."""
    client = subprocess.Popen(argv, env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    test.addCleanup(lambda: (client.kill(), client.wait()))
    return int(wait_until(
        lambda: desktop.run_tool("xdotool", "search", "--onlyvisible", "--class", window_class).split(),
        10, window_class)[0])


def embedded_icon(desktop, program):
    """The program's icon in whatever notification area holds it: a small window of the
    program's, shown, that the window manager does not manage; None until there is one."""
    managed = set(desktop.client_list())
    for window in program.windows():
        if window not in managed:
            _, _, width, height = desktop.geometry(window)
            if width <= 64 and height <= 64:
                return window
    return None


def work_area(desktop):
    """x, y, width and height of the first workspace's work area, or the whole screen
    while the window manager names none."""
    out = desktop.run_tool("xprop", "-root", "_NET_WORKAREA", check=False)
    values = re.findall(r"\d+", out.split("=", 1)[1]) if "=" in out else []
    return tuple(int(v) for v in values[:4]) if len(values) >= 4 else (0, 0, desktop.width, desktop.height)


def main():
    global BIN_DIR
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    args, rest = parser.parse_known_args()
    BIN_DIR = os.path.abspath(args.bin)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
