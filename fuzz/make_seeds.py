#!/usr/bin/env python3
"""Writes the binary seeds of the fuzz corpora: one folder per fuzz target below OUT.

Small files of each format, made here (PNG, WAV, MIDI and engine streams, paths for the rasterizer) or
taken from what the build makes with our own tools (patch files from tamsine-dev, the factory sample
files, the font pack, the scripts that ship inside the program), with the inputs of faults mended in
the formats made here. The text seeds, and what fuzzing found, lie in fuzz/corpus/ instead.

Usage: make_seeds.py OUT [--dev TAMSINE_DEV] [--store DIR] [--font-pack FILE] [--script FILE]...
"""
import argparse
import glob
import os
import shutil
import struct
import subprocess
import zlib


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- PNG ---------------------------------------------------------------------------------------------

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(width, height, depth, colour, rows, extra=(), idat_pieces=1, interlace=0, compress=None):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    data = compress(rows) if compress else zlib.compress(rows, 9)
    step = max(1, -(-len(data) // idat_pieces))
    idats = [chunk(b"IDAT", data[i:i + step]) for i in range(0, len(data), step)]
    # Other chunks between the first IDAT and the rest: the data must stay continuous across them.
    if len(idats) > 1:
        idats.insert(1, chunk(b"tEXt", b"Comment\x00between two IDAT chunks"))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + b"".join(extra) + b"".join(idats) +
            chunk(b"IEND", b""))


def rows_of(width, height, pixel_bytes, filters):
    out = bytearray()
    for y in range(height):
        out.append(filters[y % len(filters)])
        out += bytes((x * 37 + y * 11 + c * 5) & 0xFF for x in range(width) for c in range(pixel_bytes))
    return bytes(out)


def deflate(rows, level, strategy=zlib.Z_DEFAULT_STRATEGY):
    c = zlib.compressobj(level, zlib.DEFLATED, 15, 9, strategy)
    return c.compress(rows) + c.flush()


class Bits:
    """Deflate bit order: values least significant bit first, Huffman codes most significant first."""

    def __init__(self):
        self.out, self.used = bytearray(), 8

    def bit(self, b):
        if self.used == 8:
            self.out.append(0)
            self.used = 0
        self.out[-1] |= (b & 1) << self.used
        self.used += 1

    def bits(self, value, count):
        for i in range(count):
            self.bit(value >> i)

    def code(self, value, length):
        for i in range(length - 1, -1, -1):
            self.bit(value >> i)

    def fixed(self, symbol):
        if symbol < 144:
            self.code(0x30 + symbol, 8)
        elif symbol < 256:
            self.code(0x190 + symbol - 144, 9)
        elif symbol < 280:
            self.code(symbol - 256, 7)
        else:
            self.code(0xC0 + symbol - 280, 8)


def png_seeds(folder):
    palette = chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 20, 30, 40]))
    trns = chunk(b"tRNS", bytes([255, 128, 0]))
    write(folder, "grey_all_filters.png", png(6, 5, 8, 0, rows_of(6, 5, 1, [0, 1, 2, 3, 4])))
    write(folder, "rgb_paeth.png", png(4, 4, 8, 2, rows_of(4, 4, 3, [4])))
    write(folder, "rgba_split_idat.png", png(5, 3, 8, 6, rows_of(5, 3, 4, [1, 2, 3]), idat_pieces=3))
    write(folder, "palette_1bit_width9.png", png(9, 2, 1, 3, bytes([0, 0b10110011, 0x80, 0, 0x55, 0x00]),
                                                 extra=[trns, palette]))
    write(folder, "palette_4bit.png", png(5, 2, 4, 3, bytes([0, 0x01, 0x23, 0x30, 2, 0x11, 0x11, 0x11]),
                                          extra=[palette]))
    write(folder, "grey_stored_block.png", png(8, 3, 8, 0, rows_of(8, 3, 1, [0]), compress=lambda r: deflate(r, 0)))
    write(folder, "rgb_fixed_code.png", png(7, 3, 8, 2, rows_of(7, 3, 3, [1]),
                                            compress=lambda r: deflate(r, 9, zlib.Z_FIXED)))
    write(folder, "interlaced_refused.png", png(4, 4, 8, 0, rows_of(4, 4, 1, [0]), interlace=1))
    # Zero bits against a block whose Huffman table ends up empty: decoding once never stopped.
    write(folder, "zero_bits_idat.png", png(1, 1, 8, 0, b"", compress=lambda r: b"\x78\x01" + bytes(64)))
    # A copy with distance code 30, which has no meaning.
    b = Bits()
    b.bits(1, 1)
    b.bits(1, 2)
    b.fixed(0)
    b.fixed(7)
    b.fixed(257)
    b.code(30, 5)
    b.bits(0, 14)
    b.fixed(256)
    write(folder, "distance_code_30.png", png(4, 1, 8, 0, b"", compress=lambda r: b"\x78\x01" + bytes(b.out)))


