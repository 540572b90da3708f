"""A notification area that reads the icon's menu a level at a time, as Plasma's does, is
told of each submenu it has not read, once a revision, so that it reads the submenu before
it opens it: Plasma places a submenu by its size when it opens, and one opened empty and
filled only then ran off the right edge of the screen (表示, with 稼動時間, 常に手前に表示
and 全ｳｲﾝﾄﾞｳ最小化 cut off)."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from test_tray_status_notifier import StatusNotifierHost  # noqa: E402


def told(host):
    """The submenus the menu announced since the last ask, by id."""
    return sorted(int(line.split()[2]) for line in host.ask("signals") if line.startswith("LayoutUpdated "))


class MenuByLevelTest(harness.DesktopTest):
    def test_each_submenu_left_unread_is_announced_once(self):
        host = StatusNotifierHost(self, self.desktop)
        self.desktop.start("tokibako", extra_env=host.env).wait_window(124, 86)
        harness.wait_until(lambda: host.ask("items"), 10, "the icon registered with the host")
        top = [line.split("\t") for line in harness.wait_until(lambda: host.ask("level 0"), 10, "the menu's top")]
        submenus = sorted(int(ident) for ident, _, submenu in top if submenu == "1")
        self.assertEqual(len(submenus), 3, top)  # 表示, 謎の装飾, 簡易 ﾗﾝﾁｬ
        self.assertEqual(told(host), submenus)
        # Read again at the same revision: nothing new to tell.
        host.ask("level 0")
        self.assertEqual(told(host), [])
        # One level down: 表示 holds 時刻, which holds the time's forms.
        display = [e for e in top if e[1] == "表示"][0][0]
        inner = [line.split("\t") for line in host.ask("level %s" % display)]
        self.assertEqual(told(host), [int(ident) for ident, _, submenu in inner if submenu == "1"])
        self.assertEqual([label for _, label, submenu in inner if submenu == "1"], ["時刻"])
        # A host that reads the whole menu at once is told nothing of the kind.
        host.menu()
        self.assertEqual(told(host), [])


if __name__ == "__main__":
    harness.main()
