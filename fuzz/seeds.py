#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/, one directory per harness.

Each seed is a small hand-made input in the harness's format (see the comment at the
top of each harness): a typical run or operation sequence for the fuzzer to start from.
Run it again after changing a format; the seeds are committed.
"""
import os
import shutil

here = os.path.dirname(os.path.abspath(__file__))


def small(v):  # a number near the screen, -2048 to 2047
    w = v & 0x0FFF
    return bytes([0, w & 0xFF, w >> 8])


def raw(v):  # any 16-bit number
    w = v & 0xFFFF
    return bytes([0x80, w & 0xFF, w >> 8])


def op(code, *args):
    return bytes([code]) + b"".join(args)


SETCOLOR, SETFILLSTYLE, SETFILLPATTERN, BAR, LINE, ELLIPSE, FILLELLIPSE, FLOODFILL = range(8)
OUTTEXTXY, PUTPIXEL, SETTEXTSTYLE, SETLINESTYLE, METRICS, ERRORMSG, INITANY, RESTORE = range(8, 16)
INITMODE = 16
VGAHI, IBM8514HI, CGAC1, HGCHI, EGA64HI = 27, 17, 1, 18, 14


def text(x, y, data):
    return op(OUTTEXTXY, small(x), small(y), bytes([len(data)]), data)


kit = {
    # The base card's kind of drawing in VGAHI: background, grid, disc, fill, text.
    "card_vgahi": bytes([VGAHI])
    + op(SETFILLSTYLE, bytes([1]), small(8)) + op(BAR, small(0), small(0), small(639), small(479))
    + op(SETCOLOR, small(15)) + op(LINE, small(27), small(0), small(27), small(479))
    + op(LINE, small(0), small(240), small(639), small(240))
    + op(FILLELLIPSE, small(320), small(240), small(200), small(200))
    + op(SETFILLSTYLE, bytes([1]), small(0)) + op(FLOODFILL, small(320), small(240), small(15))
    + text(300, 100, b"12:00:00"),
    # Extremes: corners in reverse order, the whole 16-bit range, huge radii and angles.
    "extremes_8514hi": bytes([IBM8514HI])
    + op(BAR, raw(32767), raw(32767), raw(-32768), raw(-32768))
    + op(LINE, raw(-32768), raw(-32768), raw(32767), raw(32767))
    + op(ELLIPSE, raw(0), raw(0), raw(-32768), raw(32767), raw(32767), raw(-32768))
    + op(FILLELLIPSE, raw(32767), raw(-32768), raw(32767), raw(32767))
    + op(PUTPIXEL, raw(-1), raw(32767), raw(-32768)),
    # Patterns and user fills in a four-colour mode, text magnified, every byte of text.
    "patterns_cgac1": bytes([CGAC1])
    + b"".join(op(SETFILLSTYLE, bytes([p]), small(p + 1)) + op(BAR, small(8 * p), small(0), small(8 * p + 30), small(199)) for p in range(12))
    + op(SETFILLPATTERN, bytes([0xAA, 0x55] * 4), small(3)) + op(BAR, small(0), small(0), small(319), small(99))
    + op(SETFILLPATTERN, bytes([0xFF] * 8), small(15))
    + op(SETTEXTSTYLE, bytes([10])) + text(-20, 150, bytes(range(1, 33))),
    # Arcs through every quadrant and a fill bounded by them, two colours.
    "arcs_hgchi": bytes([HGCHI])
    + op(SETCOLOR, small(15))
    + b"".join(op(ELLIPSE, small(360), small(174), small(a), small(a + 100), small(300), small(150)) for a in (0, 90, 180, 270, -45, 400))
    + op(ELLIPSE, small(360), small(174), small(0), small(360), small(0), small(100))
    + op(FLOODFILL, small(360), small(174), small(15)),
    # Leaving and re-entering graphics, refused modes, error texts.
    "modes_ega64hi": bytes([EGA64HI])
    + op(PUTPIXEL, small(10), small(10), small(15)) + op(METRICS)
    + op(INITANY, small(9), small(3)) + op(BAR, small(0), small(0), small(9), small(9))
    + op(ERRORMSG, raw(-15)) + op(INITANY, small(0), small(0))
    + op(RESTORE) + op(LINE, small(0), small(0), small(100), small(100))
    + op(INITMODE, bytes([0])) + op(SETLINESTYLE, small(0), bytes([0, 0]), small(1)),
}


def runseed(flags, hms, words, keys=b""):
    out = bytes([flags]) + bytes(hms)
    for w in words:
        out += w + b"\x00"
    return out + keys


def key(ch, scan=0):
    return bytes([ord(ch) if isinstance(ch, str) else ch, scan])


run = {
    "detect": runseed(0, (12, 0, 0), []),
    "nodisplay": runseed(4, (12, 0, 0), []),
    "vga": runseed(1, (23, 59, 59), [b"VGA"]),
    "cga_vgahi": runseed(2, (0, 0, 0), [b"cga", b"vgahi"]),
    "badmodeformono": runseed(2, (1, 2, 3), [b"EGAMONO", b"CGAHI"]),
    "baddriver": runseed(2, (1, 2, 3), [b"VG", b"VGAX"]),
    "badmode": runseed(2, (1, 2, 3), [b"Vga", b"VGAHIX"]),
    "blankafter": runseed(3, (1, 2, 3), [b"VGA and more", b"EGAHI ", b"third"]),
    "ask_vga_vgahi": runseed(1, (12, 34, 56), [b"ASK"], key("8", 0x09) + key("P", 0x19)),
    "ask_ignored_keys": runseed(1, (12, 34, 56), [b"ask"], key("x") + key(0, 0x48) + key("3") + key("z") + key("e")),
    "ask_detect_default": runseed(1, (12, 34, 56), [b"Ask"], key(13, 0x1C) + key(27, 0x01)),
    "ask_esc": runseed(1, (12, 34, 56), [b"ASK"], key(27, 0x01)),
    "ask_badmode": runseed(2, (12, 34, 56), [b"ASK", b"nomode"], key("5") + key("s")),
    "ask_nodisplay": runseed(4 | 1, (12, 34, 56), [b"ASK"], key("5") + key(13)),
}


PRESSES = 69  # the entries of the key press table in fuzz_keys.cpp
keys = {
    # Arbitrary bytes: text, a cursor key, ESC ESC, a cut-short sequence, UTF-8.
    "text": b"\x00" + b"hello, world\r\n",
    "sequences": b"\x00" + b"\x1b[A\x1b\x1b\x1b[1;5\x1bOPq\x1b[[B\x1b[200~x",
    "utf8": b"\x00" + "é€😀".encode() + b"\xc3\x80\x80\xff\xf5\xe2\x82",
    # The same with a pause after every byte (a mask of one byte, all ones).
    "paused": b"\x02\xff" + b"\x1b\x1b[\xc3a\r",
    # Key presses: every key of the table once, then again with a pause after each.
    "everykey": b"\x01" + bytes(range(PRESSES)),
    "everykeypaused": b"\x01" + bytes(0x80 | i for i in range(PRESSES)),
    "escthenkeys": b"\x01" + bytes([0, 11, 0, 0, 17, 0, 1]),
}


def write(name, seeds):
    d = os.path.join(here, "corpus", name)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    for k, v in seeds.items():
        with open(os.path.join(d, k), "wb") as f:
            f.write(v)


write("fuzz_kit", kit)
write("fuzz_run", run)
write("fuzz_keys", keys)
