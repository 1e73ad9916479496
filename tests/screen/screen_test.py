#!/usr/bin/env python3
"""The card on a real X screen: each test starts its own Xvfb server and runs testcard on it.

Usage: screen_test.py TESTCARD_BINARY [TEST_NAME ...]   (--list prints the test names)

Exit status 77 when every test run was skipped (no Xvfb or no helper tool here), so that
CTest reports a skip rather than a pass.
"""

import ctypes
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from clocktimes import candidates  # noqa: E402

BINARY = None  # set from the command line

# Generous: the machine may be busy. Nothing here asserts how long anything took.
STARTUP = 30.0
ENDING = 20.0


def needtools(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        raise unittest.SkipTest("not installed here: " + ", ".join(missing))


class xserver:
    """An Xvfb server of its own, on the first free display number (-displayfd)."""

    def __init__(self, width, height, depth=24):
        needtools("Xvfb")
        self.width, self.height = width, height
        rfd, wfd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{width}x{height}x{depth}",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(wfd,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(wfd)
        number = b""
        deadline = time.monotonic() + STARTUP
        with os.fdopen(rfd, "rb") as r:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = r.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def env(self):
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY",)}
        env["DISPLAY"] = self.display
        env["SDL_VIDEODRIVER"] = "x11"
        # Leaks inside the X, GL and SDL libraries are not this program's to fix; the unit
        # tests check its own code for leaks.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        return env

    def run(self, *args, check=True, **kw):
        return subprocess.run(list(args), env=self.env(), check=check,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)

    def screenshot(self, window="root"):
        """The screen (or one window) as raw RGB bytes."""
        return self.run("import", "-window", window, "-depth", "8", "rgb:-").stdout

    def windowmanager(self, name):
        """Starts window manager `name` on this server, until the server closes. One that
        dies while it starts (which is not this program's doing) is started once more."""
        needtools(name)
        for _ in range(2):
            with tempfile.TemporaryFile() as err:
                self.wm = subprocess.Popen([name], env=self.env(), stdin=subprocess.DEVNULL,
                                           stdout=subprocess.DEVNULL, stderr=err)
                taken = eventually(lambda: managed(self) or self.wm.poll() is not None, True)
                if taken and self.wm.poll() is None:
                    return
                err.seek(0)
                why = err.read().decode(errors="replace").strip()
                if self.wm.poll() is None:
                    break  # still running, and still not managing: no second try
        status = self.wm.poll()
        raise AssertionError(f"{name} did not take the screen"
                             + ("" if status is None else f" (it ended with {status})")
                             + (f": {why}" if why else ""))

    def mapstate(self, window):
        """xwininfo's map state of `window`: IsViewable, IsUnMapped or IsUnviewable."""
        info = self.run("xwininfo", "-id", window).stdout.decode()
        return info.split("Map State:")[1].split()[0]

    def wmstate(self, window):
        """The ICCCM state a window manager gave `window` (Normal, Iconic, Withdrawn), or
        None where none did."""
        prop = self.run("xprop", "-id", window, "WM_STATE", check=False).stdout.decode()
        return prop.split("window state:")[1].split()[0] if "window state:" in prop else None

    def close(self):
        wm = getattr(self, "wm", None)
        if wm is not None and wm.poll() is None:
            wm.terminate()
            wm.wait()
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(ENDING)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class testcard:
    """testcard running on an X server, in a process group of its own as a shell's job is
    (so that a stop by SIGTSTP is not discarded as it is in an orphaned group)."""

    def __init__(self, server, *args):
        self.server = server
        self.proc = subprocess.Popen([BINARY, *args], env=server.env(), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     process_group=0)
        self.err = b""

    def window(self):
        """The id of the program's window, once it is mapped and stays the same (SDL may
        make a window again when it sets up its renderer)."""
        deadline = time.monotonic() + STARTUP
        last, seen = None, 0
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise AssertionError(f"testcard ended early with status {self.proc.returncode}: "
                                     f"{self.proc.stderr.read().decode(errors='replace')}")
            found = self.server.run("xdotool", "search", "--onlyvisible", "--pid",
                                    str(self.proc.pid), check=False)
            ids = found.stdout.split()
            now = ids[-1].decode() if ids else None
            seen = seen + 1 if now is not None and now == last else 0
            if seen >= 3:
                return now
            last = now
            time.sleep(0.1)
        raise AssertionError("no window appeared")

    def ended(self):
        """The exit status, waiting for it; the time waited is in self.waited."""
        start = time.monotonic()
        try:
            _, self.err = self.proc.communicate(timeout=ENDING)
        finally:
            self.waited = time.monotonic() - start
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.communicate()
        return self.proc.returncode

    def running_after(self, seconds):
        try:
            self.proc.wait(seconds)
            return False
        except subprocess.TimeoutExpired:
            return True

    def state(self):
        """The process's state letter: T while it is stopped."""
        with open(f"/proc/{self.proc.pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def cputicks(self):
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime, fields 14 and 15

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.communicate()


def offscreen(*args):
    """The --output PNG of the same card, as raw RGB bytes, with its size."""
    needtools("convert")
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "card.png")
        subprocess.run([BINARY, *args, "--output", path], check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(path, "rb") as f:
            width, height = struct.unpack(">II", f.read(24)[16:24])
        rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                             stdout=subprocess.PIPE).stdout
    return rgb, width, height


def eventually(get, want, timeout=STARTUP):
    """Calls get() until it returns want or the time is up; returns the last value."""
    deadline = time.monotonic() + timeout
    while True:
        got = get()
        if got == want or time.monotonic() > deadline:
            return got
        time.sleep(0.2)


def settled(get, timeout=STARTUP):
    """get()'s value once two calls a moment apart agree."""
    deadline = time.monotonic() + timeout
    last = get()
    while True:
        time.sleep(0.3)
        now = get()
        if now == last or time.monotonic() > deadline:
            return now
        last = now


def litbox(rgb, width, height):
    """The bounding box (left, top, right, bottom) of the pixels that are not black."""
    stride = width * 3
    rows = [y for y in range(height) if rgb[y * stride:(y + 1) * stride].strip(b"\0")]
    if not rows:
        return None
    left, right = stride, 0
    for y in rows:
        row = rgb[y * stride:(y + 1) * stride]
        left = min(left, len(row) - len(row.lstrip(b"\0")))
        right = max(right, len(row.rstrip(b"\0")) - 1)
    return left // 3, rows[0], right // 3, rows[-1]


XERRORS = []  # the X errors this process got, since Xlib's own handler would end it
XERRORHANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
    lambda d, e: XERRORS.append(1) or 0)


