#!/usr/bin/env python3
"""Draws the program icon (a sheet-fed document scanner with a page in its
feeder) at every size Windows asks for at the usual display scales (16, 20,
24, 32, 40, 48, 64 and 256 pixels) and writes res/tavrin.ico. Pure Python:
the icon is pixel art, drawn by hand-placed rectangles. The 16-pixel image
has a drawing of its own; the others place the 32-pixel drawing's rectangles
on their own grid, each edge on a whole pixel and no part thinner than one,
so every size stays crisp instead of being scaled by the system."""

import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
PNG_FROM = 256  # images this large are stored as PNG, as Windows expects

BODY = (0x4A, 0x55, 0x68, 255)      # slate body
BODY_HI = (0x6E, 0x7B, 0x92, 255)   # top edge highlight
BODY_LO = (0x30, 0x38, 0x46, 255)   # shadow and outline
PAPER = (0xFF, 0xFF, 0xFF, 255)
PAPER_EDGE = (0x9A, 0xA4, 0xB4, 255)
TEXT = (0x5B, 0x8D, 0xD9, 255)      # lines printed on the page
SLOT = (0x1C, 0x21, 0x2A, 255)
LCD = (0x9F, 0xD8, 0x8B, 255)       # the panel
LED = (0x3D, 0xD6, 0x5A, 255)
CLEAR = (0, 0, 0, 0)


def canvas(size):
    return [[CLEAR] * size for _ in range(size)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = colour


def draw32(size=32):
    img = canvas(size)
    scale = size / 32

    def place(x0, y0, x1, y1, colour):
        # The 32-pixel rectangle's edges on this grid, at least a pixel wide.
        left, top = round(x0 * scale), round(y0 * scale)
        right = max(left, round((x1 + 1) * scale) - 1)
        bottom = max(top, round((y1 + 1) * scale) - 1)
        rect(img, left, top, right, bottom, colour)

    # The page standing in the feeder.
    place(8, 1, 23, 16, PAPER_EDGE)
    place(9, 2, 22, 16, PAPER)
    for y in (4, 7, 10, 13):
        place(11, y, 20 if y != 13 else 16, y, TEXT)
    # The body.
    place(2, 15, 29, 28, BODY_LO)
    place(3, 16, 28, 27, BODY)
    place(3, 16, 28, 17, BODY_HI)
    place(6, 15, 25, 16, SLOT)       # feeder slot the page goes into
    place(6, 20, 17, 24, BODY_LO)    # LCD bezel
    place(7, 21, 16, 23, LCD)
    place(22, 21, 25, 24, BODY_LO)   # scan button
    place(23, 22, 24, 23, LED)
    place(4, 29, 27, 29, BODY_LO)    # foot shadow
    return img


def draw16():
    img = canvas(16)
    rect(img, 4, 0, 11, 8, PAPER_EDGE)
    rect(img, 5, 1, 10, 8, PAPER)
    rect(img, 6, 3, 9, 3, TEXT)
    rect(img, 6, 5, 9, 5, TEXT)
    rect(img, 1, 8, 14, 14, BODY_LO)
    rect(img, 2, 9, 13, 13, BODY)
    rect(img, 3, 8, 12, 8, SLOT)
    rect(img, 3, 10, 8, 12, LCD)
    rect(img, 11, 11, 12, 12, LED)
    return img


def bitmap_entry(img):
    size = len(img)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes((b, g, r, a)) for row in reversed(img) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(img):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def png_entry(img):
    size = len(img)
    raw = b''.join(b'\x00' + b''.join(bytes(pixel) for pixel in row) for row in img)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main(path):
    images = [draw16() if size == 16 else draw32(size) for size in SIZES]
    blobs = [png_entry(img) if len(img) >= PNG_FROM else bitmap_entry(img) for img in images]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for img, blob in zip(images, blobs):
        size = len(img)
        # The directory writes 256 as 0.
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    out += b''.join(blobs)
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'res/tavrin.ico')
