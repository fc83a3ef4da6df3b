#!/usr/bin/env python3
"""Draws the launcher's pictures and icons into resources/.

The three status banners are 121 x 29 GIFs (one frame, no transparency); the window icon is a
blue X in five images (32 x 32 in 16 colours, 256 colours and 32-bit colour, 16 x 16 in 16 and
256 colours); the program icon is a 32 x 32, 256-colour character portrait. PNG copies of the
icons serve the Linux desktop entry, at 16, 32, 48, 64, 128 and 256 pixels. Needs Pillow and the DejaVu fonts; the outputs are committed,
so building the launcher needs neither.

    python3 scripts/draw_resources.py
"""
import os
import struct

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources")
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def banner(path, top, bottom, edge, word, small=None):
    """A glossy banner: a vertical gradient, a light gloss over the upper half, a rim."""
    w, h = 121, 29
    img = Image.new("RGB", (w, h), (212, 208, 200))  # the button face around the rounded ends
    body = Image.new("RGB", (w, h))
    for y in range(h):
        body.paste(lerp(top, bottom, y / (h - 1)), (0, y, w, y + 1))
    gloss = Image.new("RGB", (w, h), (255, 255, 255))
    gloss_mask = Image.new("L", (w, h), 0)
    gd = ImageDraw.Draw(gloss_mask)
    for y in range(h // 2):
        gd.line([(3, y + 1), (w - 4, y + 1)], fill=int(150 * (1 - y / (h / 2))))
    body = Image.composite(gloss, body, gloss_mask)
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, w - 1, h - 1], radius=8, fill=255)
    img.paste(body, (0, 0), mask)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=8, outline=edge)

    big = ImageFont.truetype(FONT_BOLD, 15)
    x = 8
    if small:
        tiny = ImageFont.truetype(FONT, 8)
        for i, line in enumerate(small.split()):
            d.text((7, 6 + i * 8), line, font=tiny, fill=(255, 255, 255))
        x = 36
    tw = d.textlength(word, font=big)
    x = x + ((w - x - 6) - tw) / 2
    d.text((x + 1, 7), word, font=big, fill=lerp(bottom, (0, 0, 0), 0.5))
    d.text((x, 6), word, font=big, fill=(255, 255, 255))
    img.convert("P", palette=Image.ADAPTIVE, colors=255).save(path, "GIF")


