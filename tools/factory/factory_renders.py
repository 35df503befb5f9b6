"""Renders of the factory patches: the phrase each category is heard with, rendering through
`tamsine-dev render`, reading the WAV files it writes, the measures the content test checks, and a
spectrogram picture. Used by tools/factory/listening_sheet.py and tests/content/factory_content_test.py.
"""
import concurrent.futures
import os
import struct
import subprocess
import zlib

import numpy

RATE = 48000
TEMPO = 135  # the render's default tempo

# Each category's phrase: (notes, seconds of tail after the last note ends); a note is
# (key, start seconds, length seconds). Arps hold one chord, the rest play in their register.
PHRASES = {
    "Arps": ([(48, 0.0, 2.0), (52, 0.0, 2.0), (55, 0.0, 2.0)], 1.0),
    "Basses": ([(36, 0.0, 1.2)], 0.8),
    "Drums": ([(48, 0.0, 0.2)], 1.6),
    "Effects": ([(60, 0.0, 1.5)], 2.5),
    "Leads": ([(67, 0.0, 1.5)], 1.0),
    "Pads": ([(48, 0.0, 2.0), (52, 0.0, 2.0), (55, 0.0, 2.0), (59, 0.0, 2.0)], 3.0),
    "Plucks": ([(60, 0.0, 1.5)], 0.8),
}


def category_of(pack_path):
    return pack_path.split("/")[1]


def patch_name(pack_path):
    return pack_path.rsplit("/", 1)[-1].split(".", 1)[0]


def factory_patches(dev):
    """The factory patches' pack paths, from the pack's own file table."""
    listing = subprocess.run([dev, "pack-list"], check=True, capture_output=True, text=True).stdout
    return [line.split("\t")[0] for line in listing.splitlines() if line.startswith("patches/")]


def _variable_length(value):
    out = bytes([value & 0x7F])
    value >>= 7
    while value:
        out = bytes([(value & 0x7F) | 0x80]) + out
        value >>= 7
    return out


def write_midi(path, notes, velocity=100):
    """A format-0 Standard MIDI File of the notes at the render's tempo (stated in a tempo event, since a
    file without one plays at 120 beats a minute), 480 ticks a beat."""
    ticks_per_second = 480 * TEMPO / 60
    events = []
    for key, start, length in notes:
        events.append((round(start * ticks_per_second), 1, bytes([0x90, key, velocity])))
        events.append((round((start + length) * ticks_per_second), 0, bytes([0x80, key, 0])))
    events.sort()
    track, now = b"\x00\xff\x51\x03" + (60000000 // TEMPO).to_bytes(3, "big"), 0
    for tick, _, message in events:
        track += _variable_length(tick - now) + message
        now = tick
    track += b"\x00\xff\x2f\x00"
    data = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) + track
    with open(path, "wb") as out:
        out.write(data)


def read_wav(path):
    """The frames of a WAV file as floats, shape (frames, channels): 32-bit float or 16-bit PCM."""
    with open(path, "rb") as f:
        data = f.read()
    position, fmt, samples = 12, None, None
    while position + 8 <= len(data):
        kind, size = data[position:position + 4], struct.unpack("<I", data[position + 4:position + 8])[0]
        body = data[position + 8:position + 8 + size]
        if kind == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif kind == b"data":
            samples = body
        position += 8 + size + (size & 1)
    code, channels, _, _, _, bits = fmt
    if code == 3 or (code == 0xFFFE and bits == 32):
        frames = numpy.frombuffer(samples, dtype="<f4")
    else:
        frames = numpy.frombuffer(samples, dtype="<i2").astype(numpy.float64) / 32768
    return frames.astype(numpy.float64).reshape(-1, channels)


def render(dev, patch, midi, out, tail, extra=()):
    """Renders the MIDI file with the patch (a path or "factory:PATH") into out; returns the frames."""
    command = [dev, "render", "--midi", midi, "--out", out, "--patch", patch, "--tail", str(tail), *extra]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed: {result.stderr.strip()}")
    return read_wav(out)


