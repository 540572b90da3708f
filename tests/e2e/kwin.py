"""A desktop under KWin (kwin_x11, Debian's kwin-x11) with two virtual desktops, for
end-to-end tests: harness.Desktop with KWin as its window manager.

What KWin needs that the other window managers do not:
  * a session bus, started once DISPLAY is set (dbus-launch). The bus starts the
    services KWin asks for (kglobalaccel5) in the daemon's own process group, so ending
    that group ends them too;
  * XDG_RUNTIME_DIR and a HOME of its own, which the harness gives every desktop: it
    writes kwinrc and other files under ~/.config;
  * no compositing (KWIN_COMPOSE=N): while KWin composites, windows on other desktops
    stay mapped and painted, and the screen would not show which desktop a window is on.
    Without it KWin unmaps what the current desktop does not hold, as a person sees it.
KWin is ready once it names itself on the root, manages a probe window mapped after
that, and has the number of desktops asked for.
"""
import os
import re
import signal
import subprocess

import harness

DESKTOPS = 2


def root_cardinal(desktop, name):
    m = re.search(r"= (\d+)", desktop.run_tool("xprop", "-root", name, check=False))
    return int(m.group(1)) if m else None


def group_alive(pgid):
    """Whether a process of the group still runs. The bus daemon is not our child: its
    ended services wait as zombies until init reaps them, and those count as gone."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        # pid (comm) state ppid pgrp ...: comm may hold spaces and parentheses.
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[2]) == pgid and fields[0] not in ("Z", "X"):
            return True
    return False


def start_session_bus(desktop):
    """A session bus of the desktop's own (dbus-launch), in its environment; its pid."""
    out = subprocess.run(["dbus-launch", "--sh-syntax"], env=desktop.env, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, check=True, timeout=30).stdout.decode()
    desktop.env["DBUS_SESSION_BUS_ADDRESS"] = re.search(r"DBUS_SESSION_BUS_ADDRESS='([^']*)'", out).group(1)
    return int(re.search(r"DBUS_SESSION_BUS_PID=(\d+)", out).group(1))


def end_session_bus(pid):
    """Ends the bus daemon and the services it started, which share its process group."""
    try:
        if os.getpgid(pid) == pid:
            os.killpg(pid, signal.SIGTERM)
        else:
            os.kill(pid, signal.SIGTERM)
        harness.wait_until(lambda: not group_alive(pid), 10, "the session bus and its services")
    except ProcessLookupError:
        pass
    except AssertionError:
        os.killpg(pid, signal.SIGKILL)


class KWinDesktop(harness.Desktop):
    """Xvfb with kwin_x11 and a session bus of its own; close() ends all three."""

    def __init__(self, width=1024, height=768):
        self.bus_pid = None
        super().__init__(width, height, wm=("kwin_x11", "--replace"))

    def start_window_manager(self, wm):
        self.bus_pid = start_session_bus(self)
        self.log_path = os.path.join(self.tmp, "kwin_x11.log")
        with open(self.log_path, "wb") as log:
            # A session of its own, so that close() ends whatever it starts itself.
            self.wm = subprocess.Popen(list(wm), env=dict(self.env, KWIN_COMPOSE="N"), stdout=log, stderr=log,
                                       start_new_session=True)

        def up(check):
            for what, process in (("Xvfb", self.xvfb), ("kwin_x11", self.wm)):
                if process.poll() is not None:
                    with open(self.log_path, "rb") as f:
                        said = f.read()[-2000:].decode("utf-8", "replace").strip()
                    raise AssertionError("%s ended with status %s while kwin_x11 was starting; it said: %s"
                                         % (what, process.returncode, said or "nothing"))
            return check()

        harness.wait_until(lambda: up(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run_tool(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)), harness.START_TIMEOUT, "kwin_x11 to start")
        harness.wait_until(lambda: up(lambda: self.manages_a_window(5)), harness.START_TIMEOUT,
                           "kwin_x11 managing windows", interval=0)
        self.run_tool("wmctrl", "-n", str(DESKTOPS))
        harness.wait_until(lambda: root_cardinal(self, "_NET_NUMBER_OF_DESKTOPS") == DESKTOPS, 10,
                           "%d desktops" % DESKTOPS)

    def current_desktop(self):
        return root_cardinal(self, "_NET_CURRENT_DESKTOP")

    def switch_to(self, index):
        """Shows desktop `index`, counted from 0 as wmctrl -s counts, as a pager would."""
        self.run_tool("wmctrl", "-s", str(index))
        harness.wait_until(lambda: self.current_desktop() == index, 10, "desktop %d shown" % index)
        # KWin names the new desktop before it has unmapped what that desktop does not hold;
        # a window mapped after the switch is managed only once all of it is done.
        harness.wait_until(lambda: self.manages_a_window(5), 10, "kwin_x11 done with the switch", interval=0)

    def close(self):
        for p in self.programs:
            p.stop()
        if self.wm is not None and self.wm.poll() is None:
            try:
                os.killpg(self.wm.pid, signal.SIGTERM)
                self.wm.wait(10)
            except ProcessLookupError:
                pass
            except subprocess.TimeoutExpired:
                os.killpg(self.wm.pid, signal.SIGKILL)
                self.wm.wait(5)
        if self.bus_pid is not None:
            end_session_bus(self.bus_pid)
            self.bus_pid = None
        super().close()
