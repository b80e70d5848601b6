"""Makes the page's icons from its own font: the game's player (character 1) in the console's
light grey beside its gold (=, bright yellow) on black, as the game draws them, two cells of
8 x 16 font pixels scaled to a square PNG of each size asked for. The same bytes on every run.

Usage: icon_png.py FONT SIZE:OUT..."""
import struct
import sys
import zlib

GLYPH_BYTES = 16
CELLS = [(1, (0xC0, 0xC0, 0xC0)), (ord("="), (0xFF, 0xFF, 0x00))]
BLACK = (0, 0, 0)


def font_pixels(font):
    """The two cells as rows of 16 colours."""
    rows = []
    for y in range(GLYPH_BYTES):
        row = []
        for character, colour in CELLS:
            bits = font[character * GLYPH_BYTES + y]
            row += [colour if bits & (0x80 >> x) else BLACK for x in range(8)]
        rows.append(row)
    return rows


def png(rows, scale):
    """The picture, each font pixel a square of scale pixels, as a PNG of 8-bit RGB."""
    lines = b""
    for row in rows:
        line = b"\0" + b"".join(bytes(colour) * scale for colour in row)
        lines += line * scale
    size = len(rows) * scale

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(lines, 9)) + chunk(b"IEND", b""))


def main():
    with open(sys.argv[1], "rb") as f:
        font = f.read()
    if len(font) != 256 * GLYPH_BYTES + 256 * 2:
        sys.exit("icon_png: " + sys.argv[1] + " is not the page's font")
    rows = font_pixels(font)
    for wanted in sys.argv[2:]:
        size, _, out = wanted.partition(":")
        if int(size) % len(rows):
            sys.exit(f"icon_png: {size} is no whole multiple of the icon's {len(rows)} font pixels")
        with open(out, "wb") as f:
            f.write(png(rows, int(size) // len(rows)))


if __name__ == "__main__":
    main()
