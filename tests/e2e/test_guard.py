"""One copy per user, whatever ends a second one and whatever the environment says."""
import fcntl
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

SAVED = harness.settings_bytes(left=1500, top=1500, date=0, reserved=7, info=-1, page=2)
NOBODY = 65534
GIVES_WAY = "tokibako: no single-instance lock, so another copy may start as well: "


def log_of(desktop, program):
    """What the program printed, as the harness keeps it."""
    index = desktop.programs.index(program)
    with open(os.path.join(desktop.tmp, "tokibako-%d.log" % index), encoding="utf-8", errors="replace") as f:
        return f.read()


def guard_lines(desktop, program):
    return [line for line in log_of(desktop, program).splitlines() if line.startswith(GIVES_WAY)]


def other_user(path):
    """Hands a file or folder to another user, where this user may (as root can)."""
    if os.geteuid() == 0:
        os.chown(path, NOBODY, NOBODY, follow_symlinks=False)


def another_users_lock_folder(home):
    folder = os.path.join(home, ".local", "state", "tokibako")
    os.makedirs(folder)
    os.chmod(folder, 0o755)
    other_user(folder)
    return "/.local/state/tokibako belongs to another user"


def state_links_to_another_users_folder(home):
    elsewhere = os.path.join(os.path.dirname(home), os.path.basename(home) + "-elsewhere")
    os.makedirs(elsewhere)
    other_user(elsewhere)
    os.makedirs(os.path.join(home, ".local"))
    os.symlink(elsewhere, os.path.join(home, ".local", "state"))
    return "/.local/state is a symbolic link"


def lock_folder_a_file(home):
    os.makedirs(os.path.join(home, ".local", "state"))
    with open(os.path.join(home, ".local", "state", "tokibako"), "w") as f:
        f.write("not a folder\n")
    return "/.local/state/tokibako is not a folder"


def lock_folder_a_pipe(home):
    os.makedirs(os.path.join(home, ".local", "state"))
    os.mkfifo(os.path.join(home, ".local", "state", "tokibako"))
    return "/.local/state/tokibako is not a folder"


def lock_a_folder(home):
    os.makedirs(os.path.join(home, ".local", "state", "tokibako", "instance.lock"))
    return "/.local/state/tokibako/instance.lock is a folder"


def home_missing(home):
    os.rmdir(home)
    return home + " does not exist"


def home_not_writable(home):
    # Root may write anywhere: for root, a home that is not its own stands in.
    if os.geteuid() == 0:
        other_user(home)
        return home + " belongs to another user"
    os.chmod(home, 0o555)
    return "/.local: Permission denied"


def guard_boxes(desktop, program=None):
    """The guard's message boxes on the screen, of one program or of all."""
    boxes = [int(w) for w in desktop.run_tool("xdotool", "search", "--onlyvisible", "--name", "二重起動！",
                                              check=False).split()]
    return [w for w in boxes if program is None or w in program.windows()]


def answer_second_start(test, folder="second", extra_env=None):
    """A second copy started and its box answered, as a person does; it ends at once."""
    second = test.desktop.start("tokibako", test.desktop.program_folder(folder), extra_env=extra_env)
    box = harness.wait_until(lambda: guard_boxes(test.desktop, second), 10, "the guard's message box")[0]
    test.desktop.xdotool("windowactivate", "--sync", box)
    test.desktop.key("Return")
    test.assertEqual(second.wait_exit(10), 0)


