#!/usr/bin/env python3
"""Lays out the resource pack and writes the tables the program reads.

Usage: build_pack.py MANIFEST OUT_DIR ROOT=DIR...

The manifest (resources/pack.manifest) lists the pack's sections in order; each ROOT=DIR names a folder
that the manifest's lines take files from. Outputs in OUT_DIR:
  section<N>.bin     the bytes of each section
  respack.dat        the whole pack, every section at its pack offset (the pack file of a bundle)
  pack_sections.S    links each section into the program as the symbol resPackSection<N>
  pack_tables.inc    the factory file table, the location table and the section table
  pack_section_data.inc  where each linked section lies in the program image (the linked pack only)
  pack_layout.inc    the pack's size and its sections' offsets, sizes and CRC-32s, for a program that
                     maps respack.dat instead of linking the sections (checked when the file is mapped)
  pack_map.txt       every file of the pack: pack path, pack start, pack end, section (for later generators)
"""
import glob
import os
import struct
import sys
import zlib

ALIGNMENT = 16


def fail(message):
    sys.exit("build_pack.py: " + message)


# The pictures of the editor, in the order of SkinImageIndex (ui/skin.h).
SINGLE_PICTURES = [
    "AboutPage", "BypassFXOff", "BypassFXOn", "CheckboxOff", "CheckboxOn", "DialDisabledNormal",
    "DialDisabledSmall", "HelpButton", "LFOShapes", "MTSESPBadge", "PageEffects", "PageMain",
    "PageSwitchOnEffects", "PageSwitchOnMain", "PitchBendButton", "RootNotes", "SampleCategories",
    "SampleImportButton", "SampleImportPopup", "SelectSamplePopup", "SettingsButton", "SliderDisabled",
    "SmallStar", "TutorialExit", "TutorialLeft", "TutorialRight", "UnusedIndicator", "UsedIndicator", "Waveforms",
]
STRIPS = [(name, 10, 81) for name in (
    "DialNormalBiMainLayer", "DialNormalBiModLayer", "DialNormalUniMainLayer", "DialNormalUniModLayer",
    "DialSmallBiMainLayer", "DialSmallBiModLayer", "DialSmallUniMainLayer", "DialSmallUniModLayer")] + [
    ("Slider", 0, 101), ("SliderModLayer", 0, 101)]


def picture_indices():
    names = list(SINGLE_PICTURES)
    for name, first, count in STRIPS:
        names += [f"{name}/{first + i}" for i in range(count)]
    assert len(names) == 879
    return {name: index for index, name in enumerate(names)}


