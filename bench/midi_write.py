"""Writes a one-track Standard MIDI File (format 0, 480 ticks per quarter note) from (tick, bytes)
events; shared by the benchmark and check scripts in bench/."""
import struct


def variable_length(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def write(path, events):
    track = b""
    last = 0
    for tick, data in sorted(events, key=lambda e: e[0]):
        track += variable_length(tick - last) + data
        last = tick
    track += variable_length(0) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)
