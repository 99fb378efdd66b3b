#!/usr/bin/env python3
# make_png_seeds.py: writes the PNG seeds of corpus/png: small files of every
# colour type and bit depth the loader handles, interlaced, with gAMA, sRGB and
# tRNS chunks, sides that are and are not powers of two. Run from anywhere:
#   python3 tests/fuzz/make_png_seeds.py
import os
import struct
import zlib

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "png")


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def channels(colour_type):
    return {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]


def raw_rows(width, height, depth, colour_type):
    # A gradient, packed to the bit depth; filter type cycles 0..4.
    bits = depth * channels(colour_type)
    row_bytes = (width * bits + 7) // 8
    rows = []
    for y in range(height):
        row = bytes(((x * 37 + y * 11) ^ (x * y)) & 0xFF for x in range(row_bytes))
        rows.append(bytes([y % 5]) + row)
    return rows


# Adam7 passes: (x0, y0, dx, dy).
adam7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def image_data(width, height, depth, colour_type, interlaced):
    if not interlaced:
        return b"".join(raw_rows(width, height, depth, colour_type))
    out = b""
    for x0, y0, dx, dy in adam7:
        w = (width - x0 + dx - 1) // dx if width > x0 else 0
        h = (height - y0 + dy - 1) // dy if height > y0 else 0
        if w and h:
            out += b"".join(raw_rows(w, h, depth, colour_type))
    return out


def png(width, height, depth, colour_type, interlaced=False, extra=b"", after_palette=b""):
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlaced else 0)
    data = zlib.compress(image_data(width, height, depth, colour_type, interlaced), 9)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra
    if colour_type == 3:
        out += chunk(b"PLTE", bytes((i * 7) & 0xFF for i in range(3 * (1 << depth)))) + after_palette
    return out + chunk(b"IDAT", data) + chunk(b"IEND", b"")


seeds = {
    "grey1_8x8.png": png(8, 8, 1, 0),
    "grey4_5x3.png": png(5, 3, 4, 0),
    "grey16_4x4_gama.png": png(4, 4, 16, 0, extra=chunk(b"gAMA", struct.pack(">I", 45455))),
    "grey_alpha_6x2.png": png(6, 2, 8, 4),
    "rgb8_3x5.png": png(3, 5, 8, 2),
    "rgb16_2x2_srgb.png": png(2, 2, 16, 2, extra=chunk(b"sRGB", b"\x00")),
    "rgba8_16x4_interlaced.png": png(16, 4, 8, 6, interlaced=True),
    "rgba16_3x3.png": png(3, 3, 16, 6),
    "palette2_7x7_trns.png": png(7, 7, 2, 3, after_palette=chunk(b"tRNS", b"\x00\x80")),
    "palette8_9x2_interlaced.png": png(9, 2, 8, 3, interlaced=True),
}

os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
