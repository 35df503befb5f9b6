#!/usr/bin/env python3
"""Paints the whole editor with `tamsine-dev paint` for review by eye: both pages at 100, 150 and 200 %
in the classic and gray skins and in high contrast, written as PNG into OUTDIR.

Usage: editor_screenshots.py TAMSINE_DEV OUTDIR
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

SCALES = (100, 150, 200)
SKINS = ((1, "classic"), (2, "gray"), (65534, "high-contrast"))
# The page switcher's "Effects" half, in design units (resources/ui/definition.ui).
EFFECTS_TAB = (253, 24)


def pam_to_png(pam_path, png_path):
    data = open(pam_path, "rb").read()
    end = data.index(b"ENDHDR\n") + len(b"ENDHDR\n")
    fields = dict(line.split(" ", 1) for line in data[:end].decode().splitlines()[1:-1])
    width, height = int(fields["WIDTH"]), int(fields["HEIGHT"])
    pixels = data[end:]
    rows = b"".join(b"\x00" + pixels[y * width * 4:(y + 1) * width * 4] for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(png_path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(rows, 6)))
        out.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    tool, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for scale in SCALES:
            for skin, skin_name in SKINS:
                for page in ("main", "effects"):
                    events = os.path.join(work, "events")
                    with open(events, "w") as f:
                        if page == "effects":
                            x, y = (v * scale // 100 for v in EFFECTS_TAB)
                            f.write(f"press {x} {y}\nrelease {x} {y}\n")
                    pam = os.path.join(work, "shot.pam")
                    subprocess.run([tool, "paint", "--out", pam, "--scale", str(scale), "--skin", str(skin),
                                    "--events", events], check=True, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
                    pam_to_png(pam, os.path.join(out_dir, f"Editor_{page}_{skin_name}_{scale}.png"))


if __name__ == "__main__":
    main()