# --- WAV (the first byte chooses sample or wavetable and the skip, end and loop) -----------------------

def wav(channels, rate, bits, frames, fmt=1, smpl=None, extra=b""):
    if fmt == 3:
        samples = b"".join(struct.pack("<f", ((i * 13) % 64 - 32) / 32.0) for i in range(frames * channels))
    elif bits == 8:
        samples = bytes((i * 7) & 0xFF for i in range(frames * channels))
    elif bits == 16:
        samples = b"".join(struct.pack("<h", (i * 997) % 65536 - 32768) for i in range(frames * channels))
    else:
        samples = b"".join(struct.pack("<i", (i * 99991) % (1 << 24) - (1 << 23))[:3] for i in range(frames * channels))
    block = channels * bits // 8
    chunks = b"fmt " + struct.pack("<IHHIIHH", 16, fmt, channels, rate, rate * block, block, bits)
    chunks += extra
    chunks += b"data" + struct.pack("<I", len(samples)) + samples + (b"\x00" if len(samples) % 2 else b"")
    if smpl:
        start, end = smpl
        body = struct.pack("<9I", 0, 0, 0, 60, 0, 0, 0, 1, 0) + struct.pack("<6I", 0, 0, start, end, 0, 0)
        chunks += b"smpl" + struct.pack("<I", len(body)) + body
    return b"RIFF" + struct.pack("<I", len(chunks) + 4) + b"WAVE" + chunks


def wav_seeds(folder):
    write(folder, "mono16_loop.wav", b"\x00" + wav(1, 44100, 16, 64, smpl=(8, 40)))
    write(folder, "stereo24_skip_end.wav", b"\x36" + wav(2, 48000, 24, 50))
    write(folder, "float_normalised.wav", bytes([0x10 | 0x20]) + wav(1, 22050, 32, 40, fmt=3))
    write(folder, "pcm8_loop_start.wav", b"\x48" + wav(1, 8000, 8, 33, extra=b"LIST\x04\x00\x00\x00INFO"))
    write(folder, "wavetable.wav", b"\x01" + wav(1, 44100, 16, 2048 * 2))


# --- Engine streams ------------------------------------------------------------------------------------

def f32(value):
    return struct.pack("<f", value)


def engine_seeds(folder):
    render = lambda frames: bytes([0xf0, frames])
    note = lambda key, velocity: bytes([0x90, key, velocity])
    off = lambda key: bytes([0x80, key, 0])
    # Rate 44.1 kHz, tempo 30 + 2 x 45 BPM; a note held over a few blocks, let go and rendered out.
    play = bytes([0, 45]) + note(60, 100) + render(255) * 8 + off(60) + render(255) * 30
    write(folder, "note_held_and_released.bin", play)
    # Parameter writes of edge values between the notes of a chord with the sustain pedal.
    edges = bytes([3, 60])
    for index, value in [(0, 1.0), (5, -1.0), (17, float("inf")), (40, float("nan")), (63, 1e30), (90, 0.0)]:
        edges += bytes([index]) + f32(value) + note(48 + index % 24, 90) + render(200)
    edges += bytes([0xb0, 64, 127]) + off(48) + bytes([0xe0, 0, 127]) + render(255) * 10 + bytes([0xb0, 64, 0])
    edges += render(255) * 20
    write(folder, "parameter_edges_chord_pedal.bin", edges)
    # A rate and tempo change mid-note, a reset, and blocks of 0 and 299 frames.
    changes = (bytes([1, 10]) + note(72, 127) + render(100) + bytes([0xf8]) + f32(96000.0) + render(0) +
               bytes([0xf9]) + f32(1.0) + bytes([0xf1, 255]) + bytes([0xfb]) + render(50) + bytes([0xfa]) +
               off(72) + render(255) * 10)
    write(folder, "rate_tempo_reset.bin", changes)