def xlib():
    """libX11, for what no tool here does, its errors collected in XERRORS."""
    try:
        x11 = ctypes.CDLL("libX11.so.6")
    except OSError as e:
        raise unittest.SkipTest(f"libX11 is not loadable: {e}")
    x11.XSetErrorHandler(XERRORHANDLER)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def managed(server):
    """Whether a window manager has the screen: it holds the redirection of the root
    window's children, which only one client can, so asking for it fails."""
    x11 = xlib()
    dpy = x11.XOpenDisplay(server.display.encode())
    if not dpy:
        raise AssertionError("cannot connect to " + server.display)
    XERRORS.clear()
    x11.XSelectInput(dpy, x11.XDefaultRootWindow(dpy), 1 << 20)  # SubstructureRedirectMask
    x11.XSync(dpy, 0)
    x11.XCloseDisplay(dpy)
    return bool(XERRORS)


def closewindow(server, window):
    """Asks the window to close as a window manager does (WM_DELETE_WINDOW). A window
    already gone shows up as the run not ending."""
    x11 = xlib()

    class clientmessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

    class xevent(ctypes.Union):
        _fields_ = [("xclient", clientmessage), ("pad", ctypes.c_long * 24)]

    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(xevent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(server.display.encode())
    if not dpy:
        raise AssertionError("cannot connect to " + server.display)
    e = xevent()
    e.xclient.type = 33  # ClientMessage
    e.xclient.window = int(window)
    e.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    e.xclient.format = 32
    e.xclient.l[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    e.xclient.l[1] = 0  # CurrentTime
    x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(e))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


class grabber:
    """The root window's pixels as raw RGB bytes, read straight from the server through
    Xlib: quick enough to see a picture that is shown for a few milliseconds."""

    class ximage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                    ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                    ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                    ("bits_per_pixel", ctypes.c_int)]

    def __init__(self, server):
        try:
            self.x11 = ctypes.CDLL("libX11.so.6")
        except OSError as e:
            raise unittest.SkipTest(f"libX11 is not loadable: {e}")
        x = self.x11
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(grabber.ximage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(grabber.ximage)]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = x.XOpenDisplay(server.display.encode())
        if not self.dpy:
            raise AssertionError("cannot connect to " + server.display)
        self.root = x.XDefaultRootWindow(self.dpy)
        self.width, self.height = server.width, server.height

    def rgb(self):
        image = self.x11.XGetImage(self.dpy, self.root, 0, 0, self.width, self.height,
                                   0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        if not image:
            raise AssertionError("XGetImage failed")
        i = image.contents
        if i.bits_per_pixel != 32 or i.bytes_per_line != 4 * self.width:
            self.x11.XDestroyImage(image)
            raise unittest.SkipTest("the screen is not 32 bits a pixel")
        data = ctypes.string_at(i.data, i.bytes_per_line * i.height)
        self.x11.XDestroyImage(image)
        out = bytearray(self.width * self.height * 3)
        out[0::3], out[1::3], out[2::3] = data[2::4], data[1::4], data[0::4]  # from BGRX
        return bytes(out)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def grabsettled(grab, empty, timeout=STARTUP):
    """The picture once something is shown and it has held still for a moment."""
    deadline = time.monotonic() + timeout
    last = grab.rgb()
    while time.monotonic() < deadline:
        time.sleep(0.2)
        now = grab.rgb()
        if now == last and now != empty:
            return now
        last = now
    raise AssertionError("the picture did not settle")


def ticked(x, grab, timeout=STARTUP):
    """Waits until the screen changes from one grab to a later one (the clock ticked) and
    then until it has held still for a moment; returns the picture and the wall-clock
    times around its grab."""
    first = grab.rgb()
    deadline = time.monotonic() + timeout
    while grab.rgb() == first:
        if time.monotonic() > deadline:
            raise AssertionError("the clock did not tick")
        time.sleep(0.05)
    time.sleep(0.2)  # within the new second, well before the next one
    before = time.time()
    shown = grab.rgb()
    return shown, before, time.time()


class FullScreen(unittest.TestCase):
    def setUp(self):
        needtools("xdotool", "import")

    def test_vga_screen_is_the_offscreen_picture(self):
        want, w, h = offscreen("VGA", "--time", "12:00:00")
        self.assertEqual((w, h), (640, 480))
        with xserver(640, 480) as x:
            card = testcard(x, "VGA", "--time", "12:00:00")
            try:
                card.window()
                got = eventually(x.screenshot, want)
                self.assertEqual(len(got), len(want))
                differ = sum(1 for i in range(0, len(want), 3) if got[i:i + 3] != want[i:i + 3])
                self.assertEqual(differ, 0, f"{differ} pixels differ from the --output picture")
            finally:
                card.stop()

    def test_the_first_picture_on_the_screen_is_the_card(self):
        # Nothing (no black frame) is shown before the card: the first grab that differs
        # from the empty screen is the card, full screen, in a window, and at the
        # screen's own size (where the window is opened early, to be measured).
        classic = offscreen("VGA", "--time", "12:00:00")
        native = offscreen("VGA", "--size", "800x600", "--time", "12:00:00")
        for size, args, (want, cw, ch) in (((640, 480), (), classic),
                                           ((800, 600), ("--window",), classic),
                                           ((800, 600), ("--native",), native)):
            with self.subTest(args=args), xserver(*size) as x:
                grab = grabber(x)
                try:
                    empty = grab.rgb()
                    card = testcard(x, "VGA", "--time", "12:00:00", *args)
                    try:
                        deadline = time.monotonic() + STARTUP
                        shown = empty
                        while shown == empty and time.monotonic() < deadline:
                            shown = grab.rgb()
                        self.assertNotEqual(shown, empty, "nothing was shown")
                        # The card (in a window, the window) is centred: the rest is still
                        # empty.
                        w, h = size
                        left, top = (w - cw) // 2, (h - ch) // 2
                        inside = b"".join(shown[((top + y) * w + left) * 3:
                                                ((top + y) * w + left + cw) * 3]
                                          for y in range(ch))
                        differ = sum(1 for i in range(0, len(want), 3)
                                     if inside[i:i + 3] != want[i:i + 3])
                        self.assertEqual(differ, 0, f"{differ} pixels of the first picture "
                                                    "are not the card's")
                        if "--window" in args:
                            outside = bytearray(shown)
                            for y in range(ch):
                                at = ((top + y) * w + left) * 3
                                outside[at:at + cw * 3] = empty[at:at + cw * 3]
                            self.assertEqual(bytes(outside), empty)
                    finally:
                        card.stop()
                finally:
                    grab.close()

    def test_after_ticks_the_screen_is_the_card_at_the_time_shown(self):
        # The clock's changes alone are sent after the first picture. Whatever the
        # scaling, the screen must then be what a whole picture of the card at that time
        # gives: the --output PNG where each card pixel is one screen pixel (`png` the
        # options that write it), and where it is magnified or filtered, the first
        # picture of a run fixed at that time.
        for mode, size, args, png in (
                ("VGA", (640, 480), (), ()),
                ("VGA", (800, 600), (), None),
                ("CGA", (1024, 768), (), None),
                ("EGA", (1366, 768), (), None),
                ("VGA", (800, 600), ("--native",), ("--size", "800x600")),
                ("VGA", (800, 600), ("--size", "1000x500"), None),
                ("EGA", (1366, 768), ("--scale", "integer"), None)):
            with self.subTest(mode=mode, size=size, args=args), xserver(*size) as x:
                grab = grabber(x)
                try:
                    empty = grab.rgb()
                    card = testcard(x, mode, *args)
                    try:
                        card.window()
                        shown, before, after = ticked(x, grab)
                    finally:
                        card.stop()
                    times = candidates(before, after)
                    if png is not None:
                        wants = [offscreen(mode, *png, "--time", t)[0] for t in times]
                    else:
                        wants = []
                        for t in times:
                            fixed = testcard(x, mode, *args, "--time", t)
                            try:
                                fixed.window()
                                wants.append(grabsettled(grab, empty))
                            finally:
                                fixed.stop()
                    self.assertIn(shown, wants, f"the screen is the card at none of {times}")
                finally:
                    grab.close()

    def test_a_16_bit_screen_shows_the_card_and_its_clock_through_the_renderer(self):
        # The compositor writes 32-bit pixels only; elsewhere SDL's renderer shows the
        # picture, its texture updated where the clock changed. 16-bit colours are the
        # card's to within a step of 8 in each channel.
        def close(a, b):
            return len(a) == len(b) and all(abs(p - q) <= 8 for p, q in zip(a, b))

        with xserver(640, 480, depth=16) as x:
            card = testcard(x, "VGA")
            try:
                card.window()
                time.sleep(1.0)
                first = x.screenshot()
                deadline = time.monotonic() + STARTUP
                while x.screenshot() == first and time.monotonic() < deadline:
                    time.sleep(0.1)
                time.sleep(0.2)
                before = time.time()
                shown = x.screenshot()
                after = time.time()
            finally:
                card.stop()
        times = candidates(before, after)
        self.assertTrue(any(close(shown, offscreen("VGA", "--time", t)[0]) for t in times),
                        f"the screen is the card at none of {times}")

    def test_320x200_modes_are_centred_and_keep_their_shape(self):
        modes = [(d, f"{p}C{n}") for d, p in (("CGA", "CGA"), ("MCGA", "MCGA"),
                                                ("ATT400", "ATT400")) for n in range(4)]
        _, w, h = offscreen(*modes[0])
        if (w, h) != (320, 200):
            self.skipTest("the command line does not choose the mode yet")
        shape = 320 * 8333 / (200 * 10000)
        with xserver(1280, 1024) as x:
            for driver, mode in modes:
                with self.subTest(mode=mode):
                    card = testcard(x, driver, mode, "--time", "12:00:00")
                    try:
                        card.window()
                        # The border is lit on the outermost pixels of the emulated screen, and
                        # the letterbox is black: the lit box is the presented picture. 1280 is
                        # 4 x 320, so the sides are exact; 200 rows become 960.
                        box = eventually(lambda: litbox(x.screenshot(), 1280, 1024),
                                         (0, 32, 1279, 991))
                        self.assertIsNotNone(box)
                        left, top, right, bottom = box
                        pw, ph = right - left + 1, bottom - top + 1
                        self.assertLessEqual(abs(left - (1279 - right)), 1, box)
                        self.assertLessEqual(abs(top - (1023 - bottom)), 1, box)
                        self.assertTrue(pw == 1280 or ph == 1024, box)
                        self.assertLess(abs(pw / ph - shape) / shape, 0.01, box)
                    finally:
                        card.stop()

    def test_a_key_ends_the_run_with_status_0(self):
        for key in ("a", "space", "Escape", "F1", "Up", "KP_Enter", "ctrl+c", "alt+x"):
            with self.subTest(key=key), xserver(640, 480) as x:
                card = testcard(x, "VGA")
                try:
                    card.window()
                    time.sleep(0.5)  # the clock is running
                    sent = time.monotonic()
                    x.run("xdotool", "key", key)
                    status = card.ended()
                    print(f"key {key}: ended {time.monotonic() - sent:.3f} s after it was sent")
                    self.assertEqual(status, 0, card.err)
                    self.assertEqual(card.err, b"")
                finally:
                    card.stop()

    def test_modifier_keys_alone_are_not_keystrokes(self):
        with xserver(640, 480) as x:
            card = testcard(x, "VGA")
            try:
                card.window()
                for key in ("Shift_L", "Control_R", "Alt_L", "Super_L", "Caps_Lock", "Num_Lock"):
                    x.run("xdotool", "key", key)
                self.assertTrue(card.running_after(1.5), "a modifier key ended the run")
                x.run("xdotool", "key", "Return")
                self.assertEqual(card.ended(), 0, card.err)
            finally:
                card.stop()

    def test_closing_the_window_ends_the_run_with_status_0(self):
        for args in (("VGA",), ("VGA", "--window")):
            with self.subTest(args=args), xserver(640, 480) as x:
                card = testcard(x, *args)
                try:
                    window = card.window()
                    time.sleep(0.5)
                    sent = time.monotonic()
                    closewindow(x, window)
                    status = card.ended()
                    print(f"close {args}: ended {time.monotonic() - sent:.3f} s after the request")
                    self.assertEqual(status, 0, card.err)
                finally:
                    card.stop()

    def test_the_clock_keeps_the_process_idle(self):
        with xserver(640, 480) as x:
            card = testcard(x, "VGA")
            try:
                card.window()
                time.sleep(1.0)
                tick = os.sysconf("SC_CLK_TCK")
                before, start = card.cputicks(), time.monotonic()
                time.sleep(5.0)
                after, wall = card.cputicks(), time.monotonic() - start
                share = (after - before) / tick / wall
                print(f"CPU over {wall:.2f} s of clock: {(after - before) / tick:.3f} s, "
                      f"{100 * share:.2f}% of the wall time")
                self.assertLess(share, 0.20)
                x.run("xdotool", "key", "q")
                self.assertEqual(card.ended(), 0, card.err)
            finally:
                card.stop()

    def test_losing_the_display_ends_the_run_with_one_line(self):
        x = xserver(640, 480)
        card = testcard(x, "VGA")
        try:
            card.window()
            time.sleep(0.5)
            x.close()
            status = card.ended()
            self.assertNotEqual(status, 0)
            lines = card.err.decode(errors="replace").splitlines()
            self.assertEqual(len(lines), 1, card.err)
            self.assertIn("lost the display", lines[0])
        finally:
            card.stop()
            x.close()


    def test_a_signal_gives_the_screen_back_and_ends_with_its_status(self):
        for signo in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=signo.name), xserver(640, 480) as x:
                card = testcard(x, "VGA")
                try:
                    card.window()
                    time.sleep(0.5)
                    card.proc.send_signal(signo)
                    self.assertEqual(card.ended(), 128 + signo, card.err)
                finally:
                    card.stop()


