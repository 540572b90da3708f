"""Profiles the clock (or @kei) under its own Xvfb with icewm, for a developer's eyes:
callgrind's instruction counts over a stretch of steady ticking, or perf with DWARF call
graphs. Not a test and not the benchmark.

  python3 bench/profile.py --bin BUILD [--tool callgrind|perf] [--seconds 20]
                           [--creature] [--all] [--kei] [--out FOLDER]
"""
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import harness  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True)
    parser.add_argument("--tool", choices=("callgrind", "perf"), default="callgrind")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--warmup", type=float, default=5)
    parser.add_argument("--creature", action="store_true", help="the creature shown")
    parser.add_argument("--all", action="store_true", help="every readout, title and hands shown")
    parser.add_argument("--kei", action="store_true", help="profile @kei instead of the clock")
    parser.add_argument("--out", default=".", help="folder for the profile")
    args = parser.parse_args()
    harness.BIN_DIR = os.path.abspath(args.bin)
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)

    desktop = harness.Desktop()
    try:
        folder = desktop.program_folder()
        fields = dict(creature=-1 if args.creature else 0)
        if args.all:
            fields.update(analogue=-1, creature=0)
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(**fields))
        exe = os.path.join(folder, "@kei" if args.kei else "tokibako")
        name = "kei" if args.kei else "creature" if args.creature else "all" if args.all else "default"
        if args.tool == "callgrind":
            stem = os.path.join(out, "callgrind.%s" % name)
            cmd = ["valgrind", "--tool=callgrind", "--instr-atstart=no", "--dump-instr=yes",
                   "--callgrind-out-file=%s.%%p" % stem, exe]
        else:
            cmd = [exe]
        program = subprocess.Popen(cmd, env=desktop.env, cwd=desktop.tmp,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(args.warmup + (10 if args.tool == "callgrind" else 0))
        if args.tool == "callgrind":
            subprocess.run(["callgrind_control", "-i", "on", str(program.pid)], check=True,
                           stdout=subprocess.DEVNULL)
            time.sleep(args.seconds)
            subprocess.run(["callgrind_control", "-d", str(program.pid)], check=True,
                           stdout=subprocess.DEVNULL)
            time.sleep(1)
            program.kill()
            program.wait()
            print("callgrind profile(s): %s.%d*" % (stem, program.pid))
        else:
            data = os.path.join(out, "perf.%s.data" % name)
            subprocess.run(["perf", "record", "-q", "-F", "2000", "--call-graph", "dwarf", "-o", data,
                            "-p", str(program.pid), "--", "sleep", str(args.seconds)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            program.kill()
            program.wait()
            print("perf data: %s" % data)
    finally:
        desktop.close()


if __name__ == "__main__":
    main()
