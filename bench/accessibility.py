"""What a screen reader costs the clock: under its own Xvfb with icewm, a session bus and
the accessibility bus turned on, it runs side by side the clock without an accessibility
bus (no session bus: the toolkit's accessibility stays off, as on a desktop without
assistive technology) and the clock on the accessibility bus, first while nobody listens
there and then while a screen reader's stand-in listens to the changes of text and names
(and asks nothing back, as a reader does of a window it is not reading out); each with
the default face and with every readout. For each it prints the CPU time per minute over
all its threads and its wakes per second (voluntary context switches of all its
threads), as min / median / max over the runs, and the notices the listener heard.
--also DIR runs the clocks of another build beside them in the same runs. Not a test:
run bench/run.sh --accessibility."""
import argparse
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import a11y  # noqa: E402
import bench  # noqa: E402
import harness  # noqa: E402

FACES = [("default face", {}), ("every readout, title, hands", {"analogue": -1})]
NO_BUS, QUIET, HEARD = "no accessibility bus", "accessibility bus, nobody listening", "accessibility bus, reader listening"


def measure(rows, warmup, duration):
    """{name: (cpu ms/min, wakes/s)} of each (name, pid) over the duration, after the warm-up."""
    time.sleep(warmup)
    before = {pid: (bench.cpu_ns(pid), bench.wakes(pid)) for _, pid in rows}
    t0 = time.monotonic()
    time.sleep(duration)
    elapsed = time.monotonic() - t0
    after = {pid: (bench.cpu_ns(pid), bench.wakes(pid)) for _, pid in rows}
    return {name: ((after[pid][0] - before[pid][0]) / 1e6 * 60.0 / elapsed,
                   (after[pid][1] - before[pid][1]) / elapsed) for name, pid in rows}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="the Release build folder")
    parser.add_argument("--also", help="folder of another build whose clocks run beside, in the same runs")
    parser.add_argument("--runs", type=int, default=3, help="side-by-side runs (default 3)")
    parser.add_argument("--duration", type=float, default=60, help="seconds measured per run (default 60)")
    parser.add_argument("--warmup", type=float, default=5, help="seconds before measuring (default 5)")
    args = parser.parse_args()
    python = a11y.reader_python()
    if python is None:
        sys.exit("pyatspi is not installed (Debian package python3-pyatspi)")
    builds = [("", os.path.abspath(args.bin))] + ([(bench.ALSO, os.path.abspath(args.also))] if args.also else [])

    desktop = a11y.AccessibleDesktop()
    runs, heard, alive, names = [], [], True, []
    try:
        b = bench.Bench(desktop, None, builds[0][1])
        for _ in range(args.runs):
            # Each clock, one without the session bus and one on it, first while nobody
            # listens on the accessibility bus and then while the reader's stand-in does.
            off, on, programs = [], [], []
            for prefix, source in builds:
                for face, fields in FACES:
                    for rows, bus in ((off, False), (on, True)):
                        slot = len(programs)
                        folder = b.folder(source, left=1500 + 2400 * (slot % 6), top=1500 + 2400 * (slot // 6),
                                          **fields)
                        saved = desktop.env.pop("DBUS_SESSION_BUS_ADDRESS")
                        if bus:
                            desktop.env["DBUS_SESSION_BUS_ADDRESS"] = saved
                        try:
                            program, _ = b.start_clock(folder)
                        finally:
                            desktop.env["DBUS_SESSION_BUS_ADDRESS"] = saved
                        programs.append(program)
                        rows.append(("%stokibako: %s; " % (prefix, face), program.pid))
            try:
                quiet = measure([(n + NO_BUS, pid) for n, pid in off] + [(n + QUIET, pid) for n, pid in on],
                                args.warmup, args.duration)
                listener = subprocess.Popen([python, a11y.READER, "count", str(args.warmup + args.duration + 5)],
                                            env=desktop.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                try:
                    quiet.update(measure([(n + HEARD, pid) for n, pid in on], args.warmup, args.duration))
                finally:
                    heard.append(json.loads(listener.communicate(timeout=60)[0] or b"0"))
                runs.append(quiet)
                alive &= all(p.running() for p in programs)
            finally:
                for p in programs:
                    bench.stop(p)
            names = [n + way for (n, _), way in
                     ((row, way) for pair in zip(off, on) for row, way in
                      ((pair[0], NO_BUS), (pair[1], QUIET), (pair[1], HEARD)))]
    finally:
        desktop.close()

    print("Tokibako accessibility benchmark: Xvfb %dx%d with icewm and the accessibility bus; "
          "%d side-by-side runs of %.0f s after %.0f s of warm-up" % (desktop.width, desktop.height, args.runs,
                                                                      args.duration, args.warmup))
    for prefix, source in builds:
        print("Programs%s: %s" % (" " + prefix.strip() if prefix else "", source))
    print("Figures are min/median/max over the runs.")
    print()
    print("%-70s %20s %15s" % ("program", "CPU ms/min", "wakes/s"))
    for name in names:
        print("%-70s %20s %15s" % (name, bench.spread([r[name][0] for r in runs]),
                                   bench.spread([r[name][1] for r in runs], "%.2f")))
    print()
    print("Notices of changed text the listener heard from the clocks on the bus, per run (its warm-up "
          "included): %s" % " ".join(str(n) for n in heard))
    if not alive:
        print("A program ended during a measurement: the figures are not valid.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