class GuardTest(harness.DesktopTest):
    def second_copy_with_its_box(self, extra_env=None):
        """A second copy started from a folder of its own that holds a saved record."""
        folder = self.desktop.program_folder("second")
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(SAVED)
        second = self.desktop.start("tokibako", folder, extra_env=extra_env)
        harness.wait_until(lambda: guard_boxes(self.desktop, second), 10, "the guard's message box")
        return second

    def assert_record_untouched(self, program):
        with open(os.path.join(program.folder, "tokib.dat"), "rb") as f:
            self.assertEqual(f.read(), SAVED)
        self.assertEqual(sorted(os.listdir(program.folder)), ["@kei", "tokib.dat", "tokibako"])

    def test_a_second_copy_ended_while_its_box_is_up_leaves_the_file_alone(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sig.name):
                self.desktop.start_clock()
                second = self.second_copy_with_its_box()
                second.popen.send_signal(sig)
                second.wait_exit(10)
                self.assert_record_untouched(second)
                for p in self.desktop.programs:
                    p.stop()

    def test_a_second_copy_that_sees_the_session_end_leaves_the_file_alone(self):
        self.desktop.start_clock()
        second = self.second_copy_with_its_box()
        self.desktop.xvfb.terminate()
        second.wait_exit(10)
        self.assert_record_untouched(second)

    def test_the_runtime_folder_does_not_change_the_answer(self):
        other_runtime = os.path.join(self.desktop.tmp, "other-runtime")
        os.mkdir(other_runtime, 0o700)
        shared = os.path.join(self.desktop.tmp, "shared")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        environments = [
            ("another runtime folder", {"XDG_RUNTIME_DIR": other_runtime}),
            ("no runtime folder", {"XDG_RUNTIME_DIR": ""}),
            ("a runtime folder that anybody may write", {"XDG_RUNTIME_DIR": shared}),
        ]
        self.desktop.start_clock()
        for what, env in environments:
            with self.subTest(what):
                second = self.second_copy_with_its_box(env)
                second.popen.send_signal(signal.SIGTERM)
                second.wait_exit(10)
                self.assert_record_untouched(second)

    def test_a_lock_folder_open_to_others_is_closed_before_it_is_used(self):
        folder = os.path.join(self.desktop.env["HOME"], ".local", "state", "tokibako")
        os.makedirs(folder)
        os.chmod(folder, 0o777)
        self.desktop.start_clock()
        self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700)
        self.assertEqual(os.stat(os.path.join(folder, "instance.lock")).st_mode & 0o777, 0o600)
        second = self.second_copy_with_its_box()
        second.popen.send_signal(signal.SIGTERM)
        second.wait_exit(10)
        self.assert_record_untouched(second)

    def start_with_home(self, name, extra_env=None):
        """The clock started with a home folder of its own and no runtime folder to fall back on."""
        home = os.path.join(self.desktop.tmp, name)
        env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_RUNTIME_DIR": ""}
        env.update(extra_env or {})
        return self.desktop.start("tokibako", self.desktop.program_folder(name + "-bin"), extra_env=env)

    def test_a_guard_that_gives_way_says_why_and_the_clock_starts(self):
        cases = [another_users_lock_folder, state_links_to_another_users_folder, lock_folder_a_file,
                 lock_folder_a_pipe, lock_a_folder, home_missing, home_not_writable]
        for n, plant in enumerate(cases):
            with self.subTest(plant.__name__):
                if plant is another_users_lock_folder and os.geteuid() != 0:
                    self.skipTest("only root can hand a folder to another user")
                home = os.path.join(self.desktop.tmp, "home-%d" % n)
                os.makedirs(home)
                os.chmod(home, 0o755)
                reason = plant(home)
                program = self.start_with_home("home-%d" % n)
                program.wait_window(124, 86)
                lines = harness.wait_until(lambda: guard_lines(self.desktop, program), 10, "the guard's line")
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(reason, lines[0])
                self.assertEqual(guard_boxes(self.desktop, program), [])
                program.stop()

    def test_the_runtime_folder_holds_the_lock_when_the_home_cannot(self):
        runtime = os.path.join(self.desktop.tmp, "session-runtime")
        os.mkdir(runtime, 0o700)
        env = {"XDG_RUNTIME_DIR": runtime}
        first = self.start_with_home("no-such-home", env)
        first.wait_window(124, 86)
        self.assertTrue(os.path.isfile(os.path.join(runtime, "tokibako", "instance.lock")))
        second = self.start_with_home("no-such-home", env)
        harness.wait_until(lambda: guard_boxes(self.desktop, second), 10, "the guard's message box")
        self.assertEqual(guard_lines(self.desktop, first) + guard_lines(self.desktop, second), [])

    def test_a_runtime_folder_open_to_others_holds_no_lock(self):
        # The home cannot hold the lock, and the session's runtime folder is not private:
        # a lock there could be taken away or held by others. The clock starts without one
        # and says why, and leaves nothing in that folder.
        cases = [("anybody may write it, sticky", 0o1777, None), ("anybody may write it", 0o777, None),
                 ("its group may write it", 0o770, None)]
        if os.geteuid() == 0:
            cases.append(("a group of other users may write it", 0o770, NOBODY))
        for what, mode, group in cases:
            with self.subTest(what):
                runtime = os.path.join(self.desktop.tmp, "runtime-%d" % len(os.listdir(self.desktop.tmp)))
                os.mkdir(runtime)
                os.chmod(runtime, mode)
                if group is not None:
                    os.chown(runtime, -1, group)
                program = self.start_with_home("no-such-home", {"XDG_RUNTIME_DIR": runtime})
                program.wait_window(124, 86)
                self.assertEqual(os.listdir(runtime), [], "the lock was taken in a runtime folder that " + what)
                lines = harness.wait_until(lambda: guard_lines(self.desktop, program), 10, "the guard's line")
                self.assertEqual(len(lines), 1, lines)
                program.stop()

    def test_a_lock_file_that_is_not_the_users_own_is_replaced(self):
        folder = os.path.join(self.desktop.env["HOME"], ".local", "state", "tokibako")
        lock = os.path.join(folder, "instance.lock")
        target = os.path.join(self.desktop.tmp, "linked-lock")
        with open(target, "w") as f:
            f.write("left alone\n")
        cases = [("a link", lambda: os.symlink(target, lock))]
        if os.geteuid() == 0:
            cases.append(("another user's file, held locked", self.plant_held_lock))
        for what, plant in cases:
            with self.subTest(what):
                os.makedirs(folder, exist_ok=True)
                if os.path.lexists(lock):
                    os.remove(lock)
                # The folder was open to others once; it is closed now, what they left stays.
                os.chmod(folder, 0o777)
                plant()
                first, _ = self.desktop.start_clock()
                self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700)
                st = os.lstat(lock)
                self.assertEqual((oct(st.st_mode), st.st_uid), (oct(0o100600), os.geteuid()))
                with open(target) as f:
                    self.assertEqual(f.read(), "left alone\n")
                second = self.second_copy_with_its_box()
                second.popen.send_signal(signal.SIGTERM)
                second.wait_exit(10)
                self.assert_record_untouched(second)
                self.assertEqual(guard_lines(self.desktop, first), [])
                first.stop()

    def plant_held_lock(self):
        """Another user's instance.lock, which a process of that user holds locked."""
        lock = os.path.join(self.desktop.env["HOME"], ".local", "state", "tokibako", "instance.lock")
        fd = os.open(lock, os.O_RDWR | os.O_CREAT | os.O_EXCL, 0o644)
        os.chown(lock, NOBODY, NOBODY)
        ready_r, ready_w = os.pipe()
        stay_r, stay_w = os.pipe()
        pid = os.fork()
        if pid == 0:
            try:
                os.close(ready_r)
                os.close(stay_w)
                os.setgroups([])
                os.setgid(NOBODY)
                os.setuid(NOBODY)
                fcntl.flock(fd, fcntl.LOCK_EX)
                os.write(ready_w, b"x")
                os.read(stay_r, 1)  # holds the lock until the test lets go
            finally:
                os._exit(0)
        os.close(fd)
        os.close(ready_w)
        os.close(stay_r)
        self.assertEqual(os.read(ready_r, 1), b"x")
        os.close(ready_r)
        self.addCleanup(os.waitpid, pid, 0)
        self.addCleanup(os.close, stay_w)

    def test_ten_copies_started_at_once_give_one_clock_window(self):
        exe = os.path.join(self.desktop.program_folder(), "tokibako")
        # Ten children wait on one pipe; a single write of ten bytes lets them all go.
        starter = subprocess.Popen([sys.executable, "-c", START_AT_ONCE, exe, "10"], env=self.desktop.env,
                                   cwd=self.desktop.tmp, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(starter.wait, 10)
        self.addCleanup(starter.stdout.close)
        pids = [int(starter.stdout.readline()) for _ in range(10)]
        for pid in pids:
            self.addCleanup(kill_quietly, pid)
        programs = [harness.Program(self.desktop, Started(pid), None) for pid in pids]

        def boxes():
            return len(guard_boxes(self.desktop))
        harness.wait_until(lambda: boxes() == 9, 30, "nine guard boxes")
        clocks = [w for p in programs for w in p.windows() if self.desktop.geometry(w)[2:] == (124, 86)]
        self.assertEqual(len(clocks), 1)
        self.assertEqual(boxes(), 9)

    def without_a_tray(self):
        """openbox in icewm's place: it has no notification area, so that once the clock is
        hidden nothing but a second start could show it."""
        self.desktop.wm.terminate()
        self.desktop.wm.wait(10)
        self.desktop.start_window_manager(("openbox",))

    def hide_and_bring_back_by_a_second_start(self, first, clock):
        x, y, w, h = self.desktop.geometry(clock)
        self.desktop.double_click(x + w // 2, y + h // 2)
        harness.wait_until(lambda: not self.desktop.is_viewable(clock), 10, "the clock hidden")
        answer_second_start(self)
        harness.wait_until(lambda: self.desktop.is_viewable(clock), 10, "the clock shown again")
        self.assertTrue(first.running())

    def test_a_hidden_clock_on_a_desktop_without_a_tray_comes_back_after_a_second_start(self):
        self.without_a_tray()
        self.hide_and_bring_back_by_a_second_start(*self.desktop.start_clock())

    def test_after_a_crash_a_second_start_still_brings_the_hidden_clock_back(self):
        # A copy killed on the spot leaves its request socket behind, bound to nothing.
        self.without_a_tray()
        crashed, _ = self.desktop.start_clock()
        socket = os.path.join(self.desktop.env["HOME"], ".local", "state", "tokibako", "instance.sock")
        harness.wait_until(lambda: os.path.exists(socket), 10, "the request socket")
        crashed.popen.send_signal(signal.SIGKILL)
        self.assertEqual(crashed.wait_exit(10), -signal.SIGKILL)
        self.assertTrue(os.path.exists(socket))
        self.hide_and_bring_back_by_a_second_start(*self.desktop.start_clock())

    def test_a_second_start_brings_the_clock_back_though_a_tray_could(self):
        from test_tray import click_on, face_shown, tray_icon
        first, clock = self.desktop.start_clock()
        icon = harness.wait_until(lambda: tray_icon(self.desktop, first), 10, "the icon in the tray")
        cover = harness.start_client(self, self.desktop, ["xclock", "-geometry", "300x300+600+300"], "xclock")

        def above_cover():
            order = self.desktop.stacking()
            return order.index(clock) > order.index(cover)

        for before in ("hidden", "behind another window"):
            with self.subTest(clock=before):
                if before == "hidden":
                    click_on(self.desktop, clock, repeat=2)
                    harness.wait_until(lambda: not self.desktop.is_viewable(clock), 10, "the clock hidden")
                else:
                    if not self.desktop.is_viewable(clock):
                        click_on(self.desktop, icon, repeat=2)
                        harness.wait_until(lambda: self.desktop.is_viewable(clock), 10, "the clock shown")
                    # xclock in front and active: the window manager gives it back the
                    # focus, and its place in front, when the guard's box has gone.
                    self.desktop.xdotool("windowactivate", "--sync", cover)
                    self.desktop.xdotool("windowraise", cover)
                    harness.wait_until(lambda: not above_cover(), 10, "xclock over the clock")
                answer_second_start(self)
                harness.wait_until(lambda: self.desktop.is_viewable(clock) and above_cover(), 10,
                                   "the clock shown in front")
                harness.wait_until(lambda: face_shown(self.desktop, icon) == "normal", 10, "the smiling face")
        self.assertTrue(first.running())

    def test_requests_that_come_together_each_show_the_clock(self):
        # openbox has no notification area: nothing but the requests can show the clock.
        self.desktop.wm.terminate()
        self.desktop.wm.wait(10)
        self.desktop.start_window_manager(("openbox",))
        first, clock = self.desktop.start_clock()
        x, y, w, h = self.desktop.geometry(clock)
        for count in (2, 3):
            with self.subTest(requests=count):
                self.desktop.double_click(x + w // 2, y + h // 2)
                harness.wait_until(lambda: not self.desktop.is_viewable(clock), 10, "the clock hidden")
                # The clock is busy while the requests come (as it is for a moment when a
                # launcher is clicked twice): they wait for it together.
                first.popen.send_signal(signal.SIGSTOP)
                try:
                    for n in range(count):
                        answer_second_start(self, "second-%d" % n)
                finally:
                    first.popen.send_signal(signal.SIGCONT)
                harness.wait_until(lambda: self.desktop.is_viewable(clock), 10, "the clock shown")
                # The requests were all taken in at once, before the clock showed: once the
                # face's menu, asked for after them, is up, every one of them has been seen.
                before = set(first.windows())
                self.desktop.click(x + w // 2, y + h // 2, button=3)
                harness.wait_until(lambda: set(first.windows()) - before, 10, "the face's menu")
                self.assertTrue(self.desktop.is_viewable(clock))
                self.desktop.key("Escape")
                harness.wait_until(lambda: not set(first.windows()) - before, 10, "the menu closed")
        self.assertTrue(first.running())

    def test_a_start_without_a_session_bus_runs_no_program(self):
        self.desktop.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        # Whatever the program starts inherits its environment, and so this mark.
        mark = "TOKIBAKO_E2E_MARK=" + self.desktop.tmp
        self.addCleanup(lambda: [kill_quietly(pid) for pid in bus_programs(mark)])
        program = self.desktop.start("tokibako", extra_env=dict([mark.split("=", 1)]))
        clock = program.wait_window(124, 86)
        # A right click opens the tray menu: by then the toolkit's start is long over.
        x, y, w, h = self.desktop.geometry(clock)
        self.desktop.click(x + w // 2, y + h // 2, button=3)
        harness.wait_until(lambda: len(program.windows()) > 1, 10, "the menu")
        self.desktop.key("Escape")
        self.assertEqual(bus_programs(mark), [])


def bus_programs(mark):
    """The D-Bus launchers and daemons whose environment holds the mark (a daemon leaves
    its parent, but not its environment)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % entry) as f:
                name = f.read().strip()
            with open("/proc/%s/environ" % entry, "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if name.startswith("dbus-") and mark.encode() in environ:
            found.append(int(entry))
    return found

START_AT_ONCE = """
import os, sys
exe, count = sys.argv[1], int(sys.argv[2])
r, w = os.pipe()
pids = []
for _ in range(count):
    pid = os.fork()
    if pid == 0:
        os.close(w)
        os.read(r, 1)
        os.execv(exe, [exe])
    pids.append(pid)
print("\\n".join(map(str, pids)), flush=True)
os.write(w, b"x" * count)
for pid in pids:
    os.waitpid(pid, 0)
"""


class Started:
    """A process started by another one, seen as the harness sees its own."""

    def __init__(self, pid):
        self.pid = pid


def kill_quietly(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass

if __name__ == "__main__":
    harness.main()
