"""An Xvfb server of its own for the measuring scripts in this directory."""

import os
import subprocess
import time


class xvfb:
    """Xvfb on the first free display (-displayfd), never reset between clients, so that
    every run meets the same server."""

    def __init__(self, width, height):
        rfd, wfd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(wfd,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(wfd)
        number = b""
        with os.fdopen(rfd, "rb") as r:
            while not number.endswith(b"\n"):
                chunk = r.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
        self.env["DISPLAY"] = self.display
        self.env["SDL_VIDEODRIVER"] = "x11"
        time.sleep(0.3)

    def start(self, build):
        """testcard (program(build), with card()'s words) on this server, silent."""
        return subprocess.Popen([program(build), *card()], env=self.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def close(self):
        self.proc.terminate()
        self.proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def summary(values):
    """min and median of a list of numbers."""
    s = sorted(values)
    return s[0], s[len(s) // 2] if len(s) % 2 else (s[len(s) // 2 - 1] + s[len(s) // 2]) / 2


def program(build):
    """The testcard to measure: BUILD_DIR's, or the one $TESTCARD names (an older build,
    say, with this build's tools)."""
    return os.environ.get("TESTCARD", os.path.join(build, "testcard"))


def card():
    """The words testcard runs with: VGA, or those $CARD gives ("VGA --native", say)."""
    return os.environ.get("CARD", "VGA").split()
