#!/usr/bin/env python3
"""Draws a tmux pane captured with `tmux capture-pane -e -p` as a PNG: each character cell as
a block of WxH pixels, an upper half block in its two colours (foreground above, background
below), a lower half block the other way round, a full block in its foreground colour, anything
else in its background colour.
  scripts/pane-to-png.py CAPTURE OUT.png [CELL_WIDTH [CELL_HEIGHT]]   (default 4 8)"""
import re
import struct
import sys
import zlib

CUBE = [0, 95, 135, 175, 215, 255]
BASIC = [(0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0), (0, 0, 238), (205, 0, 205),
         (0, 205, 205), (229, 229, 229), (127, 127, 127), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (92, 92, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
DEFAULT_FG = (229, 229, 229)
DEFAULT_BG = (0, 0, 0)


def palette(n):
    if n < 16:
        return BASIC[n]
    if n < 232:
        k = n - 16
        return (CUBE[k // 36], CUBE[k // 6 % 6], CUBE[k % 6])
    g = 8 + 10 * (n - 232)
    return (g, g, g)


def cells(line):
    fg, bg = DEFAULT_FG, DEFAULT_BG
    row = []
    for token in re.findall(r'\x1b\[[0-9;]*m|.', line):
        if not token.startswith('\x1b'):
            row.append((token, fg, bg))
            continue
        p = [int(x) if x else 0 for x in token[2:-1].split(';')]
        i = 0
        while i < len(p):
            if p[i] == 0:
                fg, bg = DEFAULT_FG, DEFAULT_BG
            elif p[i] in (38, 48) and i + 1 < len(p) and p[i + 1] == 2:
                colour = tuple(p[i + 2:i + 5])
                fg, bg = (colour, bg) if p[i] == 38 else (fg, colour)
                i += 4
            elif p[i] in (38, 48) and i + 1 < len(p) and p[i + 1] == 5:
                colour = palette(p[i + 2])
                fg, bg = (colour, bg) if p[i] == 38 else (fg, colour)
                i += 2
            elif p[i] == 39:
                fg = DEFAULT_FG
            elif p[i] == 49:
                bg = DEFAULT_BG
            i += 1
    return row


def main():
    lines = open(sys.argv[1], encoding='utf-8').read().split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    cw = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    ch = int(sys.argv[4]) if len(sys.argv) > 4 else 8
    rows = [cells(line) for line in lines]
    width = max(len(r) for r in rows) * cw
    height = len(rows) * ch
    raw = bytearray()
    for r in rows:
        for y in range(ch):
            raw.append(0)
            for x in range(width // cw):
                text, fg, bg = r[x] if x < len(r) else (' ', DEFAULT_FG, DEFAULT_BG)
                upper = y < ch // 2
                shows_fg = (text == '\u2580' and upper) or (text == '\u2584' and not upper) \
                    or text == '\u2588'
                colour = fg if shows_fg else bg
                raw += bytes(colour) * cw
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b'')
    open(sys.argv[2], 'wb').write(png)


main()
