"""Reads pixels out of an X window dump (the xwd tool's file), without our code.

usage: xwd_pixels.py FILE X,Y [X,Y ...]
Prints the picture's width and height on the first line, then "R G B" for
each point. Only the ZPixmap TrueColor form that Xvfb's 24-bit screens give
is read (8, 16, 24 or 32 bits a pixel, either byte order).
"""
import struct
import sys


def read(path):
    data = open(path, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    (header_size, _version, pixmap_format, _depth, width, height, _xoffset, byte_order, _unit, _bit_order, _pad,
     bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask, blue_mask, _bits_rgb, _entries, ncolors,
     *_rest) = fields
    if pixmap_format != 2:
        raise SystemExit('not a ZPixmap dump')
    start = header_size + ncolors * 12
    step = bits_per_pixel // 8

    def channel(pixel, mask):
        shift = (mask & -mask).bit_length() - 1
        return ((pixel & mask) >> shift) * 255 // (mask >> shift)

    def pixel(x, y):
        offset = start + y * bytes_per_line + x * step
        raw = data[offset:offset + step]
        value = int.from_bytes(raw, 'big' if byte_order else 'little')
        return channel(value, red_mask), channel(value, green_mask), channel(value, blue_mask)

    return width, height, pixel


def main():
    width, height, pixel = read(sys.argv[1])
    print(width, height)
    for point in sys.argv[2:]:
        x, y = (int(v) for v in point.split(','))
        print(*pixel(x, y))


if __name__ == '__main__':
    main()
