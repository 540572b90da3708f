"""A desktop with the accessibility bus up and turned on, as a screen reader turns it on,
for end-to-end tests: harness.Desktop with a session bus of its own (dbus-launch), on which
at-spi2-core's bus launcher is started and told that assistive technology is in use
(org.a11y.Status IsEnabled). Programs started after that export their accessible tree to
the accessibility bus; READER reads it, as a screen reader would, with pyatspi."""
import json
import os
import subprocess
import sys

import harness
import kwin

READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tools", "atspi_reader.py")


def reader_python():
    """A Python that has pyatspi (Debian's python3-pyatspi is for the system's), or None."""
    for python in (sys.executable, "/usr/bin/python3"):
        if os.path.exists(python) and subprocess.run([python, "-c", "import pyatspi"], stdout=subprocess.DEVNULL,
                                                     stderr=subprocess.DEVNULL).returncode == 0:
            return python
    return None


class AccessibleDesktop(harness.Desktop):
    """Xvfb with icewm, a session bus and the accessibility bus on it; close() ends them all."""

    def __init__(self):
        self.bus_pid = None
        super().__init__()
        try:
            self.start_buses()
        except BaseException:
            self.close()
            raise

    def start_buses(self):
        self.bus_pid = kwin.start_session_bus(self)
        # The session bus starts the launcher on this first call; it answers once the
        # accessibility bus is up.
        self.run_tool("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                      "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                      "variant:boolean:true")

    def read(self, python, *args):
        """What the reader prints, as values."""
        return json.loads(self.run_tool(python, READER, *args))

    def close(self):
        for p in self.programs:
            p.stop()
        if self.bus_pid is not None:
            kwin.end_session_bus(self.bus_pid)
            self.bus_pid = None
        super().close()