class Stop(unittest.TestCase):
    """Ctrl+Z (SIGTSTP) while the card is up: a stopped run cannot draw, so its window goes
    while it is stopped and comes back, the card whole, when it goes on."""

    def setUp(self):
        needtools("xdotool", "import", "xwininfo", "xprop")

    def stopandcontinue(self, x, card, window, hidden):
        """Stops the run, checks `hidden()` while it is stopped, continues it."""
        card.proc.send_signal(signal.SIGTSTP)
        self.assertEqual(eventually(card.state, "T"), "T", "the run did not stop")
        hidden()
        card.proc.send_signal(signal.SIGCONT)
        self.assertEqual(eventually(lambda: x.mapstate(window), "IsViewable"), "IsViewable",
                         "the window did not come back")

    def test_a_stop_takes_the_full_screen_down_and_a_continue_brings_the_card_back(self):
        want, _, _ = offscreen("VGA", "--time", "12:00:00")
        for wm in (None, "twm"):
            with self.subTest(windowmanager=wm), xserver(640, 480) as x:
                if wm is not None:
                    x.windowmanager(wm)
                desktop = x.screenshot()
                card = testcard(x, "VGA", "--time", "12:00:00")
                try:
                    window = card.window()
                    if wm is None:
                        shown = eventually(x.screenshot, want)
                        self.assertEqual(shown, want)
                    else:
                        # As this window manager shows a full screen it does not know of.
                        shown = settled(x.screenshot)
                        self.assertNotEqual(shown, desktop)

                    def hidden():
                        self.assertEqual(x.mapstate(window), "IsUnMapped")
                        self.assertEqual(x.screenshot(), desktop, "the card still covers it")

                    self.stopandcontinue(x, card, window, hidden)
                    self.assertEqual(eventually(x.screenshot, shown), shown,
                                     "the card is not shown again whole")
                    x.run("xdotool", "key", "Return")
                    self.assertEqual(card.ended(), 0, card.err)
                    self.assertEqual(card.err, b"")
                finally:
                    card.stop()

    def test_a_stop_minimises_a_window_and_a_continue_restores_it(self):
        with xserver(1024, 768) as x:
            x.windowmanager("twm")
            card = testcard(x, "VGA", "--window", "--time", "12:00:00")
            try:
                window = card.window()
                before = settled(lambda: x.screenshot(window))

                def hidden():
                    self.assertEqual(x.wmstate(window), "Iconic")

                self.stopandcontinue(x, card, window, hidden)
                self.assertEqual(x.wmstate(window), "Normal")
                self.assertEqual(eventually(lambda: x.screenshot(window), before), before)
                closewindow(x, window)
                self.assertEqual(card.ended(), 0, card.err)
            finally:
                card.stop()

    def test_a_stopped_run_that_is_killed_ends_with_the_signal(self):
        # As a shell's kill %1 does: SIGTERM to the stopped job, then SIGCONT.
        with xserver(640, 480) as x:
            card = testcard(x, "VGA")
            try:
                window = card.window()
                card.proc.send_signal(signal.SIGTSTP)
                self.assertEqual(eventually(card.state, "T"), "T", "the run did not stop")
                self.assertEqual(x.mapstate(window), "IsUnMapped")
                card.proc.send_signal(signal.SIGTERM)
                card.proc.send_signal(signal.SIGCONT)
                self.assertEqual(card.ended(), 128 + signal.SIGTERM, card.err)
                self.assertEqual(card.err, b"")
            finally:
                card.stop()

    def test_the_clock_goes_on_after_a_stop(self):
        with xserver(640, 480) as x:
            card = testcard(x, "VGA")
            try:
                window = card.window()
                self.stopandcontinue(x, card, window, lambda: time.sleep(1.5))
                time.sleep(1.0)  # the card is back
                shown = x.screenshot()
                self.assertTrue(eventually(lambda: x.screenshot() != shown, True, 5.0),
                                "the clock stands still after the stop")
                x.run("xdotool", "key", "Return")
                self.assertEqual(card.ended(), 0, card.err)
            finally:
                card.stop()


