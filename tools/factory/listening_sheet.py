#!/usr/bin/env python3
"""The listening sheet of the factory patches: each patch's category phrase rendered through
`tamsine-dev render --patch factory:PATH` (its arpeggio for arps), a spectrogram picture of it, and an
index page that shows both, so the patches can be reviewed by ear and by eye.

Usage: listening_sheet.py TAMSINE_DEV OUT_DIR
Writes OUT_DIR/<Category>/<Name>.wav and .png, and OUT_DIR/index.html.
"""
import html
import os
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import factory_renders as renders  # noqa: E402


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    dev, out = sys.argv[1:]
    patches = renders.factory_patches(dev)
    rendered = renders.render_factory_patches(dev, out, patches)
    page = ["<!DOCTYPE html>", "<meta charset='utf-8'>", "<title>Factory patches</title>",
            "<style>body{font-family:sans-serif;background:#111;color:#ddd} img{display:block}"
            " td{padding:4px 12px;vertical-align:top}</style>", "<h1>Factory patches</h1>"]
    category = None
    for path in patches:
        frames = rendered[path]
        name = renders.patch_name(path)
        relative = f"{renders.category_of(path)}/{name}"
        renders.spectrogram_png(frames, os.path.join(out, relative + ".png"))
        if renders.category_of(path) != category:
            if category:
                page.append("</table>")
            category = renders.category_of(path)
            notes = ", ".join(str(key) for key, _, _ in renders.PHRASES[category][0])
            page.append(f"<h2>{html.escape(category)}</h2><p>phrase: keys {notes}</p><table>")
        link = urllib.parse.quote(relative)
        page.append(f"<tr><td>{html.escape(name)}<br>peak {renders.peak_db(frames):.1f} dBFS<br>"
                    f"<audio controls src='{link}.wav'></audio></td><td><img src='{link}.png'></td></tr>")
    page.append("</table>")
    with open(os.path.join(out, "index.html"), "w", encoding="utf-8") as index:
        index.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
