"""Tokibako's benchmark: under its own Xvfb with icewm, pinned to a few cores, it runs
side by side the floor (a program that wakes every 100 ms and does nothing), a Qt
reference (one 118 x 80 widget and a 100 ms QTimer, nothing drawn), a Qt program at the
toolkit's limit (one 118 x 80 widget, a kernel timer on the wall second watched by a
socket notifier, two 6 x 9 direct puts a wake), a bare xcb program (a kernel timer on the
wall second and one 118 x 12 put a wake), xclock -digital -update 1, the clock with its
default face, with the creature shown, with every readout, the title and the analogue
hands shown, and with its default face on screens scaled by 1.5 and by 2, and @kei. For
each it prints the CPU time per minute over all its threads, its wakes per second
(voluntary context switches of all its threads), the CPU time of one wake, its ratio to
the floor and to the Qt reference of the same run, its peak resident and its private
(anonymous) memory, as min / median / max over the runs. Then the time from the clock's
start to its first face on the screen, how long after the real second the seconds digit
changes on the screen, and whether each target is met. Not a test: run bench/run.sh."""
import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import harness  # noqa: E402

# The face's text inside the 3-pixel frame of the clock window at the top-left corner,
# left of the corner buttons: the white title, the black readouts and the back colour.
FACE_RECT = (3, 3, 100, 80)
# The time line (y 150 twips, 12 pixels high, from x 120 twips) inside the frame.
TIME_LINE = (3 + 8, 3 + 10, 80, 12)
CLOCK_OUTER = (124, 86)
# @kei's own frame round its 56 x 9 client area: a 2-pixel border and a 15-pixel caption bar.
KEI_OUTER = (60, 28)


def cpu_ns(pid):
    """CPU time of every thread of the process so far, in nanoseconds."""
    total = 0
    for path in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended between listing and reading
    return total


def wakes(pid):
    """Voluntary context switches of every thread of the process so far: each is a sleep
    that something woke."""
    total = 0
    for path in glob.glob("/proc/%d/task/*/status" % pid):
        try:
            with open(path) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended between listing and reading
    return total


def status_field(pid, name):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(name + ":"):
                return line.split()[1]
    return "0"


def peak_rss_mib(pid):
    return int(status_field(pid, "VmHWM")) / 1024.0


def private_mib(pid):
    """Anonymous resident memory: the heap and stacks, what the program itself adds."""
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Anonymous:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return float("nan")


def threads(pid):
    return int(status_field(pid, "Threads"))


def write_settings(folder, **fields):
    with open(os.path.join(folder, "tokib.dat"), "wb") as f:
        f.write(harness.settings_bytes(**dict({"creature": 0}, **fields)))


def stop(program):
    """Ends a program as the desktop would, through its unload."""
    if program.running():
        program.popen.terminate()
        program.wait_exit(10)


def clock_windows(desktop):
    out = desktop.run_tool("xdotool", "search", "--onlyvisible", "--class", "tokibako", check=False)
    return out.split()