def render_factory_patches(dev, folder, patches, workers=None):
    """Renders every patch's category phrase into folder/<Category>/<Name>.wav, in parallel; returns
    {pack path: frames}."""
    os.makedirs(folder, exist_ok=True)
    for category, (notes, _) in PHRASES.items():
        write_midi(os.path.join(folder, f"{category}.mid"), notes)

    def one(pack_path):
        category = category_of(pack_path)
        os.makedirs(os.path.join(folder, category), exist_ok=True)
        wav = os.path.join(folder, category, patch_name(pack_path) + ".wav")
        return render(dev, "factory:" + pack_path, os.path.join(folder, f"{category}.mid"), wav,
                      PHRASES[category][1])

    workers = workers or min(8, os.cpu_count() or 1)
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        return dict(zip(patches, pool.map(one, patches)))


# Measures.

WINDOW = 0.02  # seconds of one level window


def levels_db(frames, window=WINDOW):
    """The RMS level of each window (both channels together) in dBFS."""
    mono = frames.mean(axis=1) if frames.ndim == 2 else frames
    size = int(RATE * window)
    count = len(mono) // size
    blocks = mono[:count * size].reshape(count, size)
    return 10 * numpy.log10(numpy.mean(blocks ** 2, axis=1) + 1e-20)


def peak_db(frames):
    return 20 * numpy.log10(numpy.max(numpy.abs(frames)) + 1e-20)


def onset_rate(frames, start, end):
    """Note starts a second between start and end (seconds): rises of the fine level envelope by 6 dB
    or more above its running minimum."""
    level = levels_db(frames, 0.005)[int(start / 0.005):int(end / 0.005)]
    onsets, low, armed = 0, level[0] if len(level) else 0, True
    for x in level:
        low = min(low, x)
        if armed and x > low + 6 and x > level.max() - 30:
            onsets += 1
            armed = False
            high = x
        elif not armed:
            high = max(high, x)
            if x < high - 6:
                armed, low = True, x
    return onsets / (end - start)


def low_energy_share(frames, start, end, cutoff=1000):
    mono = frames.mean(axis=1)[int(start * RATE):int(end * RATE)]
    spectrum = numpy.abs(numpy.fft.rfft(mono * numpy.hanning(len(mono)))) ** 2
    frequencies = numpy.fft.rfftfreq(len(mono), 1 / RATE)
    return spectrum[frequencies < cutoff].sum() / (spectrum.sum() + 1e-30)


def spectral_centroids(frames, start, end, window=0.05):
    mono = frames.mean(axis=1)
    size = int(RATE * window)
    centroids = []
    frequencies = numpy.fft.rfftfreq(size, 1 / RATE)
    for first in range(int(start * RATE), int(end * RATE) - size, size):
        spectrum = numpy.abs(numpy.fft.rfft(mono[first:first + size] * numpy.hanning(size)))
        if spectrum.sum() > 1e-9:
            centroids.append((spectrum * frequencies).sum() / spectrum.sum())
    return numpy.array(centroids)


# The spectrogram picture.

def _png(width, height, rgb_rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row.tobytes() for row in rgb_rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")


def spectrogram_png(frames, path, height=256, columns_per_second=100):
    """A log-frequency spectrogram (30 Hz to 20 kHz upwards, 90 dB of range, time to the right)."""
    mono = frames.mean(axis=1).copy()
    # The render stops where its tail ends; fade its last 20 ms so the picture shows no edge there.
    fade = min(len(mono), RATE // 50)
    mono[len(mono) - fade:] *= numpy.linspace(1, 0, fade)
    size, hop = 4096, RATE // columns_per_second
    padded = numpy.concatenate([numpy.zeros(size // 2), mono, numpy.zeros(size)])
    count = max(1, (len(padded) - size) // hop)
    window = numpy.hanning(size)
    frequencies = numpy.fft.rfftfreq(size, 1 / RATE)
    rows = numpy.geomspace(30, 20000, height)[::-1]
    bins = numpy.searchsorted(frequencies, rows).clip(1, len(frequencies) - 1)
    picture = numpy.zeros((height, count))
    for c in range(count):
        segment = padded[c * hop:c * hop + size]
        spectrum = numpy.abs(numpy.fft.rfft(segment * window)) / (size / 4)
        picture[:, c] = 20 * numpy.log10(spectrum[bins] + 1e-12)
    shade = ((picture + 90) / 90).clip(0, 1)
    rgb = numpy.stack([shade ** 0.7, shade ** 1.5, 0.25 + 0.5 * shade * (1 - shade)], axis=2)
    rgb = (rgb * 255).astype(numpy.uint8)
    with open(path, "wb") as out:
        out.write(_png(count, height, rgb))
