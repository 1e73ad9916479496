#!/usr/bin/env python3
"""The time until the first card is on the screen, against a bare SDL program that opens
the same window and presents once (sdlprobe), full screen and in a window, on Xvfb; and
the card at the screen's own size (--native, its window opened early to be measured)
against the same full-screen probe.

Usage: firstframe.py BUILD_DIR [RUNS] [WIDTHxHEIGHT]    (defaults: 9 runs, 1920x1080)
       TESTCARD=PATH measures another testcard with these tools.

Each run is timed by screenwatch from just before the program starts until the middle
row of the screen changes. testcard and the probe run in turn, and the ratio is taken
pair by pair; the script prints each pair, then the min and median of the ratios.
"""

import os
import subprocess
import sys
import time

from xvfb import program, summary, xvfb


def watch(server, build, *command):
    out = subprocess.run([os.path.join(build, "bench", "screenwatch"), "first", *command],
                         env=server.env, check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout
    time.sleep(0.3)  # the window is gone and the root shows again
    return float(out.split()[-1])


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    width, height = map(int, (sys.argv[3] if len(sys.argv) > 3 else "1920x1080").split("x"))
    testcard = program(build)
    probe = os.path.join(build, "bench", "sdlprobe")
    # testcard's window for VGAHI is the largest multiple of 640 x 480 within 90 % of the
    # screen.
    k = max(1, min(8, (width * 9 // 10) // 640, (height * 9 // 10) // 480))
    cases = [("full screen", ["VGA"], []),
             ("window", ["VGA", "--window"], ["--window", f"{640 * k}x{480 * k}"]),
             ("native full screen", ["VGA", "--native"], [])]
    with xvfb(width, height) as server:
        for name, card, bare in cases:
            watch(server, build, testcard, *card)  # warm-up, not counted
            watch(server, build, probe, *bare)
            ratios = []
            for _ in range(runs):
                a = watch(server, build, testcard, *card)
                b = watch(server, build, probe, *bare)
                ratios.append(a / b)
                print(f"{name} {width}x{height}: testcard {a:.1f} ms, probe {b:.1f} ms, "
                      f"ratio {a / b:.3f}", flush=True)
            low, median = summary(ratios)
            print(f"{name} {width}x{height}: ratio min {low:.3f} median {median:.3f} "
                  f"over {runs} pairs")


if __name__ == "__main__":
    main()
