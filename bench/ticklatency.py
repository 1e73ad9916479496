#!/usr/bin/env python3
"""How late each new second of the clock is on the screen, after the wall clock's second.

Usage: ticklatency.py BUILD_DIR [TICKS] [WxH ...]   (defaults: 20 ticks at 3840x2160 and 1920x1080)
       TESTCARD=PATH measures another testcard with these tools, CARD="VGA --native"
       runs it with other words (default: VGA).

testcard (VGA, full screen, or the words of CARD) runs on a server of its own;
screenwatch finds the pixels that change at a tick and times, for each tick, when the
server's copy of them changed, against CLOCK_REALTIME. The X server answers a client's
requests in order, so what a poll sees is what the server has taken in from the update.
"""

import os
import subprocess
import sys
import time

from xvfb import xvfb


def main():
    build = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    sizes = sys.argv[3:] or ["3840x2160", "1920x1080"]
    for size in sizes:
        width, height = map(int, size.split("x"))
        with xvfb(width, height) as server:
            proc = server.start(build)
            try:
                time.sleep(2)
                out = subprocess.run([os.path.join(build, "bench", "screenwatch"), "ticks",
                                      str(count)], env=server.env, check=True,
                                     stdout=subprocess.PIPE).stdout.decode()
            finally:
                proc.terminate()
                proc.wait()
        print(f"{size}: {out.splitlines()[-1]}", flush=True)


if __name__ == "__main__":
    main()
