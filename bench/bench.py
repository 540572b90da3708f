"""Tokibako's benchmark: under its own Xvfb with icewm it runs, side by side, the floor
(a program that wakes every 100 ms and does nothing), a Qt reference (one 118 x 80
widget and a 100 ms QTimer, nothing drawn), xclock -digital -update 1, the clock with
its default face, with the creature shown, and with every readout, the title and the
analogue hands shown, and @kei. For each it prints the CPU time per minute over all
its threads, its wakes per second (voluntary context switches of all its threads), its
ratio to the floor and to the Qt reference of the same run, its peak
resident and its private (anonymous) memory, as min / median / max over the runs.
Then the time from the clock's start to its first face on the screen, and how long
after the real second the seconds digit changes on the screen. Not a test: run
bench/run.sh."""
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

    def start_clock(self, folder):
        """Starts a clock of its own: its own lock folder, so that several run at once."""
        # The single-instance lock lives in the home folder, so each clock gets a home too.
        runtime = os.path.join(self.desktop.tmp, "runtime-%s" % os.path.basename(folder))
        home = os.path.join(self.desktop.tmp, "home-%s" % os.path.basename(folder))
        for path in (runtime, home):
            os.makedirs(path, 0o700, exist_ok=True)
        program = self.desktop.start("tokibako", folder, extra_env={
            "XDG_RUNTIME_DIR": runtime, "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")})
        window = program.wait_window(*CLOCK_OUTER)
        return program, window

    def settings_are_loaded(self):
        """Whether the clock applies the settings file: a stored position moves the window."""
        folder = self.folder(left=1500, top=1500)
        program, window = self.start_clock(folder)
        x, y, _, _ = self.desktop.geometry(window)
        stop(program)
        return (x, y) == (100, 100)

    def first_faces(self, starts):
        helper = os.path.join(self.helpers, "first_face")
        folder = self.folder()
        times = []
        for _ in range(starts):
            out = subprocess.run([helper, *map(str, FACE_RECT), "5000", os.path.join(folder, "tokibako")],
                                 env=self.desktop.env, cwd=self.desktop.tmp, stdout=subprocess.PIPE, timeout=30)
            times.append(float(out.stdout) if out.returncode == 0 else float("inf"))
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

    def cpu_run(self, duration, warmup):
        """One side-by-side run of every configuration:
        {name: (cpu ms/min, peak RSS, private, threads, wakes/s)}."""
        rows, others, programs = [], [], []
        floor = subprocess.Popen([os.path.join(self.helpers, "floor")])
        others.append(floor)
        rows.append(("floor (wakes every 100 ms)", floor.pid))
        ref = subprocess.Popen([os.path.join(self.helpers, "qt_reference")], env=self.desktop.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        others.append(ref)
        rows.append(("Qt reference (118x80, 100 ms)", ref.pid))
        if shutil.which("xclock"):
            xclock = subprocess.Popen(["xclock", "-digital", "-update", "1"], env=self.desktop.env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            others.append(xclock)
            rows.append(("xclock -digital -update 1", xclock.pid))
        builds = [("", None)] + ([(ALSO, self.also)] if self.also else [])
        for row, (prefix, source) in enumerate(builds):
            for i, (name, fields) in enumerate(CLOCKS):
                program, _ = self.start_clock(self.folder(source, left=1500 + 2400 * i, top=1500 + 2400 * row,
                                                          **fields))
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


# The clock's configurations, by their settings fields.
CLOCKS = [
    ("tokibako: default face", {}),
    ("tokibako: creature shown", {"creature": -1}),
    ("tokibako: every readout, title, hands", {"analogue": -1}),
]
FLOOR = "floor (wakes every 100 ms)"
ALSO = "[also] "
REFERENCE = "Qt reference (118x80, 100 ms)"


def spread(values, fmt="%.1f"):
    finite = [v for v in values if v == v and v != float("inf")]
    if not finite:
        return "-"
    return "/".join(fmt % v for v in (min(finite), statistics.median(finite), max(finite)))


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
    args = parser.parse_args()
    helpers = os.path.join(os.path.abspath(args.bin), "bench")
    programs = os.path.abspath(args.programs or args.bin)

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
    print("Programs measured: %s; helpers: %s" % (programs, helpers))
    if args.also:
        print("Rows marked %s: %s, in the same runs (CPU, memory only)" % (ALSO.strip(), os.path.abspath(args.also)))
    if not loaded:
        print("Settings file: NOT loaded by this build, so the configurations below are not what they say.")
    print("Figures are min/median/max over the runs; ratios are taken within each run.")
    print()
    print("%-38s %20s %15s %15s %15s %15s %15s %4s" % ("program", "CPU ms/min", "wakes/s", "x floor",
                                                       "x Qt reference", "peak RSS MiB", "private MiB", "thr"))
    ratio = {}
    for name in names:
        cpu = [r[name][0] for r in runs]
        floor_x = [r[name][0] / r[FLOOR][0] if r[FLOOR][0] > 0 else float("nan") for r in runs]
        ref_x = [r[name][0] / r[REFERENCE][0] if r[REFERENCE][0] > 0 else float("nan") for r in runs]
        ratio[name] = (floor_x, ref_x)
        print("%-38s %20s %15s %15s %15s %15s %15s %4d" % (
            name, spread(cpu), spread([r[name][4] for r in runs], "%.2f"), spread(floor_x, "%.2f"),
            spread(ref_x, "%.2f"),
            spread([r[name][1] for r in runs]), spread([r[name][2] for r in runs], "%.2f"),
            runs[-1][name][3]))
    print()
    finite = [t for t in faces if t != float("inf")]
    shown = " ".join("%.0f" % t if t != float("inf") else "none" for t in faces)
    print("First face after start (ms), %d starts: %s; min/median/max %s" % (len(faces), shown, spread(faces, "%.0f")))
    all_flips = [f for run in flips for f in run]
    print("Seconds digit on screen after the real second (ms), %d changes: per-run medians %s; "
          "median %.1f, max %.1f" % (len(all_flips), " ".join("%.1f" % statistics.median(r) for r in flips if r),
                                     statistics.median(all_flips) if all_flips else float("nan"),
                                     max(all_flips) if all_flips else float("nan")))
    print()

    def med(values):
        finite = [v for v in values if v == v]
        return statistics.median(finite) if finite else float("inf")

    default, creature, every = (name for name, _ in CLOCKS)
    rss = med([r[default][1] for r in runs])

    def woken(name):
        return med([r[name][4] for r in runs])
    checks = [
        ("default face <= 2.2 wakes/s", "%.2f /s" % woken(default), woken(default) <= 2.2),
        ("default face <= 1 x floor", "%.2f x" % med(ratio[default][0]), med(ratio[default][0]) <= 1),
        ("default face <= 0.7 x Qt reference", "%.2f x" % med(ratio[default][1]), med(ratio[default][1]) <= 0.7),
        ("every readout <= 2.2 wakes/s", "%.2f /s" % woken(every), woken(every) <= 2.2),
        ("every readout <= 1.2 x floor", "%.2f x" % med(ratio[every][0]), med(ratio[every][0]) <= 1.2),
        ("creature shown <= 4 x floor", "%.2f x" % med(ratio[creature][0]), med(ratio[creature][0]) <= 4),
        ("@kei <= 1.1 wakes/s", "%.2f /s" % woken("@kei"), woken("@kei") <= 1.1),
        ("@kei <= 0.5 x floor", "%.2f x" % med(ratio["@kei"][0]), med(ratio["@kei"][0]) <= 0.5),
        ("seconds flip median <= 2 ms", "%.1f ms" % med(all_flips), med(all_flips) <= 2),
        ("seconds flip max <= 10 ms", "%.1f ms" % max(all_flips or [float("inf")]),
         max(all_flips or [float("inf")]) <= 10),
        ("peak RSS <= 31 MiB", "%.1f MiB" % rss, rss <= 31),
        ("first face median <= 50 ms", "%.0f ms" % med(finite), med(finite) <= 50),
    ]
    for what, value, ok in checks:
        print("Target %-36s %-12s %s" % (what + ":", value, "met" if ok else "MISSED"))
    if not alive:
        print("A program ended during a measurement: the figures are not valid.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
