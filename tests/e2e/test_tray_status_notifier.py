"""The icon on a notification area of the StatusNotifierItem kind, which reports no right
click and shows the icon's menu itself: the program's menu is there, with its check
marks, and a choice in it runs the command and shows its mark the next time."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402


class StatusNotifierHost:
    """The suite's stand-in host on a session bus of its own."""

    def __init__(self, test, desktop):
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                    env=desktop.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        test.addCleanup(lambda: (self.bus.kill(), self.bus.wait(), self.bus.stdout.close()))
        address = self.bus.stdout.readline().decode().strip()
        self.env = {"DBUS_SESSION_BUS_ADDRESS": address}
        self.host = subprocess.Popen([os.path.join(harness.BIN_DIR, "e2e-sni-host")],
                                     env=dict(desktop.env, **self.env), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        test.addCleanup(lambda: (self.host.kill(), self.host.wait(), self.host.stdin.close(),
                                 self.host.stdout.close()))
        test.assertEqual(self.host.stdout.readline().decode().strip(), "ready")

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
        """The entries as (path of labels, id, toggle type, toggle state, enabled)."""
        entries, path = [], []
        for line in self.ask("layout"):
            depth, ident, label, toggle_type, toggle_state, enabled = line.split("\t")
            path = path[:int(depth)] + [label]
            entries.append((tuple(path), int(ident), toggle_type, int(toggle_state), enabled == "1"))
        return entries


def entry(entries, *labels):
    found = [e for e in entries if e[0] == labels]
    return found[0] if found else None


def marked(entries, *labels):
    e = entry(entries, *labels)
    return e is not None and e[2] == "checkmark" and e[3] == 1


class StatusNotifierTest(harness.DesktopTest):
    def test_the_hosts_menu_is_ours_with_its_marks(self):
        host = StatusNotifierHost(self, self.desktop)
        folder = self.desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(time12=-1, date=0, creature=-1))
        program = self.desktop.start("tokibako", folder, extra_env=host.env)
        program.wait_window(124, 86)
        harness.wait_until(lambda: host.ask("items"), 10, "the icon registered with the host")
        entries = harness.wait_until(host.menu, 10, "the icon's menu")

        top = [e[0][0] for e in entries if len(e[0]) == 1]
        self.assertEqual(top, ["表示", "謎の装飾", "簡易 ﾗﾝﾁｬ", "-", "情報ｳｲﾝﾄﾞｳ", "-", "終了"])
        self.assertTrue(marked(entries, "表示", "時刻", "12時間表記"))
        self.assertFalse(marked(entries, "表示", "時刻", "24時間表記"))
        self.assertFalse(marked(entries, "表示", "日付"))
        self.assertTrue(marked(entries, "表示", ".beat"))
        self.assertTrue(marked(entries, "謎の装飾", "謎の生物", "表示する"))
        self.assertTrue(entry(entries, "謎の装飾", "謎の生物", "なでる")[4])

        host.ask("click %d" % entry(entries, "表示", "時刻", "24時間表記")[1])
        entries = harness.wait_until(lambda: (lambda e: e if marked(e, "表示", "時刻", "24時間表記") else None)(
            host.menu()), 10, "24時間表記 marked")
        self.assertFalse(marked(entries, "表示", "時刻", "12時間表記"))

        host.ask("click %d" % entry(entries, "謎の装飾", "謎の生物", "表示する")[1])
        entries = harness.wait_until(lambda: (lambda e: e if not marked(e, "謎の装飾", "謎の生物", "表示する")
                                              else None)(host.menu()), 10, "the creature's mark gone")
        self.assertFalse(entry(entries, "謎の装飾", "謎の生物", "なでる")[4])
        self.assertTrue(program.running())


if __name__ == "__main__":
    harness.main()
