"""The clock follows the system's time zone while it runs, as the desktop's settings
change it by replacing /etc/localtime. The change is made in a private mount namespace
of the clock's own, so the machine's zone stays as it is (this needs root: CI runs as
root). A second clock, told its zone by TZ, shows what the face must come to."""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

FRAME = 3
ZONES = "/usr/share/zoneinfo"
TIME_LINE = (0, 8, 110, 14)  # client pixels of the time line's band


def can_make_namespaces():
    return os.geteuid() == 0 and shutil.which("unshare") and shutil.which("nsenter") and \
        subprocess.run(["unshare", "--mount", "true"], stderr=subprocess.DEVNULL).returncode == 0


@unittest.skipUnless(can_make_namespaces(), "needs root to bind a zone over /etc/localtime in a namespace")
class TimeZoneTest(harness.DesktopTest):
    def start_clock_at(self, name, left_px, env, command_prefix=()):
        folder = self.desktop.program_folder(name)
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=left_px * 15, top=100 * 15))
        home = os.path.join(self.desktop.tmp, "home-" + name)
        os.mkdir(home)
        env = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        log = open(os.path.join(self.desktop.tmp, name + ".log"), "wb")
        popen = subprocess.Popen(list(command_prefix) + [os.path.join(folder, "tokibako")], env=env,
                                 cwd=self.desktop.tmp, stdout=log, stderr=log)
        log.close()
        program = harness.Program(self.desktop, popen, folder)
        self.desktop.programs.append(program)
        return program, program.wait_window(124, 86)

    def time_lines(self, *windows):
        """The time lines of the windows, from one capture of the screen."""
        image = self.desktop.capture()
        bx, by, w, h = TIME_LINE
        return [image.crop(x + FRAME + bx, y + FRAME + by, w, h).rows
                for x, y, _, _ in (self.desktop.geometry(window) for window in windows)]

    def same_time(self, face, reference):
        shown, wanted = self.time_lines(face, reference)
        return shown == wanted

    def test_a_new_zone_shows_on_the_face_without_a_restart(self):
        # The clock under test reads the zone from /etc/localtime, bound to Tokyo's in its
        # namespace; the reference clock is in London by TZ.
        no_tz = {k: v for k, v in self.desktop.env.items() if k != "TZ"}
        bind = 'mount --bind "$1" /etc/localtime && shift && exec "$@"'
        clock, face = self.start_clock_at("tokyo", 100, no_tz, ["unshare", "--mount", "--propagation", "private",
                                                               "sh", "-c", bind, "sh", ZONES + "/Asia/Tokyo"])
        _, reference = self.start_clock_at("london", 400, dict(self.desktop.env, TZ="Europe/London"))

        def drawn():
            return all(any(any(b == 0 for b in r) for r in rows) for rows in self.time_lines(face, reference))
        harness.wait_until(drawn, 10, "both time lines")
        # Nine or eight hours apart, whatever the second.
        self.assertFalse(self.same_time(face, reference))

        subprocess.run(["nsenter", "--target", str(clock.pid), "--mount",
                        "mount", "--bind", ZONES + "/Europe/London", "/etc/localtime"], check=True)
        harness.wait_until(lambda: self.same_time(face, reference), 10, "the face in London's time")
        self.assertTrue(clock.running())


if __name__ == "__main__":
    harness.main()
