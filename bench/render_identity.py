#!/usr/bin/env python3
"""Renders a fixed set of random patches through every engine variant, to show that a change to the
engine leaves its output byte for byte as it was.

  bench/render_identity.py make TAMSINE_DEV DIR      renders the reference WAVs into DIR
  bench/render_identity.py check TAMSINE_DEV DIR     renders again and compares with DIR

The patches (30 random ones and a few corners) cover unison, every oscillator waveform, the filter
modes and slopes, drive and warm, the sampler and the effects; each is played from one MIDI file at two rates and two block sizes
(one of them odd, so that sub-blocks are cut), with every variant this processor runs.
"""
import hashlib
import os
import random
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import midi_write  # noqa: E402

PATCHES = 30
RATES = (48000, 44100)
BLOCKS = (256, 37)


def option(k):
    return (k + 1) / 65536.0


def midi_file(path):
    events = []  # (tick, bytes)
    for i, key in enumerate((48, 55, 60, 64, 67, 72)):
        events.append((i * 60, bytes([0x90, key, 40 + 15 * i])))
        events.append((480 + i * 90, bytes([0x80, key, 0])))
    events.append((300, bytes([0xE0, 0x00, 0x50])))
    events.append((700, bytes([0xE0, 0x00, 0x40])))
    for i, key in enumerate((36, 84, 61, 59)):
        events.append((900 + i * 120, bytes([0x90, key, 100])))
        events.append((960 + i * 120, bytes([0x80, key, 0])))
    midi_write.write(path, events)


# Corners the random patches rarely reach: lanes stepping more than half a cycle per sample, the
# plain low waveforms, hard pans (lane gains of 0), a volume whose square underflows, a sine started
# at phase 0.
EDGES = (
    {"Osc1Vol": 0.8, "Osc1Coar": 1.0, "MstOct": 1.0, "Osc1Voic": 1.0, "Osc1Det": 1.0},
    {"Osc1Vol": 0.8, "Osc1Coar": 1.0, "MstOct": 1.0, "Osc1Wave": option(3), "Osc2Vol": 0.5, "Osc2Coar": 0.0,
     "Osc2Wave": option(2)},
    {"Osc1Vol": 0.8, "Osc1Coar": 0.0, "MstOct": 0.0, "Osc1Wave": option(4), "Osc1Voic": 0.5, "Osc1Phas": 0.7},
    {"Osc1Vol": 0.9, "Osc1Coar": 1.0, "MstOct": 1.0, "Osc1Wave": option(0), "Osc1Pan": 1.0, "Osc1Ster": 1.0,
     "Osc1Voic": 0.4},
    {"Osc1Vol": 1e-7, "Osc1Voic": 1.0},
    {"Osc1Vol": 0.7, "Osc1Pan": 0.0, "Osc1Wave": option(0), "Osc1Rtrg": 1.0, "FltIn1": 0.0},
)