def midi_seeds(folder):
    messages = bytearray()
    for key in (60, 64, 67):
        messages += bytes([0x90, key, 100])
    messages += bytes([0xb0, 64, 127, 0x80, 60, 0, 0xe0, 0x7f, 0x7f, 0xd0, 90, 0, 0xb0, 1, 64])
    messages += bytes([0xb0, 64, 0, 0x80, 64, 64, 0x90, 67, 0, 0xc0, 5, 0, 0xb0, 123, 0])
    write(folder, "chord_pedal_bend.bin", bytes(messages))
    # Many notes at once on every channel, then all notes off.
    crowd = bytearray()
    for i in range(48):
        crowd += bytes([0x90 | (i % 16), 30 + i, 1 + i * 2])
    crowd += b"".join(bytes([0xb0 | c, 123, 0]) for c in range(16))
    write(folder, "voices_everywhere.bin", bytes(crowd))
    write(folder, "data_bytes_only.bin", bytes([0x40, 0x7f, 0x00, 0xf8, 0xff, 0x90, 0x3c]))


def raster_seeds(folder):
    def head(mode, options=(1.0, 1.0, 0, 4.0, 0), dashes=(4.0, 2.0, 1.0, 1.0)):
        b, a, join, miter, cap = options
        return bytes([mode]) + f32(b) + f32(a) + bytes([join]) + f32(miter) + bytes([cap]) + b"".join(map(f32, dashes))

    line = lambda x, y: bytes([3]) + f32(x) + f32(y)
    triangle = line(2, 2) + line(20, 4) + line(8, 15) + bytes([0]) + f32(0) + f32(0)
    write(folder, "filled_triangle.bin", head(0) + triangle)
    write(folder, "stroked_round_joins.bin", head(1 | 8, (2.0, 2.0, 1, 4.0, 1)) + line(1, 1) + line(21, 8) + line(3, 15))
    arc = bytes([1]) + f32(11) + f32(8) + f32(6) + f32(0) + f32(6.2831853)
    write(folder, "dashed_arc.bin", head(2 | 16, (1.0, 1.0, 2, 1.0, 2)) + arc)
    cubic = line(1, 16) + bytes([2]) + f32(22) + f32(1) + f32(5) + f32(-10) + f32(30) + f32(30)
    write(folder, "stroked_cubic_miter.bin", head(1, (3.0, 0.5, 0, 10.0, 2)) + cubic)
    # Dashes of a thousandth of a pixel along a long line: the walk once went on for ever.
    write(folder, "thousandth_pixel_dashes.bin", head(2, dashes=(0.001, 0.001, 0.001, 0.001)) + line(2, 10) +
          line(999, 10))
    # Dashes that cannot advance: negative and not-a-number lengths.
    write(folder, "dashes_that_cannot_advance.bin",
          head(2 | 0x80, dashes=(-3.0, -1.0, float("nan"), float("nan"))) + line(2, 10) + line(20, 10))


# --- Files made by our own tools ------------------------------------------------------------------------

def database_record(hash_value, stars, kind, path=b"", info=b"", date=b""):
    return struct.pack("<QBBHHBB", hash_value, stars, kind, 0, len(path), len(info), len(date)) + path + info + date


def database_seeds(folder):
    """Patch database files: sound ones, and the damaged and hostile records the reader must skip."""
    version = struct.pack("<Q", 1)
    rated = database_record(0x1234, 3, 0) + database_record(0x1234, 3, 1, b"/Leads/Saw.synthpatch", b"??",
                                                            b"2024/05/06, 07:08")
    write(folder, "version_only.dat", version)
    write(folder, "rated.dat", version + rated + database_record(0x99, 5, 0))
    write(folder, "other_version.dat", struct.pack("<Q", 2) + rated)
    write(folder, "cut_record.dat", (version + rated)[:-4])
    write(folder, "unknown_kind.dat", version + database_record(7, 0, 9, b"/x.synthpatch") + rated)
    hostile = b"".join(database_record(i, 9, 1, path, b"i" * 255, b"d" * 24)
                       for i, path in enumerate([b"/../x.synthpatch", b"/a/./x.synthpatch", b"x.synthpatch",
                                                 b"/a\\b.synthpatch", b"/a\0b.synthpatch", b"/ok.synthpatch"]))
    write(folder, "hostile.dat", version + hostile)


