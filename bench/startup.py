#!/usr/bin/env python3
"""Whole runs that show nothing on a screen, against /bin/true: --version, --help, and
--output of CGAC0 and IBM8514HI into a directory on tmpfs (/dev/shm).

Usage: startup.py BUILD_DIR [RUNS]    (default: 21 runs of each)
       TESTCARD=PATH measures another testcard.

Each command and /bin/true run in turn, A B A B ..., started with posix_spawn and timed
from just before the start until the child is reaped; the ratio is taken pair by pair.
Prints the min and median of each command's wall time and of the ratios.
"""

import os
import shutil
import sys
import tempfile
import time

from xvfb import program, summary


def timed(argv):
    devnull = os.open(os.devnull, os.O_RDWR)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, 0), (os.POSIX_SPAWN_DUP2, devnull, 1),
               (os.POSIX_SPAWN_DUP2, devnull, 2)]
    start = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status = os.waitpid(pid, 0)
    end = time.perf_counter_ns()
    os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{argv} ended with status {status}")
    return (end - start) / 1e6


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 21
    testcard = program(build)
    true = shutil.which("true") or "/bin/true"
    with tempfile.TemporaryDirectory(dir="/dev/shm") as tmp:
        png = os.path.join(tmp, "card.png")
        cases = [
            ("--version", [testcard, "--version"]),
            ("--help", [testcard, "--help"]),
            ("--output CGAC0", [testcard, "CGA", "CGAC0", "--time", "12:00:00", "--output", png]),
            ("--output IBM8514HI",
             [testcard, "IBM8514", "IBM8514HI", "--time", "12:00:00", "--output", png]),
        ]
        for name, argv in cases:
            timed(argv), timed([true])  # warm-up
            a, b, ratio = [], [], []
            for _ in range(runs):
                ta = timed(argv)
                tb = timed([true])
                a.append(ta)
                b.append(tb)
                ratio.append(ta / tb)
            (amin, amed), (bmin, bmed), (rmin, rmed) = summary(a), summary(b), summary(ratio)
            print(f"{name}: {amed:.2f} ms (min {amin:.2f}), /bin/true {bmed:.2f} ms "
                  f"(min {bmin:.2f}); ratio min {rmin:.2f} median {rmed:.2f} over {runs} pairs")


if __name__ == "__main__":
    main()