def patch_settings(seed):
    if seed >= PATCHES:
        return EDGES[seed - PATCHES]
    r = random.Random(seed)
    s = {}
    for o in (1, 2, 3):
        s["Osc%dVol" % o] = r.choice((0.0, 0.0, r.random()))
        s["Osc%dWave" % o] = option(r.randrange(6))
        s["Osc%dCoar" % o] = r.choice((0.5, r.random()))
    for o in (1, 2):
        s["Osc%dVoic" % o] = r.choice((0.0, r.random(), 1.0))
        s["Osc%dDet" % o] = r.random()
        s["Osc%dSter" % o] = r.choice((0.0, r.random()))
        s["Osc%dPan" % o] = r.choice((0.5, r.random()))
        s["Osc%dPhas" % o] = r.choice((0.0, r.random()))
        s["Osc%dInv" % o] = r.choice((0.0, 1.0))
        s["Osc%dRtrg" % o] = r.choice((0.0, 1.0))
        s["FltIn%d" % o] = r.choice((0.0, 1.0, 1.0))
    if not any(s["Osc%dVol" % o] for o in (1, 2, 3)):
        s["Osc1Vol"] = 0.6
    s["SmpVol"] = r.choice((0.0, 0.0, r.random()))
    s["SmpKeyTk"] = r.choice((0.0, 1.0))
    s["SmpOneSh"] = r.choice((0.0, 1.0))
    s["FltInS"] = r.choice((0.0, 1.0))
    s["FltCut"] = r.random()
    s["FltRes"] = r.random()
    s["FltDrive"] = r.choice((0.0, r.random()))
    s["FltKeyTk"] = r.choice((0.0, r.random()))
    s["FltMode"] = option(r.randrange(3))
    s["Flt24dB"] = r.choice((0.0, 1.0))
    s["FltWarm"] = r.choice((0.0, 1.0))
    s["AmpAtt"] = r.random() * 0.3
    s["AmpRel"] = r.random() * 0.4
    s["Env1Dest1"] = r.choice((0, 40, 22, 11)) / 65536.0
    s["Env1Amt1"] = r.random()
    s["LFO1Dest1"] = r.choice((0, 40, 22, 32)) / 65536.0
    s["LFO1Amt1"] = r.random()
    s["MstMono"] = r.choice((0.0, 0.0, 1.0))
    s["PortaTime"] = r.choice((0.0, r.random() * 0.5))
    for fx in ("DlyEnbl", "PhasEnbl", "EQEnbl", "RvbEnbl", "DistEnbl"):
        s[fx] = r.choice((0.0, 0.0, 1.0))
    return s


def variants(dev):
    out = subprocess.run([dev, "variants"], capture_output=True, text=True, check=True).stdout
    return [l.split()[0] for l in out.splitlines() if l.endswith(" supported")]


def jobs(dev, work):
    midi = os.path.join(work, "play.mid")
    midi_file(midi)
    for p in range(PATCHES + len(EDGES)):
        patch = os.path.join(work, "p%02d.synthpatch" % p)
        args = [dev, "patch-write", patch]
        for k, v in patch_settings(p).items():
            args += ["--set", "%s=%.9g" % (k, v)]
        subprocess.run(args, check=True)
        for rate in RATES:
            for block in BLOCKS:
                for v in variants(dev):
                    name = "p%02d_%d_%d_%s.wav" % (p, rate, block, v)
                    yield name, [dev, "render", "--midi", midi, "--patch", patch, "--rate", str(rate), "--block",
                                 str(block), "--variant", v, "--tail", "0.5"]


def render(dev, work):
    os.makedirs(work, exist_ok=True)
    todo = list(jobs(dev, work))

    def one(job):
        name, args = job
        out = os.path.join(work, name)
        subprocess.run(args + ["--out", out], check=True, capture_output=True)
        with open(out, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        os.remove(out)
        return name, digest

    with ThreadPoolExecutor(6) as pool:
        return dict(pool.map(one, todo))


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("make", "check"):
        sys.exit(__doc__)
    mode, dev, folder = sys.argv[1:]
    if mode == "make":
        digests = render(dev, folder)
        with open(os.path.join(folder, "digests.txt"), "w") as f:
            for name in sorted(digests):
                f.write("%s %s\n" % (digests[name], name))
        print("%d renders" % len(digests))
        return
    reference = {}
    with open(os.path.join(folder, "digests.txt")) as f:
        for line in f:
            digest, name = line.split()
            reference[name] = digest
    digests = render(dev, folder + ".check")
    differ = sorted(n for n in reference if digests.get(n) != reference[n])
    # Every variant must agree with every other as well as with the reference.
    by_case = {}
    for name, digest in digests.items():
        by_case.setdefault(name.rsplit("_", 1)[0], set()).add(digest)
    split = sorted(c for c, d in by_case.items() if len(d) > 1)
    for n in differ:
        print("differs:", n)
    for c in split:
        print("variants disagree:", c)
    print("%d renders, %d differ, %d cases where variants disagree" % (len(digests), len(differ), len(split)))
    sys.exit(1 if differ or split or len(digests) != len(reference) else 0)


if __name__ == "__main__":
    main()
