#!/usr/bin/env python3
"""How far the screen layer's filtered fit is from another build's, pixel by pixel:
the card at a fixed time, full screen on Xvfb, by both programs.

Usage: filtercompare.py TESTCARD_A TESTCARD_B [DRIVER WxH]...
       (default: VGA 1920x1080, VGA 800x600, CGA 1024x768, EGA 1366x768, VGA 3840x2160)

For each case prints the largest difference of a colour channel (0 to 255), the share
of pixels where some channel differs by more than 2 and by more than 16, and the mean
difference over all channels.
"""

import subprocess
import sys
import time

from xvfb import xvfb


def screen(server, binary, driver):
    card = subprocess.Popen([binary, driver, "--time", "12:00:00"], env=server.env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        time.sleep(2.5)
        return subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                              env=server.env, check=True, stdout=subprocess.PIPE).stdout
    finally:
        card.terminate()
        card.wait()
        time.sleep(0.3)


def main():
    a, b = sys.argv[1], sys.argv[2]
    words = sys.argv[3:] or ["VGA", "1920x1080", "VGA", "800x600", "CGA", "1024x768",
                             "EGA", "1366x768", "VGA", "3840x2160"]
    for driver, size in zip(words[0::2], words[1::2]):
        width, height = map(int, size.split("x"))
        with xvfb(width, height) as server:
            pa, pb = screen(server, a, driver), screen(server, b, driver)
        diffs = [abs(p - q) for p, q in zip(pa, pb)]
        pixels = len(diffs) // 3
        worst = [max(diffs[i:i + 3]) for i in range(0, len(diffs), 3)]
        over2 = sum(1 for d in worst if d > 2)
        over16 = sum(1 for d in worst if d > 16)
        print(f"{driver} at {size}: largest {max(diffs)}, pixels off by more than 2: "
              f"{100 * over2 / pixels:.2f} %, by more than 16: {100 * over16 / pixels:.3f} %, "
              f"mean {sum(diffs) / len(diffs):.3f}", flush=True)


if __name__ == "__main__":
    main()