def read_image_list(path, root):
    """Returns ([(index, width, height)], [(index, skin, resolution, minimum_scale, bytes)]).

    The list (written by tools/art) holds "picture NAME WIDTH HEIGHT" lines, the size in design units,
    and "row NAME SKIN RESOLUTION MINIMUM_SCALE SOURCE" lines, one per stored version (SKIN -1 serves
    every skin); SOURCE is "file PATH" (below the list's folder) or "vector DOCUMENT NODE [NAME VALUE]..."
    (a render command)."""
    indices = picture_indices()
    sizes, rows = {}, []
    with open(path, encoding="utf-8") as listing:
        for number, line in enumerate(listing, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            where = f"{path}:{number}"
            if words[0] == "picture" and len(words) == 4:
                if words[1] not in indices:
                    fail(f"{where}: unknown picture '{words[1]}'")
                sizes[words[1]] = (int(words[2]), int(words[3]))
            elif words[0] == "row" and len(words) >= 7:
                name, skin, resolution, minimum, kind = words[1], int(words[2]), int(words[3]), int(words[4]), words[5]
                if name not in sizes:
                    fail(f"{where}: picture '{name}' has no size line before its rows")
                if kind == "file" and len(words) == 7:
                    with open(os.path.join(root, words[6]), "rb") as f:
                        data = f.read()
                elif kind == "vector":
                    data = " ".join(words[6:]).encode("utf-8")
                else:
                    fail(f"{where}: cannot read '{line.strip()}'")
                rows.append((indices[name], skin, resolution, minimum, data))
            else:
                fail(f"{where}: cannot read '{line.strip()}'")
    return [(indices[name], w, h) for name, (w, h) in sizes.items()], rows


def camel_stem(pack_path):
    stem = pack_path.rsplit("/", 1)[-1].split(".", 1)[0]
    return "".join(part[:1].upper() + part[1:] for part in stem.replace("-", "_").split("_"))


def read_manifest(path, roots):
    """Returns [(name, holds_files, [(pack_path, source_path, kind)])].

    kind is "files", "blobs" or "images" (the source path is then the image list)."""
    sections = []
    with open(path, encoding="utf-8") as manifest:
        for number, line in enumerate(manifest, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "section" and len(words) in (2, 3):
                sections.append((words[1], len(words) == 3 and words[2] == "files", []))
            elif words[0] == "images" and len(words) == 3 and sections:
                root = roots.get(words[1])
                if root is None:
                    fail(f"{path}:{number}: unknown root '{words[1]}'")
                sections[-1][2].append((words[2], os.path.join(root, words[2]), "images"))
            elif words[0] in ("files", "blobs") and len(words) == 3 and sections:
                root = roots.get(words[1])
                if root is None:
                    fail(f"{path}:{number}: unknown root '{words[1]}'")
                found = sorted(glob.glob(os.path.join(root, words[2])))
                if not found and words[0] == "files" and "*" not in words[2]:
                    fail(f"{path}:{number}: missing {words[2]}")
                for source in found:
                    pack_path = os.path.relpath(source, root).replace(os.sep, "/")
                    sections[-1][2].append((pack_path, source, words[0]))
            else:
                fail(f"{path}:{number}: cannot read '{line.strip()}'")
    return sections


def wide_literal(text):
    cells = []
    for byte in text.encode("utf-8"):
        cells.append(f"(WideChar)0x{(byte | 0xFFFFFF00) if byte >= 0x80 else byte:X}u")
    cells.append("0")
    return "{" + ", ".join(cells) + "}"


def c_string(text):
    out = '"'
    for byte in text.encode("utf-8"):
        out += chr(byte) if 0x20 <= byte < 0x7F and chr(byte) not in '"\\?' else f"\\{byte:03o}"
    return out + '"'


def display_name(pack_path):
    name = pack_path.rsplit("/", 1)[-1]
    if pack_path.startswith("patches/") and name.endswith(".synthpatch"):
        name = name[: -len(".synthpatch")]
    return name


def write_if_changed(path, data):
    mode = "rb" if isinstance(data, bytes) else "r"
    if os.path.exists(path):
        with open(path, mode) as existing:
            if existing.read() == data:
                return
    with open(path, "wb" if isinstance(data, bytes) else "w") as out:
        out.write(data)


def main():
    if len(sys.argv) < 3:
        fail("usage: build_pack.py MANIFEST OUT_DIR ROOT=DIR...")
    manifest, out_dir = sys.argv[1], sys.argv[2]
    roots = dict(argument.split("=", 1) for argument in sys.argv[3:])
    sections = read_manifest(manifest, roots)
    os.makedirs(out_dir, exist_ok=True)

    rows = []  # (pack path, size, section, offset)
    blobs = []  # (pack path, pack offset, size)
    image_sizes, image_rows = [], []  # image rows: (index, start, end, minimum scale, resolution, skin)
    pack_map = []
    section_offsets = []
    section_checks = []  # (size, CRC-32) of each section
    pack = bytearray()
    for number, (name, holds_files, files) in enumerate(sections):
        section = bytearray()
        for pack_path, source, kind in files:
            if kind == "images":
                image_sizes, versions = read_image_list(source, os.path.dirname(source))
                placed = {}  # equal bytes are stored once
                for index, skin, resolution, minimum, data in versions:
                    if data not in placed:
                        section += bytes(-len(section) % ALIGNMENT)
                        placed[data] = len(pack) + len(section)
                        section += data
                    start = placed[data]
                    image_rows.append((index, start, start + len(data), minimum, resolution, skin))
                    pack_map.append(f"image {index} skin {skin} at {resolution}\t{start}\t{start + len(data)}\t{number}")
                continue
            with open(source, "rb") as f:
                data = f.read()
            section += bytes(-len(section) % ALIGNMENT)
            if kind == "blobs":
                blobs.append((pack_path, len(pack) + len(section), len(data)))
            if kind == "files":
                if not holds_files:
                    fail(f"section '{name}' holds no factory files, but lists {pack_path}")
                rows.append((pack_path, len(data), number, len(section)))
            pack_map.append(f"{pack_path}\t{len(pack) + len(section)}\t{len(pack) + len(section) + len(data)}\t{number}")
            section += data
        section += bytes(-len(section) % ALIGNMENT)
        section_offsets.append(len(pack))
        section_checks.append((len(section), zlib.crc32(section)))
        pack += section
        write_if_changed(os.path.join(out_dir, f"section{number}.bin"), bytes(section))
    write_if_changed(os.path.join(out_dir, "respack.dat"), bytes(pack))
    write_if_changed(os.path.join(out_dir, "pack_map.txt"), "\n".join(pack_map) + "\n")

    count = len(sections)
    assembly = ['/* Generated by tools/pack/build_pack.py: the resource pack sections, linked into the program. */']
    for number in range(count):
        binary = os.path.abspath(os.path.join(out_dir, f"section{number}.bin"))
        assembly += ['  .section .rodata.tamsine_pack,"a"', f"  .balign {ALIGNMENT}",
                     f"  .globl resPackSection{number}", f"resPackSection{number}:", f'  .incbin "{binary}"',
                     "  .byte 0"]
    assembly.append('  .section .note.GNU-stack,"",@progbits')
    write_if_changed(os.path.join(out_dir, "pack_sections.S"), "\n".join(assembly) + "\n")

    tables = ["// Generated by tools/pack/build_pack.py from resources/pack.manifest; included by",
              "// resources/pack_tables.cpp.", ""]
    for row, (pack_path, _, _, _) in enumerate(rows):
        tables.append(f"static const WideChar factoryFileName{row}[] = {wide_literal(display_name(pack_path))};")
    tables.append("")
    tables.append("const FactoryFile factoryFiles[] = {")
    tables += [f"    {{{size}u, {c_string(path)}, factoryFileName{row}}}," for row, (path, size, _, _) in enumerate(rows)]
    tables.append("    {0, nullptr, nullptr},")
    tables.append("};")
    tables.append("const ResourceLocation resourceLocations[] = {")
    tables += [f"    {{{section}u, {offset}u}}," for (_, _, section, offset) in rows]
    tables.append("    {0, 0},")
    tables.append("};")
    tables.append(f"const uint32_t factoryFileCount = {len(rows)};")
    tables.append("const uint64_t resPackSectionOffsets[] = {" + ", ".join(f"0x{o:x}u" for o in section_offsets) + "};")
    tables.append("const uint8_t resPackSectionHoldsFiles[] = {" +
                  ", ".join("1" if holds else "0" for (_, holds, _) in sections) + "};")
    tables.append(f"const uint32_t resPackSectionCount = {count};")
    tables.append(f"const uint64_t resPackSize = 0x{len(pack):x}u;")
    for pack_path, offset, size in blobs:
        tables.append(f"extern const uint64_t resPack{camel_stem(pack_path)}Offset = 0x{offset:x}u;")
        tables.append(f"extern const uint64_t resPack{camel_stem(pack_path)}Size = 0x{size:x}u;")
    tables.append("")
    tables.append("// The skin image table: picture, pack start and end, minimum UI scale, resolution, skin.")
    tables.append("const SkinImageRow skinImagePackRows[] = {")
    tables += [f"    {{{i}u, 0x{a:x}u, 0x{b:x}u, {m}, {r}, {k}}}," for (i, a, b, m, r, k) in image_rows]
    tables.append("    {0, 0, 0, 0, 0, 0},")
    tables.append("};")
    tables.append(f"const uint32_t skinImagePackRowCount = {len(image_rows)};")
    tables.append("const SkinImageDesignSize skinImagePackSizes[] = {")
    tables += [f"    {{{i}u, {w}, {h}}}," for (i, w, h) in image_sizes]
    tables.append("    {0, 0, 0},")
    tables.append("};")
    tables.append(f"const uint32_t skinImagePackSizeCount = {len(image_sizes)};")
    tables.append("")
    write_if_changed(os.path.join(out_dir, "pack_tables.inc"), "\n".join(tables) + "\n")

    linked = ["// Generated by tools/pack/build_pack.py; included by resources/resource_pack.cpp.", ""]
    linked += [f'extern "C" const uint8_t resPackSection{n}[];' for n in range(count)]
    linked.append("// Where each section lies in the program image.")
    linked.append("static const uint8_t *const resPackSectionData[] = {" +
                  ", ".join(f"resPackSection{n}" for n in range(count)) + "};")
    write_if_changed(os.path.join(out_dir, "pack_section_data.inc"), "\n".join(linked) + "\n")

    layout = ["// Generated by tools/pack/build_pack.py: where the sections lie in respack.dat.",
              f"const uint64_t packLayoutSize = 0x{len(pack):x}u;",
              f"const uint32_t packLayoutSectionCount = {count};",
              "const PackSection packLayoutSections[] = {"]
    layout += [f"    {{0x{offset:x}u, 0x{size:x}u, 0x{crc:08x}u}},"
               for offset, (size, crc) in zip(section_offsets, section_checks)]
    layout.append("};")
    write_if_changed(os.path.join(out_dir, "pack_layout.inc"), "\n".join(layout) + "\n")


if __name__ == "__main__":
    main()