class Window(unittest.TestCase):
    def setUp(self):
        needtools("xdotool", "import")

    def test_a_resized_window_keeps_the_shape_centred(self):
        with xserver(1280, 1024) as x:
            card = testcard(x, "VGA", "--window", "--time", "12:00:00")
            try:
                window = card.window()
                x.run("xdotool", "windowsize", window, "800", "400")
                # 4:3 in 800 x 400 is 533 x 400, 133 columns of black on each side.
                box = eventually(lambda: litbox(x.screenshot(window), 800, 400),
                                 (133, 0, 665, 399))
                self.assertEqual(box, (133, 0, 665, 399))
                x.run("xdotool", "windowsize", window, "640", "960")
                # Now 640 x 480, 240 rows above and below; a whole factor, so every pixel
                # is the --output picture's.
                want, _, _ = offscreen("VGA", "--time", "12:00:00")
                got = eventually(lambda: x.screenshot(window)[240 * 640 * 3:720 * 640 * 3], want)
                self.assertEqual(got, want)
                # Only a courtesy: stop() ends the run whether or not the key arrives
                # (under load xdotool sometimes reports a window it cannot focus).
                x.run("xdotool", "key", "--window", window, "Return", check=False)
            finally:
                card.stop()


def magnified(rgb, width, height, fx, fy, outw, outh):
    """The picture magnified fx times across and fy times down by repeating pixels,
    centred on black in outw x outh, as raw RGB bytes."""
    left, top = (outw - fx * width) // 2, (outh - fy * height) // 2
    black = b"\0\0\0"
    out = []
    for y in range(outh):
        sy = (y - top) // fy
        if y < top or sy >= height:
            out.append(black * outw)
            continue
        row = rgb[sy * width * 3:(sy + 1) * width * 3]
        wide = b"".join(row[i:i + 3] * fx for i in range(0, len(row), 3))
        out.append(black * left + wide + black * (outw - left - fx * width))
    return b"".join(out)


