#!/usr/bin/env python3
"""The page in a real browser: headless Chromium, started by each test and driven over its
DevTools protocol on a pipe (--remote-debugging-pipe: NUL-separated JSON on the child's
fds 3 and 4), against the page served by Python's http.server.

Usage: web_test.py --site DIR --desktop TESTCARD [TEST_NAME ...]
       web_test.py --list                 (the test names, for CTest)
       web_test.py --site DIR --desktop TESTCARD --speed   (figures, no test)

DIR is the built page (build/web); TESTCARD the desktop program, whose --output PNGs the
page's pictures must equal. Exit status 77 when every test was skipped (no Chromium or
ImageMagick here), so that CTest reports a skip rather than a pass.

Nothing here asserts how long anything took: every wait polls the page's state
(window.testcardpage) until it holds or a generous limit is reached.
"""

import argparse
import base64
import fcntl
import gzip
import json
import os
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from clocktimes import candidates  # noqa: E402

SITE = None
DESKTOP = None
LIMIT = 60.0  # seconds for anything to happen on a busy machine; a hang fails, not blocks
TIME = "12:34:56"

DRIVER_MENU = (
    "\n"
    "        Select graph driver:\n"
    "0. CGA       1. MCGA      2. EGA       3. EGA64     4. EGAMONO\n"
    "5. IBM8514   6. HGC       7. ATT400    8. VGA       9. PC3270\n"
    "        Enter # of the item or ENTER to detect: "
)
MODE_MENU = (
    "\n"
    "        Select graph mode:\n"
    "0. CGAC0     1. CGAC1     2. CGAC2     3. CGAC3     4. CGAHI\n"
    "5. MCGAC0    6. MCGAC1    7. MCGAC2    8. MCGAC3    9. MCGAMED\n"
    "A. MCGAHI    B. EGALO     C. EGAHI     D. EGA64LO   E. EGA64HI\n"
    "F. EGAMONOHI G. HGCHI     H. ATT400C0  I. ATT400C1  J. ATT400C2\n"
    "K. ATT400C3  L. ATT400MED M. ATT400HI  N. VGALO     O. VGAMED\n"
    "P. VGAHI     Q. PC3270HI  R. IBM8514LO S. IBM8514HI\n"
    "        Enter # of the item or ENTER for default: "
)

# A page that only fills a canvas once, for the speed figures: the least any page takes
# to show a picture, loaded in the same browser as the card.
BASELINE = """<!doctype html><html><head><meta charset="utf-8"><style>
html,body{margin:0;height:100%;background:#000;overflow:hidden}
canvas{position:fixed;left:0;top:0;width:100%;height:100%}</style></head><body>
<canvas id="c"></canvas><script>
const c = document.getElementById("c"), r = devicePixelRatio || 1;
c.width = Math.round(innerWidth * r); c.height = Math.round(innerHeight * r);
const x = c.getContext("2d", {alpha: false});
x.fillStyle = "#555"; x.fillRect(0, 0, c.width, c.height);
window.testcardpage = {firstput: performance.now(), firstframe: null};
requestAnimationFrame(() => { window.testcardpage.firstframe = performance.now(); });
</script></body></html>
"""
# A page that changes 24 x 28 pixels of a canvas as large as the viewport once a second.
TICK = BASELINE.replace("</script>", """const dot = x.createImageData(24, 28);
let n = 0;
setInterval(() => { dot.data.fill(++n & 1 ? 255 : 0); x.putImageData(dot, 900, 100); }, 1000);
</script>""")


def chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def needtools():
    missing = [t for t, ok in (("chromium", chromium()), ("convert", shutil.which("convert")))
               if not ok]
    if missing:
        raise unittest.SkipTest("not installed here: " + ", ".join(missing))


class server:
    """python3 -m http.server over a folder of its own: the built page, and the baseline."""

    def __init__(self):
        self.dir = tempfile.TemporaryDirectory()
        for name in os.listdir(SITE):
            shutil.copy(os.path.join(SITE, name), self.dir.name)
        for name, text in (("baseline.html", BASELINE), ("tick.html", TICK)):
            with open(os.path.join(self.dir.name, name), "w") as f:
                f.write(text)
        self.proc = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory",
             self.dir.name, "0"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = self.proc.stdout.readline().decode()
        found = re.search(r"port (\d+)", line)
        if not found:
            self.close()
            raise RuntimeError("http.server did not start: " + line)
        self.url = f"http://127.0.0.1:{found.group(1)}/"

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait()
        self.proc.stdout.close()
        self.dir.cleanup()


