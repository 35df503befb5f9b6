#!/usr/bin/env python3
"""render_identity.py for the factory patches that play a sample: the random patches there load none,
so their sampler is silent. Each sampler patch is rendered as it is, with One Shot turned over, and
with a glide that changes the sampler's pitch every sub-block, through every variant.

  bench/render_identity_samples.py make TAMSINE_DEV DIR      renders the reference WAVs into DIR
  bench/render_identity_samples.py check TAMSINE_DEV DIR     renders again and compares with DIR
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import render_identity  # noqa: E402


def sampler_patches(dev):
    listing = subprocess.run([dev, "pack-list"], capture_output=True, text=True, check=True).stdout
    for line in listing.splitlines():
        path = line.split("\t")[0]
        if not path.endswith(".synthpatch"):
            continue
        dump = subprocess.run([dev, "patch-dump", "factory:" + path], capture_output=True, text=True).stdout
        values = dict(l.split("\t", 1) for l in dump.splitlines() if "\t" in l)
        if float(values.get("SmpVol", "0")) != 0.0:
            yield path, float(values.get("SmpOneSh", "0")) > 0.5


def jobs(dev, work):
    midi = os.path.join(work, "play.mid")
    render_identity.midi_file(midi)
    for p, (path, one_shot) in enumerate(sampler_patches(dev)):
        for form, settings in (("as", []), ("shot", ["--set", "SmpOneSh=%d" % (0 if one_shot else 1)]),
                               ("glide", ["--set", "Glide=1", "--set", "PortaTime=0.4"])):
            for rate in render_identity.RATES:
                for block in render_identity.BLOCKS:
                    for v in render_identity.variants(dev):
                        name = "s%02d%s_%d_%d_%s.wav" % (p, form, rate, block, v)
                        yield name, [dev, "render", "--midi", midi, "--patch", "factory:" + path, "--rate",
                                     str(rate), "--block", str(block), "--variant", v, "--tail", "0.5"] + settings


if __name__ == "__main__":
    render_identity.jobs = jobs
    render_identity.main()