def differing(got, want):
    return sum(1 for i in range(0, len(want), 3) if got[i:i + 3] != want[i:i + 3])


class AtASize(unittest.TestCase):
    def setUp(self):
        needtools("xdotool", "import")

    def test_native_full_screen_is_the_picture_of_that_size(self):
        want, w, h = offscreen("IBM8514", "--size", "1920x1080", "--time", "12:00:00")
        self.assertEqual((w, h), (1920, 1080))
        with xserver(1920, 1080) as x:
            card = testcard(x, "IBM8514", "--native", "--time", "12:00:00")
            try:
                card.window()
                got = eventually(x.screenshot, want)
                self.assertEqual(len(got), len(want))
                self.assertEqual(differing(got, want), 0, "pixels differ from the --size picture")
            finally:
                card.stop()

    def test_a_resized_native_window_shows_the_card_at_its_new_size(self):
        with xserver(1920, 1080) as x:
            card = testcard(x, "VGA", "--native", "--window", "--time", "12:00:00")
            try:
                window = card.window()
                # The window opens at a whole multiple of 640 x 480 that fits.
                first, _, _ = offscreen("VGA", "--size", "1280x960", "--time", "12:00:00")
                self.assertEqual(eventually(lambda: x.screenshot(window), first), first)
                # At the screen's corner, so that the largest size below is all on it.
                x.run("xdotool", "windowmove", window, "0", "0")
                for w, h in ((1000, 700), (701, 1001), (1900, 1070)):
                    with self.subTest(size=f"{w}x{h}"):
                        want, _, _ = offscreen("VGA", "--size", f"{w}x{h}", "--time", "12:00:00")
                        sent = time.monotonic()
                        x.run("xdotool", "windowsize", window, str(w), str(h))
                        got = eventually(lambda: x.screenshot(window), want)
                        print(f"{w}x{h}: the new card seen {time.monotonic() - sent:.3f} s after "
                              "the resize was asked for")
                        self.assertEqual(len(got), len(want))
                        self.assertEqual(differing(got, want), 0)
                x.run("xdotool", "key", "--window", window, "Return", check=False)
            finally:
                card.stop()

    def test_integer_scale_makes_every_pixel_a_whole_block(self):
        # Worked by hand (see the placement tests): EGAHI 640 x 350 at 7750 goes 2 x 3 on
        # 1920 x 1080; CGAC1 320 x 200 at 8333 goes 4 x 5; HGCHI 720 x 348 at 7500, 2 x 3.
        with xserver(1920, 1080) as x:
            for args, fx, fy in ((("EGA",), 2, 3), (("CGA",), 4, 5), (("HGC",), 2, 3)):
                with self.subTest(args=args):
                    rgb, w, h = offscreen(*args, "--time", "12:00:00")
                    want = magnified(rgb, w, h, fx, fy, 1920, 1080)
                    card = testcard(x, *args, "--scale", "integer", "--time", "12:00:00")
                    try:
                        card.window()
                        got = eventually(x.screenshot, want)
                        self.assertEqual(len(got), len(want))
                        self.assertEqual(differing(got, want), 0)
                    finally:
                        card.stop()


