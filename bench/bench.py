"""Tokibako's benchmark: under its own Xvfb with icewm it runs, side by side, the
clock with its default face, the floor (a program that wakes every 100 ms and does
nothing), xclock -digital -update 1 and @kei, and prints for each the CPU time per
minute over all its threads and its peak resident memory; then the time from the
clock's start to its first face on the screen. Not a test: run bench/run.sh."""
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

CPU_TARGET = 5.0       # times the floor
RSS_TARGET_MIB = 32.0
FACE_TARGET_MS = 200.0
CLOCK_SIZE = (124, 86)
# The face's text inside the 3-pixel frame of the clock window at the top-left corner,
# left of the corner buttons: the white title, the black readouts and the back colour.
FACE_RECT = (3, 3, 100, 80)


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


def status_field(pid, name):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(name + ":"):
                return line.split()[1]
    return "0"


def peak_rss_mib(pid):
    return int(status_field(pid, "VmHWM")) / 1024.0


def threads(pid):
    return int(status_field(pid, "Threads"))


def write_settings(folder, **fields):
    with open(os.path.join(folder, "tokib.dat"), "wb") as f:
        f.write(harness.settings_bytes(creature=0, **fields))


def stop_clock(program):
    """Ends the clock as the desktop would, through its unload."""
    if program.running():
        program.popen.terminate()
        program.wait_exit(10)


def settings_are_loaded(desktop, folder):
    """Whether the clock applies the settings file: a stored position moves the window."""
    write_settings(folder, left=1500, top=1500)
    program, window = desktop.start_clock(folder)
    x, y, _, _ = desktop.geometry(window)
    stop_clock(program)
    write_settings(folder)
    return (x, y) == (100, 100)


def first_faces(desktop, folder, bin_dir, starts):
    helper = os.path.join(bin_dir, "bench", "first_face")
    times = []
    for _ in range(starts):
        write_settings(folder)
        out = subprocess.run([helper, *map(str, FACE_RECT), "5000", os.path.join(folder, "tokibako")],
                             env=desktop.env, cwd=desktop.tmp, stdout=subprocess.PIPE, timeout=30)
        times.append(float(out.stdout) if out.returncode == 0 else float("inf"))
        # The next start must find the corner bare again.
        harness.wait_until(lambda: not clock_windows(desktop), 10, "the clock window to go")
    write_settings(folder)
    return times


def clock_windows(desktop):
    out = desktop.run_tool("xdotool", "search", "--onlyvisible", "--class", "tokibako", check=False)
    return out.split()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="the Release build folder")
    parser.add_argument("--duration", type=float, default=60, help="seconds measured (default 60)")
    parser.add_argument("--warmup", type=float, default=10, help="seconds before measuring (default 10)")
    parser.add_argument("--starts", type=int, default=5, help="starts timed to the first face (default 5)")
    args = parser.parse_args()
    harness.BIN_DIR = os.path.abspath(args.bin)

    desktop = harness.Desktop()
    others = []
    try:
        folder = desktop.program_folder()
        loaded = settings_are_loaded(desktop, folder)
        faces = first_faces(desktop, folder, harness.BIN_DIR, args.starts)

        # Side by side: the clock with its default face, the floor, xclock and @kei.
        write_settings(folder)
        clock, _ = desktop.start_clock(folder)
        rows = [("tokibako (default face)", clock.pid)]
        floor = subprocess.Popen([os.path.join(harness.BIN_DIR, "bench", "floor")])
        others.append(floor)
        rows.insert(0, ("floor (wakes every 100 ms)", floor.pid))
        if shutil.which("xclock"):
            xclock = subprocess.Popen(["xclock", "-digital", "-update", "1"], env=desktop.env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            others.append(xclock)
            rows.append(("xclock -digital -update 1", xclock.pid))
        kei = desktop.start("@kei", folder)
        kei.wait_window(56, 9)
        rows.append(("@kei", kei.pid))
        rows.append(("(Xvfb: drawing of all clients)", desktop.xvfb.pid))

        time.sleep(args.warmup)
        before = {pid: cpu_ns(pid) for _, pid in rows}
        t0 = time.monotonic()
        time.sleep(args.duration)
        elapsed = time.monotonic() - t0
        after = {pid: cpu_ns(pid) for _, pid in rows}
        per_minute = {pid: (after[pid] - before[pid]) / 1e6 * 60.0 / elapsed for _, pid in rows}
        rss = {pid: peak_rss_mib(pid) for _, pid in rows}
        count = {pid: threads(pid) for _, pid in rows}
        alive = clock.running()
    finally:
        for p in others:
            p.kill()
            p.wait(5)
        desktop.close()

    floor_cpu = per_minute[floor.pid]
    print("Tokibako benchmark: Xvfb %dx%d with icewm; %.0f s measured after %.0f s of warm-up; build %s"
          % (desktop.width, desktop.height, elapsed, args.warmup, harness.BIN_DIR))
    if loaded:
        print("Settings file: loaded. Default face: 24-hour time, date, .beat, uptime and title; "
              "no analogue clock, no creature.")
    else:
        print("Settings file: NOT loaded yet by this build, so the design check marks stand "
              "(12-hour time, analogue clock and creature shown, as well as date, .beat, uptime and title).")
    print()
    print("%-32s %12s %9s %14s %8s" % ("program", "CPU ms/min", "x floor", "peak RSS MiB", "threads"))
    for name, pid in rows:
        ratio = per_minute[pid] / floor_cpu if floor_cpu > 0 else float("nan")
        print("%-32s %12.1f %9.1f %14.1f %8d" % (name, per_minute[pid], ratio, rss[pid], count[pid]))
    print()
    finite = [t for t in faces if t != float("inf")]
    shown = " ".join("%.0f" % t if t != float("inf") else "none" for t in faces)
    if finite:
        print("First face after start (ms), %d starts: %s; median %.0f, worst %.0f"
              % (len(faces), shown, statistics.median(finite), max(faces)))
    else:
        print("First face after start: no face within 5 s in %d starts" % len(faces))
    print()
    ratio = per_minute[clock.pid] / floor_cpu if floor_cpu > 0 else float("inf")
    worst_face = max(faces) if faces else float("inf")
    checks = [
        ("CPU at most %.0f x floor" % CPU_TARGET, "%.1f x" % ratio, ratio <= CPU_TARGET),
        ("peak RSS at most %.0f MiB" % RSS_TARGET_MIB, "%.1f MiB" % rss[clock.pid], rss[clock.pid] <= RSS_TARGET_MIB),
        ("first face within %.0f ms" % FACE_TARGET_MS, "worst %.0f ms" % worst_face, worst_face <= FACE_TARGET_MS),
    ]
    for what, value, ok in checks:
        print("Target %-28s %-14s %s" % (what + ":", value, "met" if ok else "MISSED"))
    if not alive:
        print("The clock ended during the measurement: the figures are not valid.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
