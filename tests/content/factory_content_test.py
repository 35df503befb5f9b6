#!/usr/bin/env python3
"""The factory content: every factory patch sounds like its category promises, and every factory
sample decodes, loops where it says so and plays at its root key's pitch.

Usage: factory_content_test.py patches|samples TAMSINE_DEV SAMPLE_SOURCE.ini STORE_DIR WORK_DIR

Each patch plays its category's phrase (tools/factory/factory_renders.py) through `tamsine-dev render
--patch factory:PATH`; the renders are kept in WORK_DIR. Exits 1 listing every failure.
"""
import concurrent.futures
import configparser
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "factory"))
import numpy  # noqa: E402

import factory_renders as renders  # noqa: E402
from factory_renders import RATE, WINDOW  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def held_levels(frames, start, end, window=WINDOW):
    levels = renders.levels_db(frames, window)
    return levels[int(start / window):int(end / window)]


def release_time(category):
    notes, _ = renders.PHRASES[category]
    return max(start + length for _, start, length in notes)


# What each category promises, on its phrase's render. Each returns a failure text or None.

def arps(frames):
    rate = renders.onset_rate(frames, 0.1, release_time("Arps"))
    return None if rate >= 4 else f"plays {rate:.1f} notes a second from the held chord"


def basses(frames):
    share = renders.low_energy_share(frames, 0.0, release_time("Basses"))
    return None if share > 0.5 else f"holds {100 * share:.0f}% of its energy below 1 kHz at C2"


def drums(frames):
    levels = renders.levels_db(frames)
    top = int(numpy.argmax(levels))
    later = levels[top + int(1.0 / WINDOW):]
    fall = levels[top] - (later.max() if len(later) else -200)
    return None if fall >= 40 else f"falls only {fall:.0f} dB within a second"


def pads(frames):
    levels = renders.levels_db(frames)
    release = int(release_time("Pads") / WINDOW)
    held = levels[:release]
    rise = numpy.argmax(held >= held.max() - 3) * WINDOW
    after = levels[release:]
    below = numpy.nonzero(after < levels[release - 1] - 20)[0]
    fade = (below[0] if len(below) else len(after)) * WINDOW
    return None if rise >= 0.1 or fade >= 0.5 else f"rises in {1000 * rise:.0f} ms and fades in {1000 * fade:.0f} ms"


def plucks(frames):
    levels = held_levels(frames, 0, release_time("Plucks"))
    top = int(numpy.argmax(levels))
    fall = levels[top] - levels[min(len(levels) - 1, top + int(0.5 / WINDOW))]
    return None if fall >= 20 else f"falls only {fall:.0f} dB in half a second while held"


def leads(frames):
    levels = held_levels(frames, 0.15, release_time("Leads") - 0.05, 0.05)
    spread = levels.max() - levels.min()
    return None if spread <= 6 else f"varies by {spread:.1f} dB while held"


def effects(frames):
    release = release_time("Effects")
    levels = renders.levels_db(frames)
    peak = levels.max()
    ring = levels[int((release + 1.0) / WINDOW):int((release + 1.2) / WINDOW)].max() - peak
    held = held_levels(frames, 0.3, release)
    centroids = renders.spectral_centroids(frames, 0.3, release)
    movement = held.max() - held.min()
    sweep = centroids.max() / centroids.min() if len(centroids) and centroids.min() > 0 else 1
    if ring >= -50 or movement >= 6 or sweep >= 1.5:
        return None
    return f"rings at {ring:.0f} dB a second after release, moves {movement:.1f} dB and x{sweep:.2f} in brightness"


CHARACTER = {"Arps": arps, "Basses": basses, "Drums": drums, "Effects": effects, "Leads": leads,
             "Pads": pads, "Plucks": plucks}
COUNTS = {"Arps": 9, "Basses": 12, "Drums": 5, "Effects": 11, "Leads": 35, "Pads": 13, "Plucks": 5}


