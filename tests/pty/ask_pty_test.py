#!/usr/bin/env python3
"""testcard on a real pseudo-terminal: the ASK menus byte for byte, the keys they take and
ignore, and the terminal's settings after every way out, signals and stops included.

Usage: ask_pty_test.py TESTCARD [unittest arguments, e.g. a test class name]

Each run gets a fresh pty, set up as a job-control shell sets up a job: a session leader
holds the terminal as its controlling terminal, and testcard runs in a process group of
its own in the foreground, so Ctrl+C, Ctrl+\\ and Ctrl+Z from the terminal reach it and a
stop can be continued. Output post-processing is off on the pty, so what the master reads
is byte for byte what the program wrote.
"""

import errno
import fcntl
import os
import select
import signal
import struct
import sys
import tempfile
import termios
import time
import unittest

BINARY = ""
TIMEOUT = 20.0  # seconds for anything to happen; a hang fails rather than blocks

DRIVER_MENU = (
    b"\r\n"
    b"        Select graph driver:\r\n"
    b"0. CGA       1. MCGA      2. EGA       3. EGA64     4. EGAMONO\r\n"
    b"5. IBM8514   6. HGC       7. ATT400    8. VGA       9. PC3270\r\n"
    b"        Enter # of the item or ENTER to detect: "
)

MODE_MENU = (
    b"\r\n"
    b"        Select graph mode:\r\n"
    b"0. CGAC0     1. CGAC1     2. CGAC2     3. CGAC3     4. CGAHI\r\n"
    b"5. MCGAC0    6. MCGAC1    7. MCGAC2    8. MCGAC3    9. MCGAMED\r\n"
    b"A. MCGAHI    B. EGALO     C. EGAHI     D. EGA64LO   E. EGA64HI\r\n"
    b"F. EGAMONOHI G. HGCHI     H. ATT400C0  I. ATT400C1  J. ATT400C2\r\n"
    b"K. ATT400C3  L. ATT400MED M. ATT400HI  N. VGALO     O. VGAMED\r\n"
    b"P. VGAHI     Q. PC3270HI  R. IBM8514LO S. IBM8514HI\r\n"
    b"        Enter # of the item or ENTER for default: "
)

DRIVER_PROMPT = DRIVER_MENU[DRIVER_MENU.rindex(b"\n") + 1:]
MODE_PROMPT = MODE_MENU[MODE_MENU.rindex(b"\n") + 1:]

MODE_NAMES = [
    "CGAC0", "CGAC1", "CGAC2", "CGAC3", "CGAHI", "MCGAC0", "MCGAC1", "MCGAC2", "MCGAC3",
    "MCGAMED", "MCGAHI", "EGALO", "EGAHI", "EGA64LO", "EGA64HI", "EGAMONOHI", "HGCHI",
    "ATT400C0", "ATT400C1", "ATT400C2", "ATT400C3", "ATT400MED", "ATT400HI", "VGALO",
    "VGAMED", "VGAHI", "PC3270HI", "IBM8514LO", "IBM8514HI",
]


def child_environment():
    env = dict(os.environ)
    # No screen to be found: without --output the run must fail to detect one.
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


