#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_sane_replies: pages as the SANE worker sends them."""
import os
import struct

PARAMS, DATA, FRAME_DONE, SCAN_DONE = 0x104, 0x105, 0x106, 0x107
GRAY, RGB, RED, GREEN, BLUE = range(5)
EOF_STATUS, JAMMED = 5, 6


def frame(kind, payload=b""):
    return struct.pack("<II", kind, len(payload)) + payload


def status(code):
    text = b"status"
    return struct.pack("<III", code, 0, len(text)) + text


def params(fmt, last, bpl, ppl, lines, depth):
    return struct.pack("<IIiiii", fmt, last, bpl, ppl, lines, depth)


def page(form, frames, end=0):
    out = bytes([form])
    for fmt, last, bpl, ppl, lines, depth, data in frames:
        out += frame(PARAMS, params(fmt, last, bpl, ppl, lines, depth))
        for i in range(0, len(data), 7):
            out += frame(DATA, data[i:i + 7])
        out += frame(FRAME_DONE, status(EOF_STATUS))
    return out + frame(SCAN_DONE, status(end))


seeds = {
    "grey8": page(0, [(GRAY, 1, 5, 5, 3, 8, bytes(range(15)))]),
    "rgb8_strips": page(2, [(RGB, 1, 9, 3, 2, 8, bytes(range(18)))]),
    "rgb16_tiff": page(1, [(RGB, 1, 12, 2, 2, 16, bytes(range(24)))]),
    "lineart": page(0, [(GRAY, 1, 2, 10, 2, 1, b"\xa5\x80\x5a\x40")]),
    "three_pass": page(0, [(RED, 0, 2, 2, 2, 8, b"\x01\x02\x03\x04"), (GREEN, 0, 2, 2, 2, 8, b"\x05\x06\x07\x08"),
                           (BLUE, 1, 2, 2, 2, 8, b"\x09\x0a\x0b\x0c")]),
    "hand_scanner": page(1, [(GRAY, 1, 4, 4, -1, 8, bytes(range(20)))]),
    "jammed": bytes([0]) + frame(PARAMS, params(GRAY, 1, 4, 4, 4, 8)) + frame(DATA, bytes(6)) +
              frame(SCAN_DONE, status(JAMMED)),
}
folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_sane_replies")
os.makedirs(folder, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
