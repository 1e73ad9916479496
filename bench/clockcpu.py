#!/usr/bin/env python3
"""The CPU that the clock costs while the card runs full screen on Xvfb.

Usage: clockcpu.py BUILD_DIR [RUNS] [SECONDS] [WxH ...]
       TESTCARD=PATH measures another testcard with these tools, CARD="VGA --native"
       runs it with other words (default: VGA).
       (defaults: 5 runs of 30 s at 3840x2160 and 1920x1080)

Each run starts testcard (VGA, full screen, or the words of CARD) on a server of its
own, lets it settle for 3 s, then reads the process's CPU time twice, SECONDS apart:
from /proc/PID/stat (user + system, in clock ticks of 10 ms) and, finer, from the
scheduler's count of every thread (/proc/PID/task/*/schedstat, nanoseconds). Prints
each run as a share of one core, then the min and median over the runs.
"""

import glob
import os
import sys
import time

from xvfb import summary, xvfb


def ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def nanoseconds(pid):
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass  # a thread that ended in between
    return total


def run(build, width, height, seconds):
    with xvfb(width, height) as server:
        proc = server.start(build)
        try:
            time.sleep(3)
            t0, n0, w0 = ticks(proc.pid), nanoseconds(proc.pid), time.monotonic()
            time.sleep(seconds)
            t1, n1, w1 = ticks(proc.pid), nanoseconds(proc.pid), time.monotonic()
        finally:
            proc.terminate()
            proc.wait()
    hz = os.sysconf("SC_CLK_TCK")
    return (t1 - t0) / hz / (w1 - w0), (n1 - n0) * 1e-9 / (w1 - w0)


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 30.0
    sizes = sys.argv[4:] or ["3840x2160", "1920x1080"]
    for size in sizes:
        width, height = map(int, size.split("x"))
        stat, sched = [], []
        for _ in range(runs):
            a, b = run(build, width, height, seconds)
            stat.append(a)
            sched.append(b)
            print(f"{size}: {100 * a:.3f} % of a core (stat), {100 * b:.4f} % (schedstat)",
                  flush=True)
        (smin, smed), (nmin, nmed) = summary(stat), summary(sched)
        print(f"{size}: over {runs} runs of {seconds:.0f} s, stat min {100 * smin:.3f} % "
              f"median {100 * smed:.3f} %, schedstat min {100 * nmin:.4f} % "
              f"median {100 * nmed:.4f} % of a core")


if __name__ == "__main__":
    main()