def patch_seeds(folder, dev):
    os.makedirs(folder, exist_ok=True)
    plain = os.path.join(folder, "default.synthpatch")
    named = os.path.join(folder, "named.synthpatch")
    subprocess.run([dev, "patch-write", plain], check=True, stdout=subprocess.DEVNULL)
    subprocess.run([dev, "patch-write", named, "--name", "Seed Lead"], check=True, stdout=subprocess.DEVNULL)
    with open(named, "rb") as f:
        data = f.read()
    write(folder, "cut_short.synthpatch", data[:-1])


def sample_file_seeds(folder, dev, work):
    """Sample files as the importer writes them: one WAV (a raw zone body) and an SFZ instrument of two
    zones (zone records, each followed by its body)."""
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, "a.wav"), "wb") as f:
        f.write(wav(1, 44100, 16, 64, smpl=(8, 40)))
    with open(os.path.join(work, "b.wav"), "wb") as f:
        f.write(wav(2, 22050, 24, 50))
    with open(os.path.join(work, "two_zones.sfz"), "w") as f:
        f.write("<region> sample=a.wav lokey=0 hikey=59\n"
                "<region> sample=b.wav lokey=60 hikey=127 loop_start=5 loop_end=40\n")
    for source, name in (("a.wav", "one_wav.dat"), ("two_zones.sfz", "sfz_two_zones.dat")):
        library = os.path.join(work, "library_" + name)
        os.makedirs(library)
        result = subprocess.run([dev, "sample-import", os.path.join(work, source), "--library", library], check=True,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        identifier = result.stdout.split()[0]
        write(folder, name, open(os.path.join(library, identifier + ".dat"), "rb").read())
    shutil.rmtree(work)


def tutorial_seeds(folder):
    """Tutorials whose steps open every popup, reset the patch, wait, and point far outside the editor."""
    def step(page, popup, x, y, w, h, text, flags):
        body = struct.pack("<iiIIiiii", page, popup, 0, 0, x, y, w, h)
        return body + text.ljust(296, b"\0")[:296] + bytes([flags]) + bytes(7)
    head = struct.pack("<QQ", 0x5C3592FD8D2A0BFC, 0)
    write(folder, "empty.tut", head)
    write(folder, "popups.tut", head + b"".join(step(i % 2, -i, 10 * i, 20 * i, 100, 40, b"Popup step", 2 if i % 3 else 1)
                                                for i in range(0, 9)))
    write(folder, "far.tut", head + step(7, 123, 2**31 - 1, -2**31, 2**31 - 1, -5, b"x" * 296, 3) +
          step(0, 123, -2**31, 2**31 - 1, -2**31, 2**31 - 1, b"word " * 60, 2))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--dev")
    parser.add_argument("--store")
    parser.add_argument("--font-pack")
    parser.add_argument("--script", action="append", default=[])
    args = parser.parse_args()
    out = args.out
    png_seeds(os.path.join(out, "png"))
    wav_seeds(os.path.join(out, "wav_decode"))
    engine_seeds(os.path.join(out, "engine_render"))
    midi_seeds(os.path.join(out, "midi_messages"))
    raster_seeds(os.path.join(out, "raster"))
    database_seeds(os.path.join(out, "patch_database"))
    if args.dev:
        patch_seeds(os.path.join(out, "patch_file"), args.dev)
        sample_file_seeds(os.path.join(out, "sample_file"), args.dev, os.path.join(out, "work"))
    tutorial_seeds(os.path.join(out, "tutorial"))
    if args.store:
        for tutorial in glob.glob(os.path.join(args.store, "..", "tutorials", "*")):
            shutil.copy(tutorial, os.path.join(out, "tutorial", os.path.basename(tutorial).replace(" ", "_")))
        # The smallest factory sample file.
        smallest = min(glob.glob(os.path.join(args.store, "*.dat")), key=os.path.getsize)
        os.makedirs(os.path.join(out, "sample_file"), exist_ok=True)
        shutil.copy(smallest, os.path.join(out, "sample_file", "factory_" + os.path.basename(smallest)))
    if args.font_pack:
        os.makedirs(os.path.join(out, "font_pack"), exist_ok=True)
        shutil.copy(args.font_pack, os.path.join(out, "font_pack", "font.pack"))
    for script in args.script:
        for target in ("script_parse", "script_run"):
            os.makedirs(os.path.join(out, target), exist_ok=True)
            shutil.copy(script, os.path.join(out, target, os.path.basename(script)))


if __name__ == "__main__":
    main()