class Bench:
    def __init__(self, desktop, helpers, programs, also=None):
        self.desktop, self.helpers = desktop, helpers
        self.programs, self.also = programs, also
        harness.BIN_DIR = programs
        self.folders = 0

    def folder(self, source=None, **fields):
        """A private copy of the programs (of source, default the ones measured) with its own
        settings file."""
        self.folders += 1
        harness.BIN_DIR = source or self.programs
        try:
            folder = self.desktop.program_folder("bin%d" % self.folders)
        finally:
            harness.BIN_DIR = self.programs
        write_settings(folder, **fields)
        return folder

    def start_clock(self, folder, scale=1):
        """Starts a clock of its own: its own lock folder, so that several run at once; on a
        screen of the scale given (QT_SCALE_FACTOR)."""
        # The single-instance lock lives in the home folder, so each clock gets a home too.
        runtime = os.path.join(self.desktop.tmp, "runtime-%s" % os.path.basename(folder))
        home = os.path.join(self.desktop.tmp, "home-%s" % os.path.basename(folder))
        for path in (runtime, home):
            os.makedirs(path, 0o700, exist_ok=True)
        env = {"XDG_RUNTIME_DIR": runtime, "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")}
        if scale != 1:
            env["QT_SCALE_FACTOR"] = str(scale)
        program = self.desktop.start("tokibako", folder, extra_env=env)
        # Found by its width: at a fractional scale the height is the window manager's.
        window = program.wait_window(width=round(CLOCK_OUTER[0] * scale))
        return program, window

    def settings_are_loaded(self):
        """Whether the clock applies the settings file: a stored position moves the window."""
        folder = self.folder(left=1500, top=1500)
        program, window = self.start_clock(folder)
        x, y, _, _ = self.desktop.geometry(window)
        stop(program)
        return (x, y) == (100, 100)

    def first_faces(self, starts):
        """Milliseconds from each start to the first face on the screen, for the build measured
        and, in turns with it, the second build's."""
        helper = os.path.join(self.helpers, "first_face")
        builds = [self.folder()] + ([self.folder(self.also)] if self.also else [])
        times = [[] for _ in builds]
        for _ in range(starts):
            for folder, measured in zip(builds, times):
                out = subprocess.run([helper, *map(str, FACE_RECT), "5000", os.path.join(folder, "tokibako")],
                                     env=self.desktop.env, cwd=self.desktop.tmp, stdout=subprocess.PIPE, timeout=30)
                measured.append(float(out.stdout) if out.returncode == 0 else float("inf"))
                # The next start must find the corner bare again.
                harness.wait_until(lambda: not clock_windows(self.desktop), 10, "the clock window to go")
        return times

    def flips(self, count):
        """Milliseconds past the real second at which the time line changed on the screen."""
        program, window = self.start_clock(self.folder(left=1500, top=1500))
        x, y, _, _ = self.desktop.geometry(window)
        tx, ty, tw, th = TIME_LINE
        out = subprocess.run([os.path.join(self.helpers, "flip"), str(x + tx), str(y + ty), str(tw), str(th),
                              str(count)], env=self.desktop.env, stdout=subprocess.PIPE, timeout=count + 30)
        stop(program)
        # A change seen just before the second (a late one seen after the next) counts from its own second.
        return [float(v) if float(v) < 900 else float(v) - 1000 for v in out.stdout.split()]

    def start_other(self, rows, others, name, command):
        program = subprocess.Popen(command, env=self.desktop.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        others.append(program)
        rows.append((name, program.pid))

    def cpu_run(self, duration, warmup):
        """One side-by-side run of every configuration:
        {name: (cpu ms/min, peak RSS, private, threads, wakes/s)}."""
        rows, others, programs = [], [], []
        self.start_other(rows, others, FLOOR, [os.path.join(self.helpers, "floor")])
        self.start_other(rows, others, REFERENCE, [os.path.join(self.helpers, "qt_reference")])
        self.start_other(rows, others, QT_LIMIT, [os.path.join(self.helpers, "qt_limit")])
        self.start_other(rows, others, QT_LIMIT_TENTH, [os.path.join(self.helpers, "qt_limit"), "--every-100ms"])
        self.start_other(rows, others, XCB_BARE, [os.path.join(self.helpers, "xcb_bare")])
        if shutil.which("xclock"):
            self.start_other(rows, others, "xclock -digital -update 1", ["xclock", "-digital", "-update", "1"])
        builds = [("", None)] + ([(ALSO, self.also)] if self.also else [])
        for block, (prefix, source) in enumerate(builds):
            for name, fields, scale, (x, y) in CLOCKS:
                # Settings keep the place in twips of the unscaled pixel.
                place = dict(left=round(x / scale * 15), top=round((y + 420 * block) / scale * 15))
                program, _ = self.start_clock(self.folder(source, **place, **fields), scale)
                programs.append(program)
                rows.append((prefix + name, program.pid))
            kei = self.desktop.start("@kei", self.folder(source))
            kei.wait_window(*KEI_OUTER)
            programs.append(kei)
            rows.append((prefix + "@kei", kei.pid))
        rows.append(("(Xvfb: drawing of all clients)", self.desktop.xvfb.pid))
        try:
            time.sleep(warmup)
            before = {pid: (cpu_ns(pid), wakes(pid)) for _, pid in rows}
            t0 = time.monotonic()
            time.sleep(duration)
            elapsed = time.monotonic() - t0
            after = {pid: (cpu_ns(pid), wakes(pid)) for _, pid in rows}
            result = {}
            for name, pid in rows:
                result[name] = ((after[pid][0] - before[pid][0]) / 1e6 * 60.0 / elapsed, peak_rss_mib(pid),
                                private_mib(pid), threads(pid), (after[pid][1] - before[pid][1]) / elapsed)
            alive = all(p.running() for p in programs)
        finally:
            for p in others:
                p.kill()
                p.wait(5)
            for p in programs:
                stop(p)
        return result, alive, [name for name, _ in rows]


# The clock's configurations: their settings fields, the scale of their screen, and where
# their window stands, in the screen's pixels (a second build's a block lower).
DEFAULT, CREATURE, EVERY = ("tokibako: default face", "tokibako: creature shown",
                            "tokibako: every readout, title, hands")
SCALED = ("tokibako: default face at scale 1.5", "tokibako: default face at scale 2")
CLOCKS = [
    (DEFAULT, {}, 1, (20, 20)),
    (CREATURE, {"creature": -1}, 1, (170, 20)),
    (EVERY, {"analogue": -1}, 1, (320, 20)),
    (SCALED[0], {}, 1.5, (20, 140)),
    (SCALED[1], {}, 2, (240, 140)),
]
FLOOR = "floor (wakes every 100 ms)"
ALSO = "[also] "
REFERENCE = "Qt reference (118x80, 100 ms)"
QT_LIMIT = "Qt at its limit (wall second, 2 puts)"
QT_LIMIT_TENTH = "Qt at its limit (every 100 ms, 1 put)"
XCB_BARE = "bare xcb (wall second, 1 put)"


def cores_to_use(asked):
    """The cores the benchmark runs on: the list asked for ("12-14,3"), none for no pinning,
    or by default the last three of the machine's, so that all the programs measured meet
    the same caches and the same neighbours."""
    if asked == "none":
        return None
    if asked:
        cores = set()
        for part in asked.split(","):
            first, _, last = part.partition("-")
            cores.update(range(int(first), int(last or first) + 1))
        return sorted(cores)
    online = sorted(os.sched_getaffinity(0))
    return online[-3:] if len(online) > 3 else None


def spread(values, fmt="%.1f"):
    finite = [v for v in values if v == v and v != float("inf")]
    if not finite:
        return "-"
    return "/".join(fmt % v for v in (min(finite), statistics.median(finite), max(finite)))


def per_wake_us(row):
    """CPU microseconds of one wake: CPU per minute over the wakes in it."""
    cpu, wakes_per_s = row[0], row[4]
    return cpu * 1000.0 / 60.0 / wakes_per_s if wakes_per_s > 0 else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="the Release build folder (its bench/ holds the helpers)")
    parser.add_argument("--programs", help="folder of the tokibako and @kei measured (default: --bin)")
    parser.add_argument("--also", help="folder of another build whose clocks and @kei run beside, in the same runs")
    parser.add_argument("--runs", type=int, default=3, help="side-by-side runs (default 3)")
    parser.add_argument("--duration", type=float, default=60, help="seconds measured per run (default 60)")
    parser.add_argument("--warmup", type=float, default=5, help="seconds before measuring (default 5)")
    parser.add_argument("--starts", type=int, default=9, help="starts timed to the first face (default 9)")
    parser.add_argument("--flips", type=int, default=10, help="second changes timed per run (default 10)")
    parser.add_argument("--cores", help="cores to run on, as taskset lists them (default: the last three; "
                                        "none: not pinned)")
    args = parser.parse_args()
    helpers = os.path.join(os.path.abspath(args.bin), "bench")
    programs = os.path.abspath(args.programs or args.bin)
    cores = cores_to_use(args.cores)
    if cores:
        # Everything started from here on, the X server and the window manager included,
        # inherits the cores.
        os.sched_setaffinity(0, cores)

    desktop = harness.Desktop()
    try:
        bench = Bench(desktop, helpers, programs, os.path.abspath(args.also) if args.also else None)
        loaded = bench.settings_are_loaded()
        faces = bench.first_faces(args.starts)
        runs, alive, flips = [], True, []
        for _ in range(args.runs):
            result, ok, names = bench.cpu_run(args.duration, args.warmup)
            runs.append(result)
            alive &= ok
            flips.append(bench.flips(args.flips))
    finally:
        desktop.close()

    print("Tokibako benchmark: Xvfb %dx%d with icewm; %d side-by-side runs of %.0f s after %.0f s of warm-up"
          % (desktop.width, desktop.height, args.runs, args.duration, args.warmup))
    print("Pinned to cores %s" % ",".join(map(str, cores)) if cores else "Not pinned to cores")
    print("Programs measured: %s; helpers: %s" % (programs, helpers))
    if args.also:
        print("Rows marked %s: %s, in the same runs (CPU, memory only)" % (ALSO.strip(), os.path.abspath(args.also)))
    if not loaded:
        print("Settings file: NOT loaded by this build, so the configurations below are not what they say.")
    print("Figures are min/median/max over the runs; ratios are taken within each run.")
    print()
    print("%-44s %17s %17s %17s %15s %15s %15s %15s %4s" % (
        "program", "CPU ms/min", "wakes/s", "us per wake", "x floor", "x Qt reference", "peak RSS MiB",
        "private MiB", "thr"))
    ratio = {}
    for name in names:
        cpu = [r[name][0] for r in runs]
        floor_x = [r[name][0] / r[FLOOR][0] if r[FLOOR][0] > 0 else float("nan") for r in runs]
        ref_x = [r[name][0] / r[REFERENCE][0] if r[REFERENCE][0] > 0 else float("nan") for r in runs]
        ratio[name] = (floor_x, ref_x)
        print("%-44s %17s %17s %17s %15s %15s %15s %15s %4d" % (
            name, spread(cpu), spread([r[name][4] for r in runs], "%.2f"),
            spread([per_wake_us(r[name]) for r in runs], "%.0f"), spread(floor_x, "%.2f"), spread(ref_x, "%.2f"),
            spread([r[name][1] for r in runs]), spread([r[name][2] for r in runs], "%.2f"),
            runs[-1][name][3]))
    print()
    for prefix, measured in zip(("", ALSO), faces):
        shown = " ".join("%.0f" % t if t != float("inf") else "none" for t in measured)
        print("%sFirst face after start (ms), %d starts: %s; min/median/max %s"
              % (prefix, len(measured), shown, spread(measured, "%.0f")))
    finite = [t for t in faces[0] if t != float("inf")]
    all_flips = [f for run in flips for f in run]
    print("Seconds digit on screen after the real second (ms), %d changes: per-run medians %s; "
          "median %.1f, max %.1f" % (len(all_flips), " ".join("%.1f" % statistics.median(r) for r in flips if r),
                                     statistics.median(all_flips) if all_flips else float("nan"),
                                     max(all_flips) if all_flips else float("nan")))
    print()

    def med(values):
        finite = [v for v in values if v == v]
        return statistics.median(finite) if finite else float("inf")

    def woken(name):
        return med([r[name][4] for r in runs])

    def per_wake_x(name, other):
        """The median over the runs of one wake's cost against another program's wake in the same run."""
        return med([per_wake_us(r[name]) / per_wake_us(r[other]) for r in runs])

    def build_checks(p):
        """The targets, for the build whose rows carry the prefix."""
        rss = med([r[p + DEFAULT][1] for r in runs])
        private = med([r[p + DEFAULT][2] for r in runs])
        return [
            ("default face <= 1.2 x Qt at its limit, a wake", per_wake_x(p + DEFAULT, QT_LIMIT), "%.2f x", 1.2),
            ("creature shown <= 1.0 x Qt reference", med(ratio[p + CREATURE][1]), "%.2f x", 1.0),
            ("creature shown <= 1.2 x Qt at its limit, 100 ms", per_wake_x(p + CREATURE, QT_LIMIT_TENTH), "%.2f x",
             1.2),
            ("scale 1.5 <= 1.3 x scale 1, a wake", per_wake_x(p + SCALED[0], p + DEFAULT), "%.2f x", 1.3),
            ("scale 2 <= 1.3 x scale 1, a wake", per_wake_x(p + SCALED[1], p + DEFAULT), "%.2f x", 1.3),
            ("default face <= 2.2 wakes/s", woken(p + DEFAULT), "%.2f /s", 2.2),
            ("default face <= 1 x floor", med(ratio[p + DEFAULT][0]), "%.2f x", 1),
            ("default face <= 0.7 x Qt reference", med(ratio[p + DEFAULT][1]), "%.2f x", 0.7),
            ("every readout <= 2.2 wakes/s", woken(p + EVERY), "%.2f /s", 2.2),
            ("every readout <= 1.2 x floor", med(ratio[p + EVERY][0]), "%.2f x", 1.2),
            ("scale 1.5 <= 2.2 wakes/s", woken(p + SCALED[0]), "%.2f /s", 2.2),
            ("scale 2 <= 2.2 wakes/s", woken(p + SCALED[1]), "%.2f /s", 2.2),
            ("creature shown <= 10.1 wakes/s", woken(p + CREATURE), "%.2f /s", 10.1),
            ("creature shown <= 4 x floor", med(ratio[p + CREATURE][0]), "%.2f x", 4),
            ("@kei <= 1.1 wakes/s", woken(p + "@kei"), "%.2f /s", 1.1),
            ("@kei <= 0.5 x floor", med(ratio[p + "@kei"][0]), "%.2f x", 0.5),
            # Of the peak, 27 MiB are pages of files: the toolkit's libraries and those they
            # load (ICU, D-Bus and systemd's libraries under it), and the tables of the two
            # Japanese fonts; what the program adds is its private memory, held below.
            ("peak RSS <= 32 MiB", rss, "%.1f MiB", 32),
            ("private memory <= 4.1 MiB", private, "%.2f MiB", 4.1),
        ]
    checks = build_checks("")
    also = build_checks(ALSO) if args.also else None
    checks += [
        ("seconds flip median <= 1 ms", med(all_flips), "%.1f ms", 1),
        ("seconds flip max <= 10 ms", max(all_flips or [float("inf")]), "%.1f ms", 10),
        ("first face median <= 30 ms", med(finite), "%.0f ms", 30),
    ]
    if also:
        also.append(None)
        also.append(None)
        also.append(("", med([t for t in faces[1] if t != float("inf")]), "%.0f ms", 30))
    for i, (what, value, fmt, limit) in enumerate(checks):
        beside = "   [also] %s" % (fmt % also[i][1]) if also and i < len(also) and also[i] else ""
        print("Target %-48s %-12s %-7s%s" % (what + ":", fmt % value, "met" if value <= limit else "MISSED", beside))
    if not alive:
        print("A program ended during a measurement: the figures are not valid.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