def blue_x(size):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    m = size // 8
    width = max(3, size // 5)
    for a, b in (((m, m), (size - 1 - m, size - 1 - m)), ((m, size - 1 - m), (size - 1 - m, m))):
        d.line([a, b], fill=(0, 32, 120, 255), width=width + 2)
    for a, b in (((m, m), (size - 1 - m, size - 1 - m)), ((m, size - 1 - m), (size - 1 - m, m))):
        d.line([a, b], fill=(30, 110, 230, 255), width=width)
    hl = max(1, width // 3)
    d.line([(m + 1, m), (size - 2 - m, size - 3 - m)], fill=(150, 200, 255, 255), width=hl)
    return img


def portrait(size=32):
    """The character portrait, drawn on a 32-pixel grid scaled to `size`."""
    k = size / 32

    def box(x0, y0, x1, y1):  # an inclusive box of the 32-pixel grid
        return [round(x0 * k), round(y0 * k), round((x1 + 1) * k) - 1, round((y1 + 1) * k) - 1]

    def at(x, y):
        return (round(x * k), round(y * k))

    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle(box(0, 0, 31, 31), radius=round(4 * k), fill=(46, 58, 92, 255))
    d.pieslice(box(3, 20, 28, 44), 180, 360, fill=(120, 30, 30, 255))  # shoulders, a red tunic
    d.polygon([at(13, 21), at(18, 21), at(16, 26)], fill=(200, 170, 60, 255))  # a gold clasp
    d.ellipse(box(9, 6, 22, 21), fill=(236, 192, 150, 255))  # face
    d.chord(box(8, 3, 23, 16), 180, 360, fill=(70, 40, 20, 255))  # hair
    d.rectangle(box(8, 9, 10, 16), fill=(70, 40, 20, 255))
    d.rectangle(box(21, 9, 23, 16), fill=(70, 40, 20, 255))
    for x in (13, 18):  # eyes
        d.rectangle(box(x, 13, x, 13), fill=(20, 20, 60, 255))
    d.rectangle(box(14, 17, 17, 17), fill=(170, 80, 70, 255))  # mouth
    return img


VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
         (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def dib(rgba, bits):
    """One icon image as a BMP: header, palette, bottom-up pixels, AND mask."""
    w, h = rgba.size
    alpha = rgba.getchannel("A")
    palette = []
    if bits == 4:
        pal = Image.new("P", (1, 1))
        pal.putpalette([c for rgb in VGA16 for c in rgb] + [0] * (256 - 16) * 3)
        indexed = rgba.convert("RGB").quantize(palette=pal, dither=Image.Dither.NONE)
        palette = VGA16
    elif bits == 8:
        indexed = rgba.convert("RGB").quantize(colors=256, dither=Image.Dither.NONE)
        flat = indexed.getpalette()[: 256 * 3]
        flat += [0] * (256 * 3 - len(flat))
        palette = [tuple(flat[i:i + 3]) for i in range(0, 256 * 3, 3)]
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, bits, 0, 0, 0, 0,
                         len(palette) if bits <= 8 else 0, 0)
    pal_bytes = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    rows = []
    for y in reversed(range(h)):
        if bits == 32:
            row = b"".join(struct.pack("BBBB", *(lambda p: (p[2], p[1], p[0], p[3]))(
                rgba.getpixel((x, y)))) for x in range(w))
        elif bits == 8:
            row = bytes(indexed.getpixel((x, y)) for x in range(w))
        else:
            px = [indexed.getpixel((x, y)) for x in range(w)]
            row = bytes((px[i] << 4) | px[i + 1] for i in range(0, w, 2))
        rows.append(row + b"\0" * ((4 - len(row) % 4) % 4))
    mask_rows = []
    for y in reversed(range(h)):
        bits_row = 0
        out = bytearray()
        for x in range(w):
            bits_row = (bits_row << 1) | (1 if alpha.getpixel((x, y)) < 128 else 0)
            if x % 8 == 7:
                out.append(bits_row)
                bits_row = 0
        out += b"\0" * ((4 - len(out) % 4) % 4)
        mask_rows.append(bytes(out))
    return header + pal_bytes + b"".join(rows) + b"".join(mask_rows)


def write_ico(path, images):
    """images: a list of (RGBA image, bits per pixel)."""
    blobs = [dib(img, bits) for img, bits in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (img, bits), blob in zip(images, blobs):
        w, h = img.size
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 16 if bits == 4 else 0, 0, 1, bits,
                           len(blob), offset)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(out + b"".join(blobs))


def main():
    banner(os.path.join(OUT, "prompt.gif"), (90, 150, 235), (10, 50, 150), (0, 30, 100),
           "STATUS", small="click here")
    banner(os.path.join(OUT, "offline.gif"), (190, 190, 190), (95, 95, 95), (60, 60, 60),
           "OFFLINE")
    banner(os.path.join(OUT, "online.gif"), (110, 220, 110), (10, 120, 20), (0, 80, 0), "ONLINE")

    x32, x16 = blue_x(32), blue_x(16)
    write_ico(os.path.join(OUT, "window.ico"),
              [(x32, 4), (x32, 8), (x32, 32), (x16, 4), (x16, 8)])
    face = portrait()
    write_ico(os.path.join(OUT, "program.ico"), [(face, 8)])
    face.save(os.path.join(OUT, "kestrin-launcher-32.png"))
    face.resize((16, 16), Image.LANCZOS).save(os.path.join(OUT, "kestrin-launcher-16.png"))
    # The menus' and docks' sizes: drawn large, then scaled down, so that edges stay smooth.
    large = portrait(256)
    for size in (48, 64, 128, 256):
        scaled = large if size == 256 else large.resize((size, size), Image.LANCZOS)
        scaled.save(os.path.join(OUT, "kestrin-launcher-%d.png" % size), optimize=True)


if __name__ == "__main__":
    main()