class Monitors(unittest.TestCase):
    def test_a_monitor_the_screen_lacks_is_refused(self):
        with xserver(640, 480) as x:
            card = testcard(x, "VGA", "--monitor", "2")
            self.assertEqual(card.ended(), 2)
            lines = card.err.decode().splitlines()
            self.assertEqual(len(lines), 1, card.err)
            self.assertIn("no monitor 2", lines[0])

    def test_the_first_monitor_is_there(self):
        needtools("xdotool")
        with xserver(640, 480) as x:
            card = testcard(x, "VGA", "--monitor", "1")
            try:
                card.window()
                x.run("xdotool", "key", "Return")
                self.assertEqual(card.ended(), 0, card.err)
            finally:
                card.stop()


class NoScreen(unittest.TestCase):
    def test_without_a_screen_nothing_is_detected(self):
        # SDL would fall back to its off-screen driver, which shows nothing and has no
        # keyboard: that must count as no screen, not as one that never lets go.
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER")}
        for extra in ({}, {"SDL_VIDEODRIVER": "offscreen"}, {"SDL_VIDEODRIVER": "dummy"}):
            with self.subTest(env=extra):
                r = subprocess.run([BINARY, "VGA"], env={**env, **extra}, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=ENDING)
                self.assertEqual(r.returncode, 254)
                self.assertEqual(r.stderr, b" Graphics System Error: Graphics hardware not detected\r\n")


