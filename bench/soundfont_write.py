#!/usr/bin/env python3
"""Writes what the sampler benchmark plays, into FOLDER:

  tone.wav    one second of a 16-bit mono tone at 48 kHz (a few harmonics), loopable from LOOP_START
              to its end
  tone.sf2    a SoundFont with one preset, one instrument and one zone: that sample, looping, root key 60
  notes.mid   NOTES held notes from key 36 up, for SECONDS seconds

  soundfont_write.py FOLDER NOTES SECONDS
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import midi_write  # noqa: E402

RATE = 48000
FRAMES = 48000
LOOP_START = 1000
ROOT = 60


def tone():
    # 480 cycles in the second, so the loop from LOOP_START (a whole number of cycles) to the end
    # joins without a step.
    out = []
    for i in range(FRAMES):
        t = i / RATE
        v = sum(math.sin(2 * math.pi * 480 * h * t) / h for h in (1, 2, 3, 5))
        out.append(int(round(12000 * v)))
    return out


def write_wav(path, samples):
    data = struct.pack("<%dh" % len(samples), *samples)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def chunk(name, payload):
    pad = b"\0" if len(payload) % 2 else b""
    return name + struct.pack("<I", len(payload)) + payload + pad


def name20(text):
    return text.encode("ascii")[:19].ljust(20, b"\0")


def write_sf2(path, samples):
    info = chunk(b"ifil", struct.pack("<HH", 2, 1)) + chunk(b"isng", b"EMU8000\0") + chunk(b"INAM", b"Bench tone\0\0")
    smpl = struct.pack("<%dh" % len(samples), *samples) + b"\0\0" * 46
    phdr = (name20("Tone") + struct.pack("<HHHIII", 0, 0, 0, 0, 0, 0) +
            name20("EOP") + struct.pack("<HHHIII", 0, 0, 1, 0, 0, 0))
    pbag = struct.pack("<HHHH", 0, 0, 1, 0)
    pmod = b"\0" * 10
    pgen = struct.pack("<HHHH", 41, 0, 0, 0)  # instrument 0
    inst = name20("Tone") + struct.pack("<H", 0) + name20("EOI") + struct.pack("<H", 3)
    ibag = struct.pack("<HHHH", 0, 0, 3, 0)
    imod = b"\0" * 10
    # sample modes: loop continuously; overriding root key; sample 0 (always last).
    igen = struct.pack("<HHHHHHHH", 54, 1, 58, ROOT, 53, 0, 0, 0)
    shdr = (name20("tone") + struct.pack("<IIIIIbbHH", 0, len(samples), LOOP_START, len(samples), RATE, ROOT, 0, 0, 1) +
            name20("EOS") + struct.pack("<IIIIIbbHH", 0, 0, 0, 0, 0, 0, 0, 0, 0))
    pdta = b"".join(chunk(n, p) for n, p in ((b"phdr", phdr), (b"pbag", pbag), (b"pmod", pmod), (b"pgen", pgen),
                                             (b"inst", inst), (b"ibag", ibag), (b"imod", imod), (b"igen", igen),
                                             (b"shdr", shdr)))
    body = (b"sfbk" + chunk(b"LIST", b"INFO" + info) + chunk(b"LIST", b"sdta" + chunk(b"smpl", smpl)) +
            chunk(b"LIST", b"pdta" + pdta))
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def write_midi(path, notes, seconds):
    # 480 ticks per quarter note at 120 beats per minute: 960 ticks a second.
    end = int(seconds * 960)
    events = [(0, bytes([0x90, 36 + k, 100])) for k in range(notes)]
    events += [(end, bytes([0x80, 36 + k, 0])) for k in range(notes)]
    midi_write.write(path, events)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    folder, notes, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    samples = tone()
    write_wav(folder + "/tone.wav", samples)
    write_sf2(folder + "/tone.sf2", samples)
    write_midi(folder + "/notes.mid", notes, seconds)


if __name__ == "__main__":
    main()
