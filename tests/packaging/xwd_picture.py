#!/usr/bin/env python3
"""Reads a true-colour ZPixmap XWD screenshot (as xwd writes them, three or four bytes a
pixel) and prints the share of its pixels that are not black; with --png FILE also writes it
as an RGB PNG.
    xwd_picture.py SHOT.xwd [--png FILE]"""
import struct
import sys
import zlib


def read_xwd(path):
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    red_mask, green_mask, blue_mask = header[14:17]
    colours = header[19]
    pixel_bytes = bits_per_pixel // 8
    if pixmap_format != 2 or bits_per_pixel not in (24, 32) or bytes_per_line < width * pixel_bytes:
        sys.exit(f"{path}: not a true-colour ZPixmap screenshot")
    start = header_size + colours * 12
    order = "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        bits = bin(mask).count("1")
        part = (value & mask) >> shift
        return part >> (bits - 8) if bits >= 8 else part << (8 - bits)

    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line : start + y * bytes_per_line + width * pixel_bytes]
        values = [
            int.from_bytes(line[i : i + pixel_bytes], order)
            for i in range(0, len(line), pixel_bytes)
        ]
        rows.append(
            bytes(
                byte
                for v in values
                for byte in (channel(v, red_mask), channel(v, green_mask), channel(v, blue_mask))
            )
        )
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) not in (2, 4) or (len(sys.argv) == 4 and sys.argv[2] != "--png"):
        sys.exit(__doc__)
    width, height, rows = read_xwd(sys.argv[1])
    lit = sum(1 for row in rows for i in range(0, len(row), 3) if any(row[i : i + 3]))
    print(f"{lit / (width * height):.4f}")
    if len(sys.argv) == 4:
        write_png(sys.argv[3], width, height, rows)


main()