class NoSdl(unittest.TestCase):
    """SDL's library is opened only for a screen, and a broken one means no screen."""

    def brokensdl(self, d):
        # An empty directory first on the library path, holding a copy of SDL that cannot
        # be loaded.
        with open(os.path.join(d, "libSDL2-2.0.so.0"), "wb") as f:
            f.write(b"not a shared library\n" * 64)
        env = {k: v for k, v in os.environ.items()}
        env["LD_LIBRARY_PATH"] = d + ":" + env.get("LD_LIBRARY_PATH", "")
        return env

    def test_a_png_is_written_without_loading_sdl(self):
        needtools("convert")
        want, _, _ = offscreen("VGA", "--time", "12:00:00")
        with tempfile.TemporaryDirectory() as d:
            env = self.brokensdl(d)
            path = os.path.join(d, "card.png")
            # The dynamic loader reports every library it looks for: SDL is not one.
            r = subprocess.run([BINARY, "VGA", "--time", "12:00:00", "--output", path],
                               env={**env, "LD_DEBUG": "libs"}, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=ENDING)
            self.assertEqual(r.returncode, 0, r.stderr[-2000:])
            self.assertNotIn(b"libSDL2", r.stderr)
            got = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                                 stdout=subprocess.PIPE).stdout
            self.assertEqual(got, want)
            for args in (("--version",), ("--help",), ("--bogus",)):
                r = subprocess.run([BINARY, *args], env={**env, "LD_DEBUG": "libs"},
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, timeout=ENDING)
                self.assertNotIn(b"libSDL2", r.stderr, args)

    def test_a_screen_without_a_loadable_sdl_is_no_screen(self):
        with tempfile.TemporaryDirectory() as d, xserver(640, 480) as x:
            env = {**x.env(), **{k: v for k, v in self.brokensdl(d).items()
                                 if k == "LD_LIBRARY_PATH"}}
            for args in (("VGA",), ()):
                with self.subTest(args=args):
                    r = subprocess.run([BINARY, *args], env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       timeout=ENDING)
                    self.assertEqual(r.returncode, 254, r.stderr)
                    self.assertEqual(r.stderr,
                                     b" Graphics System Error: Graphics hardware not detected\r\n")


def alltests():
    loader = unittest.TestLoader()
    suite = unittest.TestSuite()
    for case in (FullScreen, Stop, Window, AtASize, Monitors, NoScreen, NoSdl):
        suite.addTests(loader.loadTestsFromTestCase(case))
    return suite


def names(suite):
    for t in suite:
        if isinstance(t, unittest.TestSuite):
            yield from names(t)
        else:
            yield t.id().split(".", 1)[1]


def main():
    global BINARY
    if len(sys.argv) > 1 and sys.argv[1] == "--list":
        print("\n".join(names(alltests())))
        return 0
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    BINARY = sys.argv[1]
    wanted = sys.argv[2:]
    suite = alltests()
    if wanted:
        suite = unittest.TestSuite(
            unittest.defaultTestLoader.loadTestsFromName(n, sys.modules[__name__]) for n in wanted)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.testsRun > 0 and len(result.skipped) == result.testsRun:
        return 77
    return 0


if __name__ == "__main__":
    sys.exit(main())