class Session:
    """One run of testcard on its own pseudo-terminal."""

    def __init__(self, args, icrnl=True):
        self.master, self.slave = os.openpty()
        attrs = termios.tcgetattr(self.slave)
        attrs[1] &= ~termios.OPOST
        if not icrnl:
            attrs[0] &= ~termios.ICRNL
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        self.before = termios.tcgetattr(self.slave)
        self.out = b""
        self.seen = 0  # bytes of self.out already matched
        self.status = None
        self._pending = b""
        env = child_environment()
        reports_r, reports_w = os.pipe()
        self.leader = os.fork()
        if self.leader == 0:
            self._lead(args, env, reports_r, reports_w)
        os.close(reports_w)
        self.reports = reports_r
        self.pid = int(self.report())

    # The session leader: plays the shell, starting the program as a foreground job and
    # telling the test what becomes of it.
    def _lead(self, args, env, reports_r, reports_w):
        try:
            os.close(reports_r)
            os.close(self.master)
            os.setsid()
            fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
            pid = os.fork()
            if pid == 0:
                os.setpgid(0, 0)
                signal.signal(signal.SIGTTOU, signal.SIG_IGN)
                os.tcsetpgrp(self.slave, os.getpid())
                for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT,
                          signal.SIGTSTP, signal.SIGCONT, signal.SIGTTOU, signal.SIGPIPE):
                    signal.signal(s, signal.SIG_DFL)
                signal.pthread_sigmask(signal.SIG_SETMASK, [])
                for fd in (0, 1, 2):
                    os.dup2(self.slave, fd)
                os.closerange(3, 1024)
                os.execve(BINARY, [BINARY] + args, env)
            try:
                os.setpgid(pid, pid)
            except OSError:
                pass
            os.write(reports_w, b"%d\n" % pid)
            while True:
                _, st = os.waitpid(pid, os.WUNTRACED | os.WCONTINUED)
                if os.WIFSTOPPED(st):
                    os.write(reports_w, b"stopped %d\n" % os.WSTOPSIG(st))
                elif os.WIFCONTINUED(st):
                    os.write(reports_w, b"continued\n")
                elif os.WIFEXITED(st):
                    os.write(reports_w, b"exited %d\n" % os.WEXITSTATUS(st))
                    break
                elif os.WIFSIGNALED(st):
                    os.write(reports_w, b"killed %d\n" % os.WTERMSIG(st))
                    break
        finally:
            os._exit(0)

    def report(self):
        """The next line the session leader reports."""
        deadline = time.monotonic() + TIMEOUT
        while b"\n" not in self._pending:
            left = deadline - time.monotonic()
            r, _, _ = select.select([self.reports], [], [], max(left, 0))
            if not r:
                raise AssertionError("no report from the session leader; output so far: %r"
                                     % self.out)
            chunk = os.read(self.reports, 256)
            if not chunk:
                raise AssertionError("the session leader went away")
            self._pending += chunk
        line, self._pending = self._pending.split(b"\n", 1)
        return line.decode()

    def _read(self, timeout):
        r, _, _ = select.select([self.master], [], [], timeout)
        if not r:
            return False
        try:
            chunk = os.read(self.master, 4096)
        except OSError as e:
            if e.errno == errno.EIO:
                return False
            raise
        self.out += chunk
        return bool(chunk)

    def expect(self, data):
        """The program's next output is exactly `data`."""
        deadline = time.monotonic() + TIMEOUT
        while len(self.out) < self.seen + len(data):
            left = deadline - time.monotonic()
            if left <= 0 or not self._read(left):
                break
        got = self.out[self.seen:self.seen + len(data)]
        if got != data:
            raise AssertionError("expected %r\n     got %r\n   after %r"
                                 % (data, got, self.out[:self.seen]))
        self.seen += len(data)

    def settings(self):
        return termios.tcgetattr(self.slave)

    def waiting(self):
        lflag = self.settings()[3]
        return not lflag & termios.ICANON and not lflag & termios.ECHO

    def wait_for_key_wait(self):
        """Until the program waits for a key: the terminal is non-canonical, no echo."""
        deadline = time.monotonic() + TIMEOUT
        while not self.waiting():
            if time.monotonic() > deadline:
                raise AssertionError("the program never waited for a key; output: %r"
                                     % self.out)
            time.sleep(0.005)

    def press(self, keys):
        """Types `keys` in one go once the program waits for a key."""
        self.wait_for_key_wait()
        os.write(self.master, keys)

    def finish(self):
        """Waits for the end: the status (128 + n after signal n), all output matched."""
        while True:
            line = self.report()
            if line.startswith("exited "):
                self.status = int(line.split()[1])
                break
            if line.startswith("killed "):
                self.status = 128 + int(line.split()[1])
                break
        os.waitpid(self.leader, 0)
        self.leader = None
        while self._read(0.05):
            pass
        if len(self.out) != self.seen:
            raise AssertionError("more output than expected: %r after %r"
                                 % (self.out[self.seen:], self.out[:self.seen]))
        return self.status

    def unread_input(self):
        """What the program left unread on the terminal, for whoever reads it next."""
        attrs = termios.tcgetattr(self.slave)
        attrs[3] &= ~termios.ICANON
        attrs[6][termios.VMIN] = 0
        attrs[6][termios.VTIME] = 0
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        data = b""
        while select.select([self.slave], [], [], 0.1)[0]:
            chunk = os.read(self.slave, 256)
            if not chunk:
                break
            data += chunk
        return data

    def close(self):
        if self.leader is not None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except OSError:
                pass
            os.waitpid(self.leader, 0)
        for fd in (self.master, self.slave, self.reports):
            os.close(fd)


class PtyCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="testcard-pty.")
        self.card = os.path.join(self.dir.name, "card.png")
        self.sessions = []

    def tearDown(self):
        for s in self.sessions:
            s.close()
        self.dir.cleanup()

    def start(self, args, **kw):
        s = Session(args, **kw)
        self.sessions.append(s)
        return s

    def ask(self, extra=(), output=True, **kw):
        """testcard ASK, with the card written off-screen unless `output` is False."""
        args = ["ASK"] + list(extra) + (["--output", self.card] if output else [])
        s = self.start(args, **kw)
        s.expect(DRIVER_MENU)
        return s

    def assertEnds(self, s, status):
        self.assertEqual(s.finish(), status)
        self.assertEqual(s.settings(), s.before, "the terminal's settings changed")

    def assertCard(self, width, height):
        self.assertEqual(png_size(self.card), (width, height))


class DialogueTest(PtyCase):
    def test_both_menus_and_their_echoes(self):
        s = self.ask()
        s.press(b"8")
        s.expect(b"VGA\r\n" + MODE_MENU)
        s.press(b"P")
        s.expect(b"VGAHI\r\n")
        self.assertEnds(s, 0)
        self.assertCard(640, 480)

    def test_every_driver_key_echoes_its_name(self):
        names = ["CGA", "MCGA", "EGA", "EGA64", "EGAMONO", "IBM8514", "HGC", "ATT400",
                 "VGA", "PC3270"]
        for digit, name in enumerate(names):
            with self.subTest(key=digit):
                s = self.ask(output=False)
                s.press(b"%d" % digit)
                s.expect(name.encode() + b"\r\n" + MODE_MENU)
                s.press(b"\x1b")
                s.expect(b"DEFAULT\r\n")
                # No screen here: the run ends at initialisation, past the dialogue.
                s.expect(b" Graphics System Error: Graphics hardware not detected\r\n")
                self.assertEnds(s, 254)

    def test_driver_menu_ignores_letters_and_keys_without_a_digit(self):
        s = self.ask()
        # Letters, blanks, control keys, cursor and function keys, a character outside
        # ASCII, an Alt combination: none is a digit, ENTER or ESC.
        s.press(b"aAsSzZ \t\x04\x7f\x1b[A\x1b[B\x1bOP\x1b[15~\x1b[[A\x1b[1;5D\xc3\xa9\xe2\x82\xac"
                b"\x1bx" + b"8")
        s.expect(b"VGA\r\n" + MODE_MENU)
        s.press(b"\r")
        s.expect(b"DEFAULT\r\n")
        self.assertEnds(s, 0)
        self.assertCard(640, 480)

    def test_mode_menu_ignores_t_to_z_and_cursor_keys(self):
        s = self.ask()
        s.press(b"8")
        s.expect(b"VGA\r\n" + MODE_MENU)
        s.press(b"TUVWXYZtuvwxyz\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F\x1bOA\x1b[5~\x1b[6~"
                b"\x1b[24~\xc3\xa4!\x1bP" + b"n")
        s.expect(b"VGALO\r\n")
        self.assertEnds(s, 0)
        self.assertCard(640, 200)

    def test_lower_case_a_to_s_choose_rows_10_to_28(self):
        for row in range(10, 29):
            letter = chr(ord("a") + row - 10)
            with self.subTest(key=letter):
                s = self.ask()
                s.press(b"\r")  # detection, which sets the mode itself
                s.expect(b"DETECT\r\n" + MODE_MENU)
                s.press(letter.encode())
                s.expect(MODE_NAMES[row].encode() + b"\r\n")
                self.assertEnds(s, 0)

    def test_digits_and_capitals_at_the_mode_menu(self):
        for key, row in (("0", 0), ("4", 4), ("9", 9), ("A", 10), ("P", 25), ("S", 28)):
            with self.subTest(key=key):
                s = self.ask()
                s.press(b"\n")
                s.expect(b"DETECT\r\n" + MODE_MENU)
                s.press(key.encode())
                s.expect(MODE_NAMES[row].encode() + b"\r\n")
                self.assertEnds(s, 0)

    def test_enter_detects_then_shows_the_mode_menu(self):
        # Enter arrives as LF where the terminal turns CR into LF, as CR where it does not.
        for icrnl in (True, False):
            with self.subTest(icrnl=icrnl):
                s = self.ask(icrnl=icrnl)
                s.press(b"\r")
                s.expect(b"DETECT\r\n" + MODE_MENU)
                s.press(b"\r")
                s.expect(b"DEFAULT\r\n")
                self.assertEnds(s, 0)
                self.assertCard(640, 480)  # what detection finds off-screen

    def test_esc_at_the_mode_menu_is_default(self):
        s = self.ask()
        s.press(b"6")
        s.expect(b"HGC\r\n" + MODE_MENU)
        s.press(b"\x1b")
        s.expect(b"DEFAULT\r\n")
        self.assertEnds(s, 0)
        self.assertCard(720, 348)  # HGC's default mode

    def test_esc_at_the_driver_menu_ends_with_the_prompt_as_it_was(self):
        s = self.ask()
        s.press(b"\x1b")
        self.assertEnds(s, 0)  # nothing written after the prompt
        self.assertFalse(os.path.exists(self.card))

    def test_ask_with_a_bad_mode_name_runs_both_menus_first(self):
        s = self.ask(["NOSUCHMODE"])
        s.press(b"8")
        s.expect(b"VGA\r\n" + MODE_MENU)
        s.press(b"P")
        s.expect(b"VGAHI\r\nBad mode name\r\n")
        self.assertEnds(s, 255)
        self.assertFalse(os.path.exists(self.card))

    def test_a_mode_word_replaces_the_menu_choice(self):
        s = self.ask(["vgalo"])
        s.press(b"8")
        s.expect(b"VGA\r\n" + MODE_MENU)
        s.press(b"p")
        s.expect(b"VGAHI\r\n")
        self.assertEnds(s, 0)
        self.assertCard(640, 200)

    def test_a_mode_the_driver_lacks_fails_at_initialisation(self):
        s = self.ask()
        s.press(b"6")
        s.expect(b"HGC\r\n" + MODE_MENU)
        s.press(b"P")
        s.expect(b"VGAHI\r\n"
                 b" Graphics System Error: Invalid graphics mode for selected driver\r\n")
        self.assertEnds(s, 246)

    def test_no_screen_fails_at_initialisation(self):
        s = self.ask(output=False)
        s.press(b"8")
        s.expect(b"VGA\r\n" + MODE_MENU)
        s.press(b"P")
        s.expect(b"VGAHI\r\n Graphics System Error: Graphics hardware not detected\r\n")
        self.assertEnds(s, 254)

    def test_keys_typed_ahead_are_taken_one_at_a_time(self):
        s = self.ask()
        # Both answers in one go, and more: the menus take one key each, the rest stays
        # on the terminal for whoever reads it next.
        s.press(b"8Pxyz")
        s.expect(b"VGA\r\n" + MODE_MENU + b"VGAHI\r\n")
        self.assertEnds(s, 0)
        self.assertEqual(s.unread_input(), b"xyz")

    def test_a_run_without_the_dialogue_leaves_the_terminal_alone(self):
        s = self.start(["VGA", "--output", self.card])
        self.assertEnds(s, 0)
        self.assertCard(640, 480)
        s = self.start(["nosuchdriver"])
        s.expect(b"Bad driver name\r\n")
        self.assertEnds(s, 255)


    def test_the_card_is_not_written_to_a_terminal(self):
        # Standard output, a name for it and the controlling terminal: all the terminal,
        # which binary PNG bytes would garble (and could send control sequences to).
        for path, reason in (("-", b"standard output is a terminal"),
                             ("/dev/stdout", b"it is a terminal"),
                             ("/dev/tty", b"it is a terminal")):
            with self.subTest(path=path):
                s = self.start(["--output", path])
                s.expect(b"testcard: cannot write '%s': %s\n" % (path.encode(), reason))
                self.assertEnds(s, 1)


