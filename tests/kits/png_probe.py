#!/usr/bin/env python3
"""Decodes a PNG with the standard library only and reports where one colour is.

usage: png_probe.py FILE R G B
prints "WIDTH HEIGHT", then for every column holding the colour
"x count top bottom" (pixel rows, top = smallest y).

usage: png_probe.py --boxes FILE R G B [R G B ...]
prints one line per colour: "left top right bottom count" of the box holding
every pixel of that colour (inclusive), or "none".
"""
import struct
import sys
import zlib


def decode(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
            raise SystemExit("bad chunk checksum")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace:
        raise SystemExit("unsupported PNG form")
    bpp = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def boxes(path, colours):
    width, height, bpp, rows = decode(path)
    found = {colour: None for colour in colours}
    for y, row in enumerate(rows):
        for x in range(width):
            pixel = tuple(row[x * bpp:x * bpp + 3])
            if pixel not in found:
                continue
            box = found[pixel]
            if box is None:
                found[pixel] = [x, y, x, y, 1]
            else:
                box[0], box[2], box[3], box[4] = min(box[0], x), max(box[2], x), y, box[4] + 1
    for colour in colours:
        box = found[colour]
        print("none" if box is None else " ".join(str(v) for v in box))


def main():
    if sys.argv[1] == "--boxes":
        values = [int(v) for v in sys.argv[3:]]
        boxes(sys.argv[2], [tuple(values[i:i + 3]) for i in range(0, len(values), 3)])
        return
    path, colour = sys.argv[1], tuple(int(v) for v in sys.argv[2:5])
    width, height, bpp, rows = decode(path)
    print(width, height)
    for x in range(width):
        ys = [y for y in range(height) if tuple(rows[y][x * bpp:x * bpp + 3]) == colour]
        if ys:
            print(x, len(ys), min(ys), max(ys))


main()