def check_patches(dev, store, work):
    patches = renders.factory_patches(dev)
    counts = {category: 0 for category in COUNTS}
    for path in patches:
        counts[renders.category_of(path)] = counts.get(renders.category_of(path), 0) + 1
        name = renders.patch_name(path)
        check(len(name) > 3 and name[:2].isalpha() and name[:2].isupper() and name[2] == " ",
              f"{path}: the name lacks a two-letter prefix")
    check(counts == COUNTS, f"the categories hold {counts}, not {COUNTS}")

    # Each patch file is whole and names a factory sample; the files are the ones the pack was made of.
    index = configparser.ConfigParser(interpolation=None)
    index.read(os.path.join(store, "index.ini"))
    identifiers = {section.upper() for section in index.sections()}
    for path in patches:
        with open(os.path.join(store, "..", path), "rb") as f:
            data = f.read()
        identifier = f"{struct.unpack('<Q', data[16121:16129])[0]:016X}" if len(data) == 16129 else None
        check(len(data) == 16129 and data[16120] == 1 and identifier in identifiers,
              f"{path}: {len(data)} bytes, sample {identifier}, which the factory index does not list")

    rendered = renders.render_factory_patches(dev, work, patches)
    by_phrase = {}
    for path, frames in rendered.items():
        where = path
        peak = renders.peak_db(frames)
        if not check(numpy.all(numpy.isfinite(frames)), f"{where}: the render is not finite"):
            continue
        check(-24 <= peak <= -1, f"{where}: peaks at {peak:.1f} dBFS")
        check(numpy.max(numpy.abs(frames)) < 1.0, f"{where}: clips")
        # The offset while the phrase plays, as a share of full scale.
        offset = numpy.abs(frames[:int(release_time(renders.category_of(path)) * RATE)].mean(axis=0)).max()
        check(offset <= 0.01, f"{where}: a DC offset of {100 * offset:.1f}%")
        problem = CHARACTER[renders.category_of(path)](frames)
        check(problem is None, f"{where}: {problem}")
        by_phrase.setdefault(renders.category_of(path), []).append((path, frames))

    for category, items in by_phrase.items():
        for i in range(len(items)):
            for j in range(i):
                a, b = items[i][1], items[j][1]
                n = min(len(a), len(b))
                check(numpy.max(numpy.abs(a[:n] - b[:n])) > 1e-3, f"{items[i][0]} renders as {items[j][0]}")


# The factory samples.

PITCHED_KINDS = {"tone", "additive", "pluck", "voice", "wavetable", "fm", "bell"}