class browser:
    """Headless Chromium with a fresh profile, one tab, driven over the DevTools pipe."""

    def __init__(self):
        self.profile = tempfile.TemporaryDirectory()
        commands_r, self.commands = os.pipe()
        self.replies, replies_w = os.pipe()

        def pipes():  # in the child: its fd 3 reads commands, its fd 4 writes replies
            a = fcntl.fcntl(commands_r, fcntl.F_DUPFD, 10)
            b = fcntl.fcntl(replies_w, fcntl.F_DUPFD, 10)
            os.dup2(a, 3)
            os.dup2(b, 4)

        args = [chromium(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + self.profile.name,
                "--remote-debugging-pipe", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses its sandbox to root
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(args, preexec_fn=pipes, pass_fds=(3, 4),
                                     stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        os.close(commands_r)
        os.close(replies_w)
        self.buffer = b""
        self.events = []
        self.next = 0
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target,
                                 flatten=True)["sessionId"]
        self.target = target
        self.page("Page.enable")
        self.page("Runtime.enable")

    def call(self, method, session=None, **params):
        self.next += 1
        message = {"id": self.next, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self.commands, data):]
        deadline = time.monotonic() + LIMIT
        while True:
            while b"\0" in self.buffer:
                raw, self.buffer = self.buffer.split(b"\0", 1)
                reply = json.loads(raw)
                if reply.get("id") == self.next:
                    if "error" in reply:
                        raise RuntimeError(f"{method}: {reply['error']}")
                    return reply.get("result", {})
                if "method" in reply:
                    self.events.append(reply)
            left = deadline - time.monotonic()
            if left <= 0 or self.proc.poll() is not None:
                raise RuntimeError(f"{method}: no answer from Chromium ({self.output()})")
            ready, _, _ = select.select([self.replies], [], [], left)
            if ready:
                chunk = os.read(self.replies, 1 << 20)
                if not chunk:
                    raise RuntimeError(f"{method}: Chromium closed the pipe ({self.output()})")
                self.buffer += chunk

    def page(self, method, **params):
        return self.call(method, session=self.session, **params)

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")[-2000:]

    def viewport(self, width, height, ratio=1):
        self.page("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=ratio, mobile=False)

    def open(self, url):
        self.page("Page.navigate", url=url)

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def state(self):
        return self.evaluate("window.testcardpage ? JSON.stringify(window.testcardpage) : null")

    def until(self, test, what):
        """Polls the page's state until test(state) holds; returns that state."""
        deadline = time.monotonic() + LIMIT
        last = None
        while time.monotonic() < deadline:
            raw = self.state()
            last = json.loads(raw) if raw else None
            if last is not None and test(last):
                return last
            time.sleep(0.05)
        raise AssertionError(f"the page never got {what}; its state: {last}")

    def key(self, code, key, text="", modifiers=0, virtual=0):
        for kind in ("keyDown", "keyUp"):
            params = {"type": kind, "code": code, "key": key, "modifiers": modifiers,
                      "windowsVirtualKeyCode": virtual}
            if kind == "keyDown" and text:
                params["text"] = text
            self.page("Input.dispatchKeyEvent", **params)

    def screenshot(self):
        """The viewport in device pixels, as RGB bytes, with its size."""
        data = base64.b64decode(self.page("Page.captureScreenshot", format="png")["data"])
        return decode(data)

    def renderers(self):
        """The process ids of the browser's renderer processes."""
        found = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    cmd = f.read()  # Chromium rewrites it as one line: search, not split
                with open(f"/proc/{pid}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            if b"--type=renderer" in cmd and self.descends(parent):
                found.append(int(pid))
        return found

    def descends(self, pid):
        while pid > 1:
            if pid == self.proc.pid:
                return True
            try:
                with open(f"/proc/{pid}/stat") as f:
                    pid = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                return False
        return False

    def close(self):
        if self.proc.poll() is None:
            try:
                self.call("Browser.close")
            except RuntimeError:
                pass
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        os.close(self.commands)
        os.close(self.replies)
        self.log.close()
        self.profile.cleanup()


def decode(png):
    """A PNG (any colour type, a palette one included) as RGB bytes, width and height."""
    rgb = subprocess.run(["convert", "png:-", "-alpha", "off", "-depth", "8", "rgb:-"],
                         input=png, check=True, stdout=subprocess.PIPE).stdout
    width, height = int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")
    return rgb, width, height


def desktop(*words):
    """The desktop program's --output picture for the same words: RGB, width, height."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "card.png")
        subprocess.run([DESKTOP, "--output", path, *words], check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        with open(path, "rb") as f:
            return decode(f.read())


def placed(picture, fx, fy, x, y, outw, outh):
    """The picture with each pixel an fx x fy block, its top left at (x, y), on black, cut
    where it overhangs the outw x outh output."""
    rgb, w, h = picture
    if (fx, fy, x, y, outw, outh) == (1, 1, 0, 0, w, h):
        return bytes(rgb)
    out = bytearray(outw * outh * 3)
    for row in range(h):
        line = rgb[row * w * 3:(row + 1) * w * 3]
        wide = b"".join(line[i:i + 3] * fx for i in range(0, len(line), 3))
        left = max(0, -x)
        wide = wide[left * 3:(left + outw - max(0, x)) * 3]
        for k in range(fy):
            top = y + row * fy + k
            if 0 <= top < outh:
                start = (top * outw + max(0, x)) * 3
                out[start:start + len(wide)] = wide
    return bytes(out)


def vgahiat(w, h):
    """The desktop's VGAHI card at TIME and w x h: what the page shows one to one there."""
    return placed(desktop("--time", TIME, "--size", f"{w}x{h}", "VGA", "VGAHI"), 1, 1, 0, 0, w, h)


class page:
    """The server and the browser of one test."""

    def __enter__(self):
        needtools()
        self.server = server()
        try:
            self.browser = browser()
        except Exception:
            self.server.close()
            raise
        return self

    def __exit__(self, *exc):
        self.browser.close()
        self.server.close()

    def load(self, query, width=640, height=480, ratio=1, name="index.html"):
        self.browser.viewport(width, height, ratio)
        self.browser.open(self.server.url + name + query)

    def card(self):
        """Waits for the card (the canvas showing and a picture put on it)."""
        return self.browser.until(lambda s: s["phase"] == "card" and s["firstput"] is not None,
                                  "a card on its canvas")

    def ended(self):
        return self.browser.until(lambda s: s["phase"] == "ended", "to the end of the run")

    def bodytext(self):
        return self.browser.evaluate("document.body.innerText")


class Card(unittest.TestCase):
    def assertpicture(self, got, want, what):
        rgb, w, h = got
        self.assertEqual(len(rgb), len(want), f"{what}: screenshot of {w} x {h}")
        if rgb != want:
            bad = [i // 3 for i in range(0, len(want), 3) if rgb[i:i + 3] != want[i:i + 3]]
            first = bad[0]
            self.fail(f"{what}: {len(bad)} pixels differ, the first at "
                      f"({first % w}, {first // w}): {rgb[first * 3:first * 3 + 3].hex()} "
                      f"for {want[first * 3:first * 3 + 3].hex()}")

    def test_the_card_is_the_desktop_picture(self):
        # The query after the mode, the viewport (CSS pixels and device pixel ratio), the
        # desktop's words for the same picture, and where that picture lands: whole
        # factors across and down, top left corner.
        cases = [
            # No size asked for: the viewport's own size in device pixels, as --native.
            (("VGA", "VGAHI"), "", (1280, 720, 1), ("--size", "1280x720"), (1, 1, 0, 0)),
            (("VGA", "VGAHI"), "", (1280, 720, 2), ("--size", "2560x1440"), (1, 1, 0, 0)),
            # A viewport smaller than the smallest sound card: that card, centred, cut off.
            (("EGA", "EGAHI"), "", (200, 170, 1), ("--size", "218x180"), (1, 1, -9, -5)),
            # A size of its own, shown one to one where it is the viewport's.
            (("VGA", "VGAHI"), "&size=640x480", (640, 480, 1), ("--size", "640x480"),
             (1, 1, 0, 0)),
            (("IBM8514", "IBM8514HI"), "&size=1024x768", (1024, 768, 1),
             ("--size", "1024x768"), (1, 1, 0, 0)),
            (("CGA", "CGAC1"), "&size=960x600", (960, 600, 1), ("--size", "960x600"),
             (1, 1, 0, 0)),
            # The mode at its own size in whole factors. 320 x 200 with pixels 0.8333 as
            # wide as tall: 2 x 2 is the closest shape that fits, centred on black.
            (("CGA", "CGAC1"), "&scale=integer", (700, 450, 1), (), (2, 2, 30, 25)),
            # Real device pixels: 640 x 480 CSS pixels at a ratio of 2 are 1280 x 960.
            (("VGA", "VGAHI"), "&scale=integer", (640, 480, 2), (), (2, 2, 0, 0)),
            # 640 x 350 with pixels 0.775 as wide as tall: 2 x 3 (0.667) comes closest.
            (("EGA", "EGAHI"), "&scale=integer", (1440, 1080, 1), (), (2, 3, 80, 15)),
            # Fitted where that lands on whole factors: nothing to filter.
            (("VGA", "VGAHI"), "&scale=fit", (1280, 960, 1), (), (2, 2, 0, 0)),
        ]
        with page() as p:
            for words, query, (w, h, ratio), same, (fx, fy, x, y) in cases:
                with self.subTest(words=words, query=query, viewport=(w, h, ratio)):
                    p.load(f"?driver={words[0]}&mode={words[1]}{query}&time={TIME}", w, h, ratio)
                    state = p.card()
                    self.assertEqual(state["canvas"], [w * ratio, h * ratio])
                    self.assertIsNone(state["filtered"])
                    want = placed(desktop("--time", TIME, *same, *words), fx, fy, x, y,
                                  w * ratio, h * ratio)
                    self.assertpicture(p.browser.screenshot(), want, " ".join(words) + query)

    def test_after_ticks_the_page_is_the_card_at_the_time_shown(self):
        # After the first picture only what the clock changed is painted; the page must
        # then be the whole picture of the card at the time it shows, one to one and in
        # blocks alike.
        cases = [
            (("VGA", "VGAHI"), "&size=640x480", (640, 480), ("--size", "640x480"), (1, 1, 0, 0)),
            (("CGA", "CGAC1"), "&scale=integer", (700, 450), (), (2, 2, 30, 25)),
        ]
        with page() as p:
            for words, query, (w, h), same, (fx, fy, x, y) in cases:
                with self.subTest(words=words, query=query):
                    p.load(f"?driver={words[0]}&mode={words[1]}{query}", w, h)
                    first = len(p.card()["puts"])
                    p.browser.until(lambda s: len(s["puts"]) >= first + 2, "two ticks")
                    before = time.time()
                    shot = p.browser.screenshot()
                    after = time.time()
                    wants = [placed(desktop("--time", t, *same, *words), fx, fy, x, y, w, h)
                             for t in candidates(before, after)]
                    self.assertTrue(shot[0] in wants, "the page is no card of the times "
                                    + ", ".join(candidates(before, after)))

    def test_a_picture_that_needs_a_filter_goes_on_its_rectangle(self):
        # As the desktop's screen places it: the picture magnified by whole factors on a
        # canvas of its own, which the browser filters onto the fitted rectangle (in
        # device pixels), black around.
        cases = [
            # 640 x 480 fitted to 1000 x 700: 933 x 700 at (33, 0), 1 x 1 then filtered.
            ("?driver=VGA&mode=VGAHI&scale=fit", (1000, 700, 1), [640, 480], [33, 0, 933, 700]),
            # A mode larger than the viewport, shrunk to fit: 1024 x 768 onto 800 x 600.
            ("?driver=IBM8514&mode=IBM8514HI&scale=fit", (800, 600, 1), [1024, 768],
             [0, 0, 800, 600]),
            # 640 x 350 at 7750 is 1.4171 as wide as tall: 1531 x 1080 at (194, 0), 2 x 3.
            ("?driver=EGA&mode=EGAHI", (1920, 1080, 1), None, None),
            ("?driver=EGA&mode=EGAHI&scale=fit", (1920, 1080, 1), [1280, 1050],
             [194, 0, 1531, 1080]),
            # 1280 x 720 in 1920 x 1080 device pixels (960 x 540 at a ratio of 2): all of it.
            ("?size=1280x720", (960, 540, 2), [1280, 720], [0, 0, 1920, 1080]),
            ("?size=1280x720", (1280, 720, 1), None, None),
        ]
        with page() as p:
            for query, (w, h, ratio), canvas, rectangle in cases:
                with self.subTest(query=query, viewport=(w, h, ratio)):
                    p.load(query + f"&time={TIME}", w, h, ratio)
                    state = p.card()
                    self.assertEqual(state["filtered"], rectangle)
                    self.assertEqual(state["canvas"], canvas or [w * ratio, h * ratio])
                    if rectangle is None:
                        continue
                    rgb, sw, sh = p.browser.screenshot()
                    left, top, pw, ph = rectangle
                    black = [(x, y) for y in range(0, sh, 7) for x in range(0, sw, 3)
                             if not (left <= x < left + pw and top <= y < top + ph)
                             and rgb[(y * sw + x) * 3:(y * sw + x) * 3 + 3] != b"\0\0\0"]
                    self.assertEqual(black[:3], [], "pixels lit outside the rectangle")

    def test_a_new_viewport_gets_the_card_anew(self):
        with page() as p:
            b = p.browser
            p.load(f"?driver=VGA&mode=VGAHI&time={TIME}", 800, 600)
            p.card()
            # The card at the viewport's size, drawn again (the mode taken anew) once for
            # the new size, and the clock going on.
            b.viewport(1024, 768)
            state = b.until(lambda s: s["picture"] == [1024, 768], "the card at the new size")
            self.assertEqual(state["takes"], 2)
            new = desktop("--time", TIME, "--size", "1024x768", "VGA", "VGAHI")
            self.assertpicture(b.screenshot(), placed(new, 1, 1, 0, 0, 1024, 768),
                               "VGA VGAHI at 1024 x 768")
            # Until the new size has settled the picture keeps its pixels, centred on the
            # larger viewport; the screenshot is that or the card at the new size, never
            # the old one stretched.
            b.viewport(1280, 960)
            shot = b.screenshot()
            large = desktop("--time", TIME, "--size", "1280x960", "VGA", "VGAHI")
            if shot[0] != placed(large, 1, 1, 0, 0, 1280, 960):
                self.assertpicture(shot, placed(new, 1, 1, 128, 96, 1280, 960),
                                   "the 1024 x 768 card while 1280 x 960 settles")
            b.until(lambda s: s["picture"] == [1280, 960], "the card at 1280 x 960")
            self.assertpicture(b.screenshot(), placed(large, 1, 1, 0, 0, 1280, 960),
                               "VGA VGAHI at 1280 x 960")
            # A burst of sizes ends at the last one.
            for w, h in ((900, 700), (1000, 640), (700, 500), (960, 720)):
                b.viewport(w, h)
            b.until(lambda s: s["picture"] == [960, 720], "the card at the last size")
            self.assertpicture(b.screenshot(), vgahiat(960, 720),
                               "VGA VGAHI after a burst of sizes")
            b.key("Space", " ", " ", virtual=32)
            self.assertEqual(p.ended()["status"], 0)

    def test_a_new_viewport_places_a_classic_mode_anew(self):
        with page() as p:
            b = p.browser
            p.load(f"?driver=VGA&mode=VGAHI&scale=integer&time={TIME}", 800, 600)
            p.card()
            classic = desktop("--time", TIME, "VGA", "VGAHI")
            b.viewport(1280, 960)
            b.until(lambda s: s["canvas"] == [1280, 960] and s["picture"] == [1280, 960],
                    "the new size")
            self.assertpicture(b.screenshot(), placed(classic, 2, 2, 0, 0, 1280, 960),
                               "VGA VGAHI at 1280 x 960")
            # Too small for the mode: whole factors still, 1 x 1, centred and cut off.
            b.viewport(600, 400)
            state = b.until(lambda s: s["picture"] == [600, 400], "the smaller size")
            self.assertEqual(state["takes"], 1, "a classic mode is not taken anew")
            self.assertpicture(b.screenshot(), placed(classic, 1, 1, -20, -40, 600, 400),
                               "VGA VGAHI cut to 600 x 400")

    def test_a_key_ends_the_run_with_status_0_and_it_can_run_again(self):
        with page() as p:
            p.load("?driver=VGA&mode=VGAHI")
            p.card()
            p.browser.key("KeyQ", "q", "q", virtual=81)
            state = p.ended()
            self.assertEqual(state["status"], 0)
            self.assertIn("testcard ended with status 0.", p.bodytext())
            # Enter on the end of the run runs it again, in the same page.
            p.browser.key("Enter", "Enter", "\r", virtual=13)
            state = p.browser.until(lambda s: s["runs"] == 2 and s["phase"] == "card",
                                    "a second run")
            p.browser.until(lambda s: s["firstput"] is not None, "the second card")
            p.browser.key("Escape", "Escape", virtual=27)
            self.assertEqual(p.ended()["status"], 0)

    def test_full_screen_on_a_click_and_on_f_outside_a_run(self):
        with page() as p:
            b = p.browser
            full = "document.fullscreenElement !== null"
            p.load("?driver=VGA&mode=VGAHI")
            p.card()
            for kind in ("mousePressed", "mouseReleased"):
                b.page("Input.dispatchMouseEvent", type=kind, x=320, y=240, button="left",
                       clickCount=1)
            b.until(lambda s: b.evaluate(full), "full screen after a click")
            self.assertEqual(b.until(lambda s: True, "a state")["phase"], "card")
            b.evaluate("document.exitFullscreen()")
            b.until(lambda s: not b.evaluate(full), "a window again")
            # While the run reads the keys, F is a keystroke like any other: it ends the card.
            b.key("KeyF", "f", "f", virtual=70)
            self.assertEqual(p.ended()["status"], 0)
            self.assertFalse(b.evaluate(full))
            b.key("KeyF", "f", "f", virtual=70)
            b.until(lambda s: b.evaluate(full), "full screen after F")
            self.assertEqual(b.until(lambda s: True, "a state")["phase"], "ended")

    def test_keys_that_store_no_keystroke_do_not_end_the_run(self):
        with page() as p:
            p.load("?driver=VGA&mode=VGAHI")
            p.card()
            for code, key, virtual in (("ShiftLeft", "Shift", 16), ("ControlRight", "Control", 17),
                                       ("AltLeft", "Alt", 18), ("CapsLock", "CapsLock", 20)):
                p.browser.key(code, key, virtual=virtual)
            # The clock goes on: two more seconds are shown, and the run is still on.
            shown = p.browser.until(lambda s: True, "a state")["wakes"]
            state = p.browser.until(lambda s: s["wakes"] >= shown + 2, "the clock going on")
            self.assertEqual(state["phase"], "card")
            p.browser.key("Space", " ", " ", virtual=32)
            self.assertEqual(p.ended()["status"], 0)


class Console(unittest.TestCase):
    def test_ask_shows_both_menus_then_the_card(self):
        with page() as p:
            p.load(f"?ask&time={TIME}")
            p.browser.until(lambda s: s["text"] == DRIVER_MENU, "the driver menu")
            p.browser.key("Digit8", "8", "8", virtual=56)
            p.browser.until(lambda s: s["text"] == DRIVER_MENU + "VGA\n" + MODE_MENU,
                            "the mode menu")
            p.browser.key("KeyP", "p", "p", virtual=80)
            p.card()
            Card.assertpicture(self, p.browser.screenshot(), vgahiat(640, 480), "ASK 8 P")
            p.browser.key("Enter", "Enter", "\r", virtual=13)
            state = p.ended()
            self.assertEqual(state["status"], 0)
            # Text mode is back with the menus and their echoes, as a terminal keeps them.
            self.assertEqual(state["text"], DRIVER_MENU + "VGA\n" + MODE_MENU + "VGAHI\n")

    def test_the_outcomes_before_graphics(self):
        # Query, exit status, the console's text.
        cases = [
            ("?driver=VG", 255, "Bad driver name\n"),
            ("?driver=VGA&mode=VGAX", 255, "Bad mode name\n"),
            ("?driver=HGC&mode=VGAHI", 246,
             " Graphics System Error: Invalid graphics mode for selected driver\n"),
            ("?driver=VGA&colour=red", 2,
             "testcard: unknown option '--colour' (see 'testcard --help')\n"),
            ("?driver=VGA&time=25:00:00", 2,
             "testcard: bad time '25:00:00' for '--time', expected HH:MM:SS "
             "(see 'testcard --help')\n"),
            ("?output=card.png", 2,
             "testcard: option '--output' is not available in a browser "
             "(see 'testcard --help')\n"),
            ("?size=640", 2,
             "testcard: bad size '640' for '--size', expected WIDTHxHEIGHT from 218x180 to "
             "16384x16384, neither side more than 8 times the other (see 'testcard --help')\n"),
            ("?native&size=640x480", 2,
             "testcard: '--native' and '--size' cannot go together (see 'testcard --help')\n"),
            ("?scale=whole", 2,
             "testcard: bad scale 'whole' for '--scale', expected fit or integer "
             "(see 'testcard --help')\n"),
        ]
        with page() as p:
            for query, status, text in cases:
                with self.subTest(query=query):
                    p.load(query)
                    state = p.ended()
                    self.assertEqual(state["status"], status)
                    self.assertEqual(state["text"], text)
                    self.assertIn(f"testcard ended with status {status}.", p.bodytext())

    def test_escape_at_the_driver_menu_ends_with_status_0(self):
        with page() as p:
            p.load("?ask")
            p.browser.until(lambda s: s["text"] == DRIVER_MENU, "the driver menu")
            p.browser.key("KeyX", "x", "x", virtual=88)  # ignored, no echo
            p.browser.key("Escape", "Escape", virtual=27)
            state = p.ended()
            self.assertEqual(state["status"], 0)
            self.assertEqual(state["text"], DRIVER_MENU)


class Idle(unittest.TestCase):
    assertpicture = Card.assertpicture

    def test_a_hidden_page_runs_nothing(self):
        with page() as p:
            p.load(f"?driver=VGA&mode=VGAHI&time={TIME}")
            p.card()
            b = p.browser
            # A second tab in front hides the first one, as the browser does for any tab
            # that is not shown.
            other = b.call("Target.createTarget", url="about:blank")["targetId"]
            b.until(lambda s: b.evaluate("document.visibilityState") == "hidden", "hidden")
            wakes = b.until(lambda s: True, "a state")["wakes"]
            # Nor does a new size wake it: the card is drawn for it when it is shown.
            b.viewport(800, 600)
            time.sleep(3.5)
            state = b.until(lambda s: True, "a state")
            self.assertEqual(state["wakes"], wakes, "the hidden page woke up")
            self.assertEqual(state["picture"], [640, 480])
            b.call("Target.closeTarget", targetId=other)
            b.call("Target.activateTarget", targetId=b.target)
            b.until(lambda s: s["wakes"] > wakes, "a wake when shown again")
            b.until(lambda s: s["picture"] == [800, 600], "the card at the new size")
            self.assertpicture(b.screenshot(), vgahiat(800, 600), "VGA VGAHI at 800 x 600")
            b.key("Space", " ", " ", virtual=32)
            self.assertEqual(p.ended()["status"], 0)


def speed():
    """The figures for the notes: the files' sizes, the time to the first card against a
    page that only fills a canvas, the cost of showing, of a new viewport, and the CPU of
    the tab while the clock runs. Each is printed; nothing is asserted."""
    total = packed = 0
    for name in sorted(os.listdir(SITE)):
        with open(os.path.join(SITE, name), "rb") as f:
            data = f.read()
        size = len(gzip.compress(data, 9))
        total, packed = total + len(data), packed + size
        print(f"{name}: {len(data)} bytes, {size} gzipped")
    print(f"all: {total} bytes, {packed} gzipped")
    with page() as p:
        # Alternately, in one browser: the page at the viewport's own size, and a page
        # that only fills a canvas as large once.
        for w, h, r in ((1920, 1080, 1), (1920, 1080, 2)):
            rounds = {"baseline.html": [], "index.html": []}
            for _ in range(9):
                for name in rounds:
                    p.load("", w, h, r, name)
                    s = p.browser.until(lambda s: s.get("firstframe") is not None, "a frame")
                    rounds[name].append((s["firstput"], s["firstframe"],
                                         s["firstput"] - s.get("started", s["firstput"])))
            for name, times in rounds.items():
                puts = statistics.median(t[0] for t in times)
                frames = statistics.median(t[1] for t in times)
                run = statistics.median(t[2] for t in times)
                print(f"{name} at {w * r} x {h * r}: first picture put {puts:.1f} ms, its frame "
                      f"{frames:.1f} ms after the navigation started, {run:.1f} ms from the "
                      f"program's start to its picture (median of {len(times)})")
        for query, (w, h, r) in (("?driver=VGA&mode=VGAHI&scale=integer", (640, 480, 1)),
                                 ("?driver=IBM8514&mode=IBM8514HI", (1920, 1080, 1)),
                                 ("?driver=VGA&mode=VGAHI", (1920, 1080, 2))):
            p.load(query, w, h, r)
            p.card()
            s = p.browser.until(lambda s: len(s["puts"]) >= 8, "eight pictures")
            first, later = s["puts"][0], s["puts"][2:]
            print(f"{query} at {w * r} x {h * r}: whole canvas {first['ms']:.2f} ms; each "
                  f"second {statistics.median(x['ms'] for x in later):.3f} ms for "
                  f"{later[-1]['w']} x {later[-1]['h']} pixels")
        # A new viewport: from the change to the size settling, and on to the card drawn
        # anew at the new size and put on the canvas.
        p.load("?driver=VGA&mode=VGAHI", 1920, 1080)
        p.card()
        waits, draws = [], []
        for i in range(9):
            size = (1600, 900) if i % 2 == 0 else (1920, 1080)
            takes = p.browser.until(lambda s: True, "a state")["takes"]
            p.browser.viewport(*size)
            s = p.browser.until(lambda s: s["takes"] > takes and s["freshput"] > s["settled"],
                                "the card at the new size")
            waits.append(s["settled"] - s["changed"])
            draws.append(s["freshput"] - s["settled"])
        print(f"a new viewport, 1920 x 1080 and 1600 x 900: settled {statistics.median(waits):.1f}"
              f" ms after the change, the card at the new size put "
              f"{statistics.median(draws):.1f} ms later (median of {len(draws)})")
    # The CPU while the clock runs, each in a browser of its own, against a page that puts
    # the same few pixels once a second from JavaScript on a canvas of the same size (what
    # the browser spends showing a changed canvas, whoever changes it) and a page that
    # does nothing at all.
    for what, name, query, hide in (
            ("the clock at the viewport's size", "index.html", "?driver=VGA&mode=VGAHI", False),
            ("the clock at the viewport's size, tab hidden", "index.html",
             "?driver=VGA&mode=VGAHI", True),
            ("a JavaScript tick", "tick.html", "", False),
            ("a still page", "baseline.html", "", False),
            ("a still page, tab hidden", "baseline.html", "", True)):
        with page() as p:
            p.load(query, 1920, 1080, 1, name)
            p.browser.until(lambda s: s.get("firstput") is not None, "a picture")
            if hide:
                p.browser.call("Target.createTarget", url="about:blank")
            time.sleep(2)
            renderers = p.browser.renderers()
            every = [p.browser.proc.pid] + [int(x) for x in os.listdir("/proc")
                                            if x.isdigit() and p.browser.descends(int(x))]
            before, everybefore, start = cpu(renderers), cpu(every), time.monotonic()
            time.sleep(30)
            after, everyafter, wall = cpu(renderers), cpu(every), time.monotonic() - start
            print(f"{what}, 1920 x 1080, {wall:.1f} s: renderer {1000 * (after - before):.1f} ms "
                  f"of CPU ({100 * (after - before) / wall:.3f}%); the whole browser "
                  f"({len(every)} processes) {1000 * (everyafter - everybefore):.1f} ms "
                  f"({100 * (everyafter - everybefore) / wall:.3f}%)")


def cpu(pids):
    """Seconds on a CPU of the processes, all their threads, from the scheduler's count."""
    total = 0
    for pid in pids:
        try:
            for task in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
        except OSError:
            pass
    return total / 1e9


def main():
    global SITE, DESKTOP
    parser = argparse.ArgumentParser()
    parser.add_argument("--site")
    parser.add_argument("--desktop")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--speed", action="store_true")
    parser.add_argument("tests", nargs="*")
    args = parser.parse_args()
    loader = unittest.defaultTestLoader
    classes = [Card, Console, Idle]
    if args.list:
        for c in classes:
            print(c.__name__)
        return 0
    SITE, DESKTOP = args.site, args.desktop
    for path, what in ((SITE, "the page"), (DESKTOP, "the desktop program")):
        if not path or not os.path.exists(path):
            print(f"web_test: {what} is not at {path} (build it first)", file=sys.stderr)
            return 1
    if args.speed:
        speed()
        return 0
    suite = unittest.TestSuite(loader.loadTestsFromTestCase(c) for c in classes
                               if not args.tests or c.__name__ in args.tests)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    return 77 if result.skipped and len(result.skipped) == result.testsRun else 0


if __name__ == "__main__":
    sys.exit(main())
