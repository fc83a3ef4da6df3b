#!/usr/bin/python3
"""Turns a one-frame GIF into a 24-bit BMP, for the Win32 window's picture resources.

The status pictures are kept as GIFs (the form shows them as they are); a Win32 static control
shows bitmaps, so the build converts them. Only what those pictures use is read: the first image,
its colour table, interlaced or not.

    gif_to_bmp.py in.gif out.bmp
"""
import struct
import sys


def lzw_decode(data, min_size, count):
    clear, end = 1 << min_size, (1 << min_size) + 1
    size, table, out = min_size + 1, None, bytearray()
    bits = nbits = 0
    prev = None
    for byte in data:
        bits |= byte << nbits
        nbits += 8
        while nbits >= size:
            code = bits & ((1 << size) - 1)
            bits >>= size
            nbits -= size
            if code == clear:
                table = [bytes([i]) for i in range(clear)] + [b"", b""]
                size, prev = min_size + 1, None
                continue
            if code == end:
                return bytes(out[:count])
            if prev is None:
                entry = table[code]
            elif code < len(table):
                entry = table[code]
                table.append(prev + entry[:1])
            else:
                entry = prev + prev[:1]
                table.append(entry)
            out += entry
            prev = entry
            if len(table) == (1 << size) and size < 12:
                size += 1
    return bytes(out[:count])


def read_gif(path):
    with open(path, "rb") as f:
        gif = f.read()
    if gif[:3] != b"GIF":
        sys.exit("gif_to_bmp: %s is no GIF" % path)
    flags = gif[10]
    pos, palette = 13, []
    if flags & 0x80:
        n = 2 << (flags & 7)
        palette = [gif[pos + 3 * i:pos + 3 * i + 3] for i in range(n)]
        pos += 3 * n
    while True:
        block = gif[pos]
        if block == 0x21:  # an extension: skip its sub-blocks
            pos += 2
            while gif[pos]:
                pos += gif[pos] + 1
            pos += 1
        elif block == 0x2C:
            _, _, w, h, iflags = struct.unpack("<HHHHB", gif[pos + 1:pos + 10])
            pos += 10
            if iflags & 0x80:
                n = 2 << (iflags & 7)
                palette = [gif[pos + 3 * i:pos + 3 * i + 3] for i in range(n)]
                pos += 3 * n
            min_size = gif[pos]
            pos += 1
            data = bytearray()
            while gif[pos]:
                data += gif[pos + 1:pos + 1 + gif[pos]]
                pos += gif[pos] + 1
            pixels = lzw_decode(data, min_size, w * h)
            rows = [pixels[y * w:(y + 1) * w] for y in range(h)]
            if iflags & 0x40:  # interlaced: rows come in four passes
                order = [y for start, step in ((0, 8), (4, 8), (2, 4), (1, 2))
                         for y in range(start, h, step)]
                placed = [None] * h
                for row, y in zip(rows, order):
                    placed[y] = row
                rows = placed
            return w, h, palette, rows
        else:
            sys.exit("gif_to_bmp: no image in %s" % path)


def write_bmp(path, w, h, palette, rows):
    stride = (w * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for index in row:
            r, g, b = palette[index]
            line += bytes((b, g, r))
        body += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 3780, 3780, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


if __name__ == "__main__":
    write_bmp(sys.argv[2], *read_gif(sys.argv[1]))
