#!/usr/bin/python3
# The game's own font for the page and the Windows zip: the glyphs the game can draw, cut
# from Debian's IPAGothic with its hinting whole, so FreeType draws the same pixels, under a
# name of its own (a derived font may neither be nor contain the original's names).
#
#   subset_font.py SOURCE.ttf OUTPUT.ttf CATALOGUE...   makes the font
#   subset_font.py --check FONT.ttf CATALOGUE...        checks a made font
#
# The glyphs: every character of every text in the catalogues (po/*.po, po/tegularis.pot:
# the Japanese keys and each translation), the printable ASCII the formats print, and the
# letters a keyboard layout may print on the Z, X and G keys (Latin-1, Latin Extended-A,
# Greek, Cyrillic, kana) where the source has them. A catalogue character the font lacks
# stops either command with the character and its text named.
import ast
import os
import sys

FAMILY = "Tegularis Gothic"
POSTSCRIPT = "TegularisGothic"
FILE_NAME = "tegularis-gothic.ttf"

# Drawn besides the catalogues' texts, taken where the source font has them.
KEY_LABEL_RANGES = [
    (0x20, 0x7E),      # printable ASCII: the digits and signs of the formats, and key names
    (0xA0, 0xFF),      # Latin-1
    (0x100, 0x17F),    # Latin Extended-A
    (0x370, 0x3FF),    # Greek
    (0x400, 0x4FF),    # Cyrillic
    (0x3041, 0x309F),  # hiragana
    (0x30A0, 0x30FF),  # katakana
    (0xFF61, 0xFF9F),  # half-width katakana
]


def fail(message):
    print(f"subset_font: {message}", file=sys.stderr)
    sys.exit(1)


def catalogue_texts(path):
    """Every msgid and msgstr of a PO file, unescaped, as (text, where) pairs."""
    texts, current, where = [], None, None
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except (OSError, UnicodeDecodeError) as error:
        fail(f"{path}: {error}")

    def close():
        if current is not None and current[1]:
            texts.append(("".join(current[1]), current[0]))

    for number, line in enumerate(lines, 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        keyword, _, rest = line.partition(" ")
        if line.startswith('"'):
            keyword, rest = None, line
        elif keyword.startswith(("msgid", "msgstr", "msgctxt")):
            close()
            current = (f"{path}:{number}", [])
        else:
            fail(f"{path}:{number}: not a catalogue line: {line}")
        if current is None:
            fail(f"{path}:{number}: a string outside an entry")
        try:
            current[1].append(ast.literal_eval(rest))
        except (SyntaxError, ValueError):
            fail(f"{path}:{number}: not a quoted string: {rest}")
    close()
    return texts


def needed_characters(catalogues):
    """The characters the catalogues draw: {character: first (text, where) using it}."""
    needed = {}
    for path in catalogues:
        for text, where in catalogue_texts(path):
            for c in text:
                if ord(c) >= 0x20 and c not in needed:
                    needed[c] = (text, where)
    return needed


def missing(needed, cmap):
    return [f"U+{ord(c):04X} '{c}' of \"{text}\" ({where})"
            for c, (text, where) in sorted(needed.items()) if ord(c) not in cmap]


def check_covers(font_path, needed, cmap):
    lacking = missing(needed, cmap)
    if lacking:
        fail(f"{font_path} has no glyph for " + "; ".join(lacking))


def rename(font, source_version):
    """Names the font as its own, keeping the copyright and licence records whole."""
    version = f"Version {source_version:.2f}; the glyphs TEGULARIS draws"
    names = {1: FAMILY, 2: "Regular", 3: f"{POSTSCRIPT}-{source_version:.2f}", 4: FAMILY,
             5: version, 6: POSTSCRIPT}
    table = font["name"]
    kept = [n for n in table.names if n.nameID in (0, 13, 14)]
    table.names = kept
    for platform, encoding, language in ((1, 0, 0), (3, 1, 0x409)):
        for name_id, value in names.items():
            table.setName(value, name_id, platform, encoding, language)
    description = ("A subset of IPAGothic (IPA Font License v1.0, Article 3.1: "
                   "a derived program under another name), made by tools/font/subset_font.py")
    table.setName(description, 10, 3, 1, 0x409)
    table.setName(description, 10, 1, 0, 0)


def make(source, output, catalogues):
    from fontTools import subset
    from fontTools.ttLib import TTFont

    # The bounding boxes and metrics as the source has them: FreeType reads them.
    font = TTFont(source, recalcBBoxes=False, recalcTimestamp=False)
    cmap = font.getBestCmap()
    needed = needed_characters(catalogues)
    check_covers(source, needed, cmap)
    wanted = set(ord(c) for c in needed)
    for low, high in KEY_LABEL_RANGES:
        wanted.update(u for u in range(low, high + 1) if u in cmap)

    options = subset.Options()
    options.hinting = True                 # fpgm, prep, cvt and every glyph's instructions
    options.hinting_tables = ["*"]
    options.layout_features = ["*"]        # whatever HarfBuzz may apply, as the source
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    options.recalc_bounds = False
    options.recalc_timestamp = False
    options.prune_unicode_ranges = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(wanted))
    subsetter.subset(font)
    rename(font, font["head"].fontRevision)
    check_covers(output, needed, font.getBestCmap())
    # Whole or not at all: the build takes a file that is there as made.
    font.save(output + ".part")
    os.replace(output + ".part", output)


def check(font_path, catalogues):
    from fontTools.ttLib import TTFont

    try:
        font = TTFont(font_path, lazy=True)
        cmap = font.getBestCmap()
        family = font["name"].getDebugName(1)
        names = [n.toUnicode() for n in font["name"].names if n.nameID in (1, 3, 4, 6, 16, 17, 18, 21, 22)]
        hinted = all(tag in font for tag in ("fpgm", "prep", "cvt "))
    except Exception as error:  # a damaged file, in any of the ways fontTools reports it
        fail(f"{font_path}: not a font ({error})")
    if family != FAMILY:
        fail(f"{font_path}: the family is {family!r}, not {FAMILY!r}")
    for name in names:
        if "IPA" in name:
            fail(f"{font_path}: the name {name!r} contains the original font's")
    if not hinted:
        fail(f"{font_path}: the hinting (fpgm, prep, cvt) is gone")
    check_covers(font_path, needed_characters(catalogues), cmap)
    print(f"{font_path}: {len(cmap)} characters, every catalogue's covered")


def main(args):
    if len(args) >= 2 and args[0] == "--check":
        check(args[1], args[2:])
    elif len(args) >= 3 and not args[0].startswith("-"):
        make(args[0], args[1], args[2:])
    else:
        fail("usage: subset_font.py SOURCE.ttf OUTPUT.ttf CATALOGUE... | --check FONT.ttf CATALOGUE...")


if __name__ == "__main__":
    main(sys.argv[1:])