def read_sample_file(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, rate, loop_start, frames, table_frame, channels, root = struct.unpack("<QIIIHBB", data[:24])
    samples = numpy.frombuffer(data[24:], dtype="<f4")
    return magic, rate, loop_start, frames, table_frame, channels, root, samples


def fundamental(signal, rate, expected):
    """The strongest spectral peak within a fifth of the expected pitch, refined by its neighbours."""
    size = 1 << int(numpy.ceil(numpy.log2(len(signal)))) + 2
    spectrum = numpy.abs(numpy.fft.rfft(signal * numpy.hanning(len(signal)), size))
    frequencies = numpy.fft.rfftfreq(size, 1 / rate)
    band = (frequencies > expected / 1.5) & (frequencies < expected * 1.5)
    k = numpy.nonzero(band)[0][numpy.argmax(spectrum[band])]
    a, b, c = numpy.log(spectrum[k - 1:k + 2] + 1e-20)
    return (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / size


def check_samples(dev, source_ini, store, work):
    sources = configparser.ConfigParser(comment_prefixes=(";",), interpolation=None)
    sources.read(source_ini)
    index = configparser.ConfigParser(interpolation=None)
    index.optionxform = str
    index.read(os.path.join(store, "index.ini"))
    by_name = {index[s]["name"]: s for s in index.sections()}
    check(len(index.sections()) == 44, f"the factory index lists {len(index.sections())} samples, not 44")
    kinds = {(sources[s]["category"]) for s in sources.sections()}
    check(kinds == {"sample", "wavetable"}, f"the factory samples have the types {kinds}")
    categories = {int(sources[s]["subcategory"]) for s in sources.sections()}
    check(categories == set(range(10)), f"the factory samples fill the categories {sorted(categories)}")

    # The initial patch as the program saves it; each sample's patch is it with that sample's identifier.
    subprocess.run([dev, "patch-write", os.path.join(work, "base.synthpatch")], check=True, capture_output=True)
    jobs, unpitched = [], set()
    for key in sources.sections():
        source = sources[key]
        where = f"factory sample [{key}] ({source['name']})"
        identifier = by_name.get(source["name"])
        if not check(identifier, f"{where}: not in the factory index"):
            continue
        magic, rate, loop_start, frames, table_frame, channels, root, samples = read_sample_file(
            os.path.join(store, identifier + ".dat"))
        if not check(magic == 0x6594ad8f60215989 and len(samples) == frames * channels and frames >= 5,
                     f"{where}: does not decode"):
            continue
        check(numpy.all(numpy.isfinite(samples)) and numpy.abs(samples).max() > 0.1,
              f"{where}: is not a finite, audible sound")
        check(root == int(source["root"]), f"{where}: root key {root}, not {source['root']}")
        data = samples.reshape(frames, channels)
        kind = source["kind"]
        loops = kind in ("tone", "additive", "voice", "wavetable") or (kind == "noise" and "decay" not in source) or (
            kind == "fm" and "decay" not in source)
        if loops and kind not in ("noise", "wavetable"):
            # The loop joins smoothly: the step across it is like the steps inside the sound.
            step = numpy.abs(data[loop_start] - data[frames - 1]).max()
            typical = numpy.percentile(numpy.abs(numpy.diff(data[loop_start:], axis=0)), 99.9)
            check(step <= 2 * typical + 1e-4, f"{where}: the loop jumps by {step:.3f} (steps inside: {typical:.3f})")
        if kind == "wavetable":
            # Each frame is one cycle; a cycle lasts the period of the root key.
            check(table_frame == 2048 and frames % table_frame == 0, f"{where}: frames of {table_frame}")
            cents = 1200 * numpy.log2(rate / table_frame / (440 * 2 ** ((root - 69) / 12)))
            check(abs(cents) <= 5, f"{where}: a cycle is {cents:+.0f} cents off its root key")
            offsets = numpy.abs(data.reshape(-1, table_frame, channels).mean(axis=1)).max()
            check(offsets < 0.01, f"{where}: a frame is offset by {offsets:.3f}")
        if not loops:
            check(loop_start == 0, f"{where}: a one-shot sound with a loop from {loop_start}")
        jobs.append((where, identifier, root))
        if kind not in PITCHED_KINDS or kind == "wavetable":
            unpitched.add(where)

    # Played through the sampler at its root key, each sample sounds, and a pitched one at that key's pitch.
    def play(job):
        where, identifier, root = job
        patch = os.path.join(work, f"{identifier}.synthpatch")
        with open(os.path.join(work, "base.synthpatch"), "rb") as f:
            image = f.read()
        with open(patch, "wb") as out:
            out.write(image[:-8] + struct.pack("<Q", int(identifier, 16)))
        midi = os.path.join(work, f"{identifier}.mid")
        renders.write_midi(midi, [(root, 0.0, 0.5)])
        settings = ["Osc1Vol=0", "Osc2Vol=0", "Osc3Vol=0", "SmpVol=0.8", "SmpKeyTk=1", "SmpOneSh=0",
                    "SmpCoar=0.5", "FltCut=1", "DlyEnbl=0", "RvbEnbl=0", "ArpEnbl=0", "MstOct=0.25",
                    "AmpAtt=0", "AmpSus=1", "DistEnbl=0", "PhasEnbl=0", "EQEnbl=0", "MstMono=0"]
        extra = [word for setting in settings for word in ("--set", setting)]
        frames = renders.render(dev, patch, midi, os.path.join(work, f"{identifier}.wav"), 0.1, extra)
        return where, root, frames

    with concurrent.futures.ThreadPoolExecutor(min(8, os.cpu_count() or 1)) as pool:
        for where, root, frames in pool.map(play, jobs):
            expected = 440 * 2 ** ((root - 69) / 12)
            signal = frames.mean(axis=1)[int(0.02 * RATE):int(0.4 * RATE)]
            if not check(numpy.abs(signal).max() > 1e-3, f"{where}: is silent through the sampler"):
                continue
            if where in unpitched:
                continue  # drums, noise and sweeps have no pitch; a table's cycle length is checked above
            found = fundamental(signal, RATE, expected)
            cents = 1200 * numpy.log2(found / expected)
            check(abs(cents) <= 25, f"{where}: plays at {found:.1f} Hz at key {root} ({cents:+.0f} cents)")


def main():
    if len(sys.argv) != 6 or sys.argv[1] not in ("patches", "samples"):
        sys.exit(__doc__)
    part, dev, source_ini, store, work = sys.argv[1:]
    os.makedirs(work, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=work) as scratch:
        if part == "patches":
            check_patches(dev, store, scratch)
        else:
            check_samples(dev, source_ini, store, scratch)
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(failures)} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
