#!/usr/bin/env python3
"""The factory patch compiler (tools/factory/factory_patches.cpp) on small sources: the value forms
turn into the values the program stores, and a source with a fault is refused with its line.

Usage: factory_patches_test.py TAMSINE_FACTORY_PATCHES TAMSINE_DEV FACTORY_INDEX.ini
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

failures = []


def compile_source(compiler, index, folder, text, category="Leads"):
    source = os.path.join(folder, f"{category}.patches")
    with open(source, "w", encoding="utf-8") as out:
        out.write(text)
    return subprocess.run([compiler, index, folder, source], capture_output=True, text=True)


def main():
    compiler, dev, index = sys.argv[1:]
    rows = subprocess.run([dev, "params"], check=True, capture_output=True, text=True).stdout.splitlines()
    parameters = {row.split("\t")[2]: int(row.split("\t")[0]) for row in rows}

    # Each form, and the value the program stores for it.
    good = [
        ("Osc1Wave=Sawtooth", "Osc1Wave", 3 / 65536),
        ("FltMode=Band Pass", "FltMode", 2 / 65536),
        ("FltCut=800Hz", "FltCut", math.log(20) / math.log(537.5)),
        ("AmpAtt=1s", "AmpAtt", 0.5),
        ("AmpRel=250ms", "AmpRel", (0.25 / 16) ** 0.25),
        ("Osc2Coar=7 semitones", "Osc2Coar", 43.5 / 73),
        ("Env1Amt1=-50%", "Env1Amt1", 0.25),
        ("DistPre=10dB", "DistPre", 0.75),
        ("Osc1Fine=-10cents", "Osc1Fine", 0.4),
        ("ArpMode=alternate", "ArpMode", 0.75),
        ("MstOct=+1 octave", "MstOct", 0.5),
        ("LFO1Dest1=Filter Cutoff", "LFO1Dest1", (parameters["FltCut"] + 1) / 65536),
        ("MtxSrc1=Velocity", "MtxSrc1", 8 / 65536),
        ("LFO1Rate=1/4", "LFO1Rate", 15.5 / 27),
        ("LFO2Sync=off\nLFO2Rate=5Hz", "LFO2Rate", (5 / 100) ** 0.25),
        ("MaxPoly=4 voices", "MaxPoly", 5 / 65536),
        ("Seq3Sty=step off", "Seq3Sty", 0.5 / 9),
        ("DlyEnbl=off", "DlyEnbl", 0.0),
        ("RvbMix=0.42", "RvbMix", 0.42),
    ]
    with tempfile.TemporaryDirectory() as folder:
        text = "".join(f"[LD Case {n}]\n{line}\n" for n, (line, _, _) in enumerate(good))
        result = compile_source(compiler, index, folder, text)
        if result.returncode != 0:
            failures.append(f"the good source was refused: {result.stderr.strip()}")
        else:
            for n, (line, identifier, expected) in enumerate(good):
                with open(os.path.join(folder, "patches", "Leads", f"LD Case {n}.synthpatch"), "rb") as f:
                    data = f.read()
                value = struct.unpack_from("<f", data, 116 + 4 * parameters[identifier])[0]
                if len(data) != 16129 or abs(value - expected) > 1e-6:
                    failures.append(f"'{line}' stores {value}, not {expected} ({len(data)} bytes)")
                name = data[16:116].split(b"\0")[0].decode()
                if name != f"LD Case {n}":
                    failures.append(f"'{line}': the patch is named '{name}'")

    # Faults, each refused with the line it is on.
    bad = [
        ("[LD A]\nNoSuch=1\n", "2: no parameter is named 'NoSuch'"),
        ("[LD A]\nOsc1Wave=Saw\n", "2: cannot read the value 'Saw'"),
        ("[LD A]\nFltCut=90000Hz\n", "2: cannot read the value '90000Hz'"),
        ("[LD A]\nOsc1Wave=0.5Hz\n", "2: cannot read the value '0.5Hz'"),
        ("[LD A]\nOsc1Wave=invalid\n", "2: cannot read the value 'invalid'"),
        ("[LD A]\nsample=No Such Sample\n", "2: no factory sample is named 'No Such Sample'"),
        ("[Lead Without Prefix]\n", "1: a patch name is two capitals"),
        ("[LD Dotted.Name]\n", "1: a patch name is two capitals"),
        ("[LD A]\n[LD A]\n", "2: the name is also used at"),
        ("Osc1Wave=Sawtooth\n", "1: expected [NAME] or IDENT=VALUE"),
        ("[LD A\n", "1: a section header lacks its ']'"),
    ]
    for text, message in bad:
        with tempfile.TemporaryDirectory() as folder:
            result = compile_source(compiler, index, folder, text)
            if result.returncode != 1 or message not in result.stderr:
                failures.append(f"{text!r}: exit {result.returncode}, '{result.stderr.strip()}', not '{message}'")

    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