class SignalTest(PtyCase):
    def test_keyboard_signals_during_a_menu(self):
        # Ctrl+C, Ctrl+\ at each menu: the status says which signal ended the run.
        for key, status in ((b"\x03", 128 + signal.SIGINT), (b"\x1c", 128 + signal.SIGQUIT)):
            for menu in ("driver", "mode"):
                with self.subTest(key=key, menu=menu):
                    s = self.ask()
                    if menu == "mode":
                        s.press(b"8")
                        s.expect(b"VGA\r\n" + MODE_MENU)
                    s.press(key)
                    self.assertEnds(s, status)

    def test_signals_sent_during_a_menu(self):
        for signo in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            for menu in ("driver", "mode"):
                with self.subTest(signal=signo.name, menu=menu):
                    s = self.ask()
                    if menu == "mode":
                        s.press(b"3")
                        s.expect(b"EGA64\r\n" + MODE_MENU)
                    s.wait_for_key_wait()
                    os.kill(s.pid, signo)
                    self.assertEnds(s, 128 + signo)

    def test_a_signal_while_esc_waits_for_what_follows(self):
        s = self.ask()
        s.press(b"\x1b[")  # an unfinished sequence is held for a moment
        os.kill(s.pid, signal.SIGTERM)
        self.assertEnds(s, 128 + signal.SIGTERM)

    def test_stop_gives_the_terminal_back_and_continue_takes_it_again(self):
        # Back from the stop, the waiting menu's prompt is written again after a carriage
        # return, since a shell's lines would have pushed it out of sight.
        stops = (("ctrl-z", signal.SIGTSTP), ("kill", signal.SIGTSTP), ("kill", signal.SIGSTOP))
        for (stop, signo), menu in [(x, m) for x in stops for m in ("driver", "mode")]:
            with self.subTest(stop=stop, signal=signo.name, menu=menu):
                s = self.ask()
                prompt = DRIVER_PROMPT
                if menu == "mode":
                    s.press(b"8")
                    s.expect(b"VGA\r\n" + MODE_MENU)
                    prompt = MODE_PROMPT
                s.wait_for_key_wait()
                if stop == "ctrl-z":
                    os.write(s.master, b"\x1a")
                else:
                    os.kill(s.pid, signo)
                self.assertEqual(s.report(), "stopped %d" % signo)
                if signo == signal.SIGTSTP:
                    self.assertEqual(s.settings(), s.before, "the terminal is not given back")
                os.kill(s.pid, signal.SIGCONT)
                self.assertEqual(s.report(), "continued")
                s.expect(b"\r" + prompt)
                if menu == "driver":
                    s.press(b"8")  # waits for the non-canonical mode to come back
                    s.expect(b"VGA\r\n" + MODE_MENU)
                s.press(b"P")
                s.expect(b"VGAHI\r\n")
                self.assertEnds(s, 0)
                self.assertCard(640, 480)


def main():
    global BINARY
    if len(sys.argv) < 2:
        sys.exit("usage: ask_pty_test.py TESTCARD [unittest arguments]")
    BINARY = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)


if __name__ == "__main__":
    main()
