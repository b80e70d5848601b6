"""Makes the page's raster font: code page 437's 256 glyphs, 8 x 16 pixels each, from GNU
Unifont's unifont.hex, each character's glyph found through the console host's own table of
code page 437 (console_host/renderer/cp437.cpp), so that the page and the terminals show one mapping.

Usage: cp437_font.py UNIFONT_HEX CP437_CPP FONT HEX

FONT, the page loads it: 256 glyphs of 16 bytes, a byte a row from the top, its high bit the
leftmost pixel; then the 256 characters' code points, two bytes each, low byte first.
HEX: the 256 lines of unifont.hex the glyphs come from, in their order: the glyphs' source,
shipped beside the font with its licence."""
import re
import sys


def cp437_code_points(cpp_source):
    """The 256 code points of the host's table `glyphs`, in the order of the characters."""
    table = re.search(r"(?:const|constexpr) uint16_t glyphs\[256\] = \{(.*?)\};", cpp_source, re.S)
    if not table:
        sys.exit("cp437_font: no table `glyphs[256]` in the code page 437 source")
    points = [int(p, 16) for p in re.findall(r"0x([0-9A-Fa-f]{4})", table.group(1))]
    if len(points) != 256:
        sys.exit(f"cp437_font: the code page 437 table has {len(points)} entries, not 256")
    return points


def unifont_glyphs(hex_lines, wanted):
    """The unifont.hex line of each wanted code point, as code point -> (line, 16 row bytes)."""
    found = {}
    for line in hex_lines:
        point, _, bits = line.strip().partition(":")
        if not point or int(point, 16) not in wanted:
            continue
        if len(bits) != 32:
            sys.exit(f"cp437_font: U+{point} is not 8 pixels wide in unifont.hex")
        found[int(point, 16)] = (line.strip(), bytes.fromhex(bits))
    missing = sorted(wanted - found.keys())
    if missing:
        sys.exit("cp437_font: unifont.hex has no glyph for " +
                 ", ".join(f"U+{p:04X}" for p in missing))
    return found


def main():
    unifont_hex, cp437_cpp, font_path, hex_path = sys.argv[1:5]
    with open(cp437_cpp, encoding="utf-8") as f:
        points = cp437_code_points(f.read())
    with open(unifont_hex, encoding="ascii") as f:
        glyphs = unifont_glyphs(f, set(points))
    font = b"".join(glyphs[p][1] for p in points)
    font += b"".join(p.to_bytes(2, "little") for p in points)
    with open(font_path, "wb") as f:
        f.write(font)
    with open(hex_path, "w", encoding="ascii") as f:
        f.write("".join(glyphs[p][0] + "\n" for p in points))


if __name__ == "__main__":
    main()
