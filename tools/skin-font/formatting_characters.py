"""The formatting characters in the launcher's fonts: never drawn, always found.

A formatting character (zero-width space, joiners, direction marks,
embeddings and overrides, isolates, the byte order mark) only tells the text
engine how to lay the text out. The labels keep a file path left to right
with isolates around it, so these characters are in every status line.

Qt shapes each run of a line with the first of the label's families that maps
its characters; a character that none of them maps goes to the first family,
the figures. Harfbuzz hides a formatting character behind the space glyph of
the face it is shaped with, and the figures have none: it drops the character
instead, and Qt then draws the line with glyphs missing and others repeated
("mmaps/the world.pak" and a missing-glyph box, for "Downloading maps/the
world.pak"). So the title face, the second family, maps every formatting
character to an empty glyph, and no face draws one.
"""

from fontTools.pens.ttGlyphPen import TTGlyphPen

FORMATTING = (*range(0x200B, 0x2010), *range(0x202A, 0x202F), *range(0x2066, 0x206A), 0xFEFF)
EMPTY_GLYPH = "formatting"
# The tables written per glyph, or with the number of glyphs. The others are
# copied as they are: the new glyph comes last and no glyph index changes.
GLYPH_TABLES = ("maxp", "post", "hhea", "glyf", "hmtx", "cmap")


def blank_formatting(font):
    """Empties the glyphs the font maps formatting characters to, and takes their advance."""
    names = {table.cmap[code] for table in font["cmap"].tables if table.isUnicode()
             for code in FORMATTING if code in table.cmap}
    for name in sorted(names):
        font["glyf"][name] = TTGlyphPen(None).glyph()
        font["hmtx"][name] = (0, 0)


def map_formatting(font):
    """Maps every formatting character the font does not map to one empty glyph."""
    for tag in GLYPH_TABLES:
        font[tag]  # read now, so that it is written again with the glyph added
    font["glyf"][EMPTY_GLYPH] = TTGlyphPen(None).glyph()  # joins the glyph order, last
    font["hmtx"][EMPTY_GLYPH] = (0, 0)
    for table in font["cmap"].tables:
        if table.isUnicode():
            for code in FORMATTING:
                table.cmap.setdefault(code, EMPTY_GLYPH)
    blank_formatting(font)
