#!/usr/bin/env python3
"""Builds the help document (a PDF) from its plain-text sources.

Usage: make_helpdoc.py [--check] SOURCE... OUTPUT

Each source is one language's guide; they follow each other in the document,
each starting on a new page. A source named *.zh-CN.md is Simplified Chinese,
any other is English. With --check, OUTPUT is not written but compared with
what the sources give; the exit status is 1 when they differ.

The sources are a small Markdown subset in UTF-8: "# " for the title, "## "
for section headings, paragraphs of lines up to a blank line, "- " for list
items, and **bold** and `code` spans inside text.

Latin text uses the standard fonts Helvetica, Helvetica-Bold and Courier,
which every PDF viewer supplies. Every other character (the Chinese guide) is
drawn with WenQuanYi Micro Hei (Debian's fonts-wqy-microhei), embedded as a
subset of just the characters used, so that any viewer shows it; the font's
licence (GPL-3 with its font embedding exception, or Apache-2.0) allows this.
Bold Chinese text is the same face drawn with a thin outline. The subset is
made with fontTools (python3-fonttools).

The output holds no dates or random identifiers: the same sources, font and
fontTools give the same bytes, so the committed PDF can be checked against its
sources.
"""

import hashlib
import re
import sys
import zlib

PAGE_WIDTH, PAGE_HEIGHT = 595, 842  # A4 in points
LEFT, RIGHT, TOP, BOTTOM = 64, 64, 72, 72
TEXT_WIDTH = PAGE_WIDTH - LEFT - RIGHT

CJK_FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
CJK_FONT_NAME = "WenQuanYiMicroHei"

# Advance widths in 1/1000 em of the characters 32 to 126: the Helvetica
# metrics (taken from the metric-compatible Nimbus Sans of fonts-urw-base35).
HELVETICA = [
    278, 278, 355, 556, 556, 889, 667, 222, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
    222, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,
]
HELVETICA_BOLD = [
    278, 333, 474, 556, 556, 889, 722, 278, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    278, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584,
]

# Resource name, base font and width table (None: fixed pitch of 600) of the
# standard fonts.
FONTS = {
    "regular": ("F1", "Helvetica", HELVETICA),
    "bold": ("F2", "Helvetica-Bold", HELVETICA_BOLD),
    "code": ("F3", "Courier", None),
}
CJK_RESOURCE = "F4"
CJK_FONTS = ("cjk", "cjk-bold")
CJK_BOLD_STROKE = 0.035  # outline width of bold Chinese text, in em

BULLET = "\x95"  # the bullet of WinAnsiEncoding
BULLET_WIDTH = 350  # its Helvetica advance

STYLES = {
    # kind: (font size, leading, space before, space after)
    "title": (20, 24, 0, 14),
    "heading": (13, 17, 14, 5),
    "paragraph": (10.5, 14.5, 0, 7),
    "item": (10.5, 14.5, 0, 4),
}
CODE_SCALE = 0.95  # Courier looks larger than Helvetica at the same size
ITEM_INDENT = 16
FOOTER_SIZE = 8.5

# Per language: the page label of the footer and the document's language tag.
LANGUAGES = {
    "en": ("Page {page} of {count}", "en-US"),
    "zh-CN": ("\u7b2c {page} \u9875\uff0c\u5171 {count} \u9875", "zh-CN"),
}

# No line starts with a closing mark and none ends with an opening one.
CLOSING = set("\uff0c\u3002\u3001\uff1b\uff1a\uff01\uff1f\uff09\u300d\u300f\u201d\u2019\u300b")
OPENING = set("\uff08\u300c\u300e\u201c\u2018\u300a")


def is_latin(ch):
    return " " <= ch <= "~" or ch == BULLET


class CjkFont:
    """The embedded font: a subset of the characters the document uses."""

    def __init__(self):
        from fontTools.ttLib import TTFont

        self.source = TTFont(CJK_FONT_FILE, fontNumber=0, recalcTimestamp=False)
        self.cmap = self.source.getBestCmap()
        self.units = self.source["head"].unitsPerEm

    def advance(self, ch):
        glyph = self.cmap.get(ord(ch))
        if glyph is None:
            sys.exit(f"{CJK_FONT_NAME} has no glyph for U+{ord(ch):04X}")
        return self.source["hmtx"][glyph][0] * 1000 / self.units

    def build(self, used):
        """Subsets the font to the used characters; returns the font file, the
        glyph id of each character, the glyphs' widths and the subset font."""
        import io

        from fontTools import subset
        from fontTools.ttLib import TTFont

        options = subset.Options()
        options.hinting = False
        options.layout_features = []
        options.name_IDs = [0, 1, 2, 3, 4, 5, 6]
        options.notdef_outline = True
        options.glyph_names = False
        options.drop_tables += ["GSUB", "GPOS", "GDEF", "DSIG", "gasp", "prep", "fpgm", "cvt ",
                                 "FFTM"]
        font = TTFont(CJK_FONT_FILE, fontNumber=0, recalcTimestamp=False)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=sorted(ord(ch) for ch in used))
        subsetter.subset(font)
        out = io.BytesIO()
        font.save(out)
        cmap = font.getBestCmap()
        gids = {ch: font.getGlyphID(cmap[ord(ch)]) for ch in used}
        widths = {gid: round(font["hmtx"][font.getGlyphName(gid)][0] * 1000 /
                             font["head"].unitsPerEm) for gid in gids.values()}
        return out.getvalue(), gids, widths, font


CJK = None  # the CjkFont, loaded when a source needs it


def cjk_font():
    global CJK
    if CJK is None:
        CJK = CjkFont()
    return CJK


def char_width(font, ch, size):
    if font in CJK_FONTS:
        return cjk_font().advance(ch) * size / 1000
    if ch == BULLET:
        return BULLET_WIDTH * size / 1000
    table = FONTS[font][2]
    if table is None:
        return 600 * size / 1000
    return table[ord(ch) - 32] * size / 1000


def text_width(font, text, size):
    return sum(char_width(font, ch, size) for ch in text)


def font_size(font, size):
    return size * CODE_SCALE if font == "code" else size


def script_runs(text, font):
    """Splits text of one style into Latin and CJK runs."""
    cjk = "cjk-bold" if font == "bold" else "cjk"
    runs = []
    for ch in text:
        chosen = font if is_latin(ch) else cjk
        if runs and runs[-1][1] == chosen:
            runs[-1] = (runs[-1][0] + ch, chosen)
        else:
            runs.append((ch, chosen))
    return runs


def parse_spans(text, base_font):
    """Splits text into (text, font) runs at **bold** and `code` marks."""
    runs = []
    for part in re.split(r"(\*\*[^*]+\*\*|`[^`]+`)", text):
        if not part:
            continue
        if part.startswith("**"):
            runs.extend(script_runs(part[2:-2], "bold"))
        elif part.startswith("`"):
            runs.extend(script_runs(part[1:-1], "code"))
        else:
            runs.extend(script_runs(part, base_font))
    return runs


def words_of(runs):
    """Breakable units as (pieces, space before): Latin words between spaces,
    and single CJK characters with their closing marks after and opening marks
    before them."""
    words = []
    current, space, joinable = [], False, False

    def add(ch, font):
        if current and current[-1][1] == font:
            current[-1] = (current[-1][0] + ch, font)
        else:
            current.append((ch, font))

    def flush():
        nonlocal current, space
        if current:
            words.append((current, space))
            current, space = [], False

    for text, font in runs:
        for ch in text:
            if ch == " ":
                flush()
                space, joinable = True, False
            elif font in CJK_FONTS:
                if ch in CLOSING and current:
                    add(ch, font)
                    joinable = False
                    continue
                if not joinable:
                    flush()
                add(ch, font)
                joinable = ch in OPENING
            else:
                if not joinable:
                    flush()
                add(ch, font)
                joinable = True
    flush()
    return words


def word_width(word, size):
    return sum(text_width(font, text, font_size(font, size)) for text, font in word)


def break_lines(words, size, width):
    """Greedy line breaking; a line is a list of (x, text, font) pieces."""
    space = text_width("regular", " ", size)
    lines, line, x = [], [], 0.0
    for word, space_before in words:
        gap = space if space_before else 0.0
        w = word_width(word, size)
        if line and x + gap + w > width:
            lines.append(line)
            line, x = [], 0.0
            gap = 0.0
        first_text, first_font = word[0]
        if line and line[-1][2] == first_font and first_font != "code" and (
                first_font not in CJK_FONTS or not gap):
            # Same proportional font: one string, a space drawn by the font
            # itself (Helvetica and its bold have the same space width).
            start, previous, _ = line[-1]
            joined = previous + (" " if gap else "") + first_text
            line[-1] = (start, joined, first_font)
            x += gap + text_width(first_font, first_text, size)
            word = word[1:]
        else:
            x += gap if line else 0.0
        for text, font in word:
            line.append((x, text, font))
            x += text_width(font, text, font_size(font, size))
    if line:
        lines.append(line)
    return lines


def join_lines(lines):
    """Source lines of one paragraph: a space between Latin words, none where
    a line ends or starts with a CJK character."""
    text = ""
    for line in lines:
        if text and is_latin(text[-1]) and is_latin(line[0]):
            text += " "
        text += line
    return text


def read_blocks(path):
    """The source as (kind, text) blocks."""
    with open(path, encoding="utf-8") as source:
        lines = source.read().splitlines()
    blocks, paragraph = [], []

    def flush():
        if paragraph:
            blocks.append(("paragraph", join_lines(paragraph)))
            paragraph.clear()

    for line in lines:
        stripped = line.strip()
        if not stripped:
            flush()
        elif stripped.startswith("## "):
            flush()
            blocks.append(("heading", stripped[3:]))
        elif stripped.startswith("# "):
            flush()
            blocks.append(("title", stripped[2:]))
        elif stripped.startswith("- "):
            flush()
            blocks.append(("item", stripped[2:]))
        elif blocks and blocks[-1][0] == "item" and not paragraph and line.startswith("  "):
            blocks[-1] = ("item", join_lines([blocks[-1][1], stripped]))
        else:
            paragraph.append(stripped)
    flush()
    return blocks


def language_of(path):
    return "zh-CN" if path.endswith(".zh-CN.md") else "en"


def layout(parts):
    """Places the blocks of each part (language, blocks) on pages, each part
    from a new page. Returns the pages (language, part title, drawn pieces)
    and the outline entries (level, title, page index, y)."""
    pages, outline = [], []
    y = 0.0

    def new_page(language, title):
        nonlocal y
        pages.append((language, title, []))
        y = PAGE_HEIGHT - TOP

    for language, blocks in parts:
        title = next(text for kind, text in blocks if kind == "title")
        new_page(language, title)
        for index, (kind, text) in enumerate(blocks):
            size, leading, before, after = STYLES[kind]
            base = "bold" if kind in ("title", "heading") else "regular"
            indent = ITEM_INDENT if kind == "item" else 0
            lines = break_lines(words_of(parse_spans(text, base)), size, TEXT_WIDTH - indent)
            if y < PAGE_HEIGHT - TOP:
                y -= before
            # A heading keeps at least two lines of what follows on its page.
            needed = len(lines) * leading
            if kind == "heading" and index + 1 < len(blocks):
                needed += 2 * STYLES["paragraph"][1]
            elif kind != "title":
                needed = min(needed, 2 * leading)
            if y - needed < BOTTOM:
                new_page(language, title)
            if kind in ("title", "heading"):
                outline.append((0 if kind == "title" else 1, text, len(pages) - 1, y))
            for number, line in enumerate(lines):
                if y - leading < BOTTOM:
                    new_page(language, title)
                y -= leading
                baseline = y + (leading - size) / 2 + size * 0.22
                if kind == "item" and number == 0:
                    pages[-1][2].append((LEFT + 4, baseline, BULLET, "regular", size))
                for x, piece, font in line:
                    pages[-1][2].append((LEFT + indent + x, baseline, piece, font,
                                         font_size(font, size)))
            if kind == "title":
                pages[-1][2].append(("rule", y - 6))
                y -= 6
            y -= after
    return pages, outline


def pdf_string(text):
    """A text string for the document's own structures (outline, information):
    PDFDocEncoding when it is Latin, else UTF-16 with its byte order mark."""
    if all(is_latin(ch) for ch in text):
        escaped = text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
        return "(" + escaped.replace(BULLET, "\\225") + ")"
    return "<FEFF" + text.encode("utf-16-be").hex().upper() + ">"


def show_string(text, font, gids):
    """The operand of Tj: WinAnsi bytes for the standard fonts, two-byte glyph
    ids for the embedded one."""
    if font in CJK_FONTS:
        return "<" + "".join(f"{gids[ch]:04X}" for ch in text) + ">"
    escaped = text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    return "(" + escaped.replace(BULLET, "\\225") + ")"


def number(value):
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return text if text != "-0" else "0"


def draw_text(x, y, text, font, size, gids):
    if font in CJK_FONTS:
        command = (f"BT /{CJK_RESOURCE} {number(size)} Tf {number(x)} {number(y)} Td "
                   f"{show_string(text, font, gids)} Tj ET")
        if font == "cjk-bold":
            # Fill and stroke: the outline thickens the strokes.
            return f"2 Tr {number(size * CJK_BOLD_STROKE)} w {command} 0 Tr"
        return command
    return (f"BT /{FONTS[font][0]} {number(size)} Tf {number(x)} {number(y)} Td "
            f"{show_string(text, font, gids)} Tj ET")


def footer_runs(text):
    return script_runs(text, "regular")


def runs_width(runs, size):
    return sum(text_width(font, text, size) for text, font in runs)


def page_label(language, page_number, page_count):
    return LANGUAGES[language][0].format(page=page_number, count=page_count)


def page_content(page, page_number, page_count, gids):
    language, title, pieces = page
    out = []
    for piece in pieces:
        if piece[0] == "rule":
            out.append(f"0.6 G 0.8 w {LEFT} {number(piece[1])} m "
                       f"{PAGE_WIDTH - RIGHT} {number(piece[1])} l S 0 G")
            continue
        x, y, text, font, size = piece
        out.append(draw_text(x, y, text, font, size, gids))
    footer_y = BOTTOM - 30
    out.append("0.4 g")
    for runs, x in ((footer_runs(title), LEFT),
                    (footer_runs(page_label(language, page_number, page_count)), None)):
        if x is None:
            x = PAGE_WIDTH - RIGHT - runs_width(runs, FOOTER_SIZE)
        for text, font in runs:
            out.append(draw_text(x, footer_y, text, font, FOOTER_SIZE, gids))
            x += text_width(font, text, FOOTER_SIZE)
    out.append("0 g")
    return ("\n".join(out) + "\n").encode("latin-1")


def used_cjk_characters(pages, page_count):
    used = set()
    for page_index, (language, title, pieces) in enumerate(pages):
        texts = [piece[2] for piece in pieces if piece[0] != "rule" and piece[3] in CJK_FONTS]
        texts.append(title)
        texts.append(page_label(language, page_index + 1, page_count))
        for text in texts:
            used.update(ch for ch in text if not is_latin(ch))
    return used


def to_unicode_cmap(gids):
    lines = [
        "/CIDInit /ProcSet findresource begin", "12 dict begin", "begincmap",
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def",
        "/CMapName /Adobe-Identity-UCS def", "/CMapType 2 def",
        "1 begincodespacerange", "<0000> <FFFF>", "endcodespacerange",
    ]
    pairs = sorted((gid, ch) for ch, gid in gids.items())
    for start in range(0, len(pairs), 100):
        chunk = pairs[start:start + 100]
        lines.append(f"{len(chunk)} beginbfchar")
        for gid, ch in chunk:
            lines.append(f"<{gid:04X}> <{ch.encode('utf-16-be').hex().upper()}>")
        lines.append("endbfchar")
    lines += ["endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end"]
    return ("\n".join(lines) + "\n").encode("ascii")


def stream(dictionary, data, compress=False):
    if compress:
        data = zlib.compress(data, 9)
        dictionary += " /Filter /FlateDecode"
    return f"<< {dictionary} /Length {len(data)} >>\nstream\n".encode() + data + b"\nendstream"


def cjk_objects(first, used):
    """The objects of the embedded font, numbered from first: Type0 font,
    CID font, descriptor, font file, ToUnicode map. Returns them and the
    glyph id of each character."""
    font_file, gids, widths, font = cjk_font().build(used)
    # The subset tag: six letters from the characters it holds.
    digest = hashlib.sha256("".join(sorted(used)).encode("utf-8")).digest()
    tag = "".join(chr(ord("A") + b % 26) for b in digest[:6])
    name = f"{tag}+{CJK_FONT_NAME}"
    head, hhea, os2 = font["head"], font["hhea"], font["OS/2"]
    scale = 1000 / head.unitsPerEm
    bbox = " ".join(str(round(v * scale)) for v in
                    (head.xMin, head.yMin, head.xMax, head.yMax))
    cap_height = round(getattr(os2, "sCapHeight", 0) * scale) or round(hhea.ascent * scale)
    w = " ".join(f"{gid} [{widths[gid]}]" for gid in sorted(widths))
    objects = {
        first: (f"<< /Type /Font /Subtype /Type0 /BaseFont /{name} /Encoding /Identity-H "
                f"/DescendantFonts [{first + 1} 0 R] /ToUnicode {first + 4} 0 R >>").encode(),
        first + 1: (f"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /{name} "
                    f"/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                    f"/FontDescriptor {first + 2} 0 R /DW 1000 /W [{w}] "
                    f"/CIDToGIDMap /Identity >>").encode(),
        first + 2: (f"<< /Type /FontDescriptor /FontName /{name} /Flags 4 "
                    f"/FontBBox [{bbox}] /ItalicAngle 0 /Ascent {round(hhea.ascent * scale)} "
                    f"/Descent {round(hhea.descent * scale)} /CapHeight {cap_height} "
                    f"/StemV 80 /FontFile2 {first + 3} 0 R >>").encode(),
        first + 3: stream(f"/Length1 {len(font_file)}", font_file, compress=True),
        first + 4: stream("", to_unicode_cmap(gids), compress=True),
    }
    return objects, gids


def outline_objects(first, outline, page_ids):
    """The outline: each part's title, with its section headings below it."""
    ids = [first + i for i in range(len(outline))]
    tops = [i for i, entry in enumerate(outline) if entry[0] == 0]
    children = {top: [] for top in tops}
    for i, entry in enumerate(outline):
        if entry[0] == 1:
            children[max(t for t in tops if t < i)].append(i)
    objects = {}

    def link(group, i, parent):
        position = group.index(i)
        links = f"/Parent {parent} 0 R"
        if position > 0:
            links += f" /Prev {ids[group[position - 1]]} 0 R"
        if position + 1 < len(group):
            links += f" /Next {ids[group[position + 1]]} 0 R"
        return links

    for top in tops:
        _, title, page_index, y = outline[top]
        kids = children[top]
        extra = ""
        if kids:
            extra = f" /First {ids[kids[0]]} 0 R /Last {ids[kids[-1]]} 0 R /Count {len(kids)}"
        objects[ids[top]] = (f"<< /Title {pdf_string(title)} {link(tops, top, 7)}{extra} "
                             f"/Dest [{page_ids[page_index]} 0 R /XYZ 0 {number(y + 4)} null] "
                             f">>").encode()
        for kid in kids:
            _, heading, page_index, y = outline[kid]
            objects[ids[kid]] = (f"<< /Title {pdf_string(heading)} "
                                 f"{link(kids, kid, ids[top])} "
                                 f"/Dest [{page_ids[page_index]} 0 R /XYZ 0 {number(y + 4)} null] "
                                 f">>").encode()
    root = (f"<< /Type /Outlines /First {ids[tops[0]]} 0 R /Last {ids[tops[-1]]} 0 R "
            f"/Count {len(outline)} >>").encode()
    return root, objects


def build_pdf(pages, outline):
    # Object numbers: 1 catalog, 2 page tree, 3 to 5 standard fonts, 6
    # information, 7 outline root, then one per outline entry, then page and
    # content pairs, then the embedded font's objects.
    first_entry = 8
    first_page = first_entry + len(outline)
    page_ids = [first_page + 2 * i for i in range(len(pages))]
    first_cjk = first_page + 2 * len(pages)
    used = used_cjk_characters(pages, len(pages))
    objects, gids = cjk_objects(first_cjk, used) if used else ({}, {})

    language = LANGUAGES[pages[0][0]][1]
    objects[1] = (f"<< /Type /Catalog /Pages 2 0 R /Outlines 7 0 R /PageMode /UseOutlines "
                  f"/Lang ({language}) >>").encode()
    kids = " ".join(f"{pid} 0 R" for pid in page_ids)
    objects[2] = f"<< /Type /Pages /Kids [{kids}] /Count {len(pages)} >>".encode()
    for resource, base, _ in FONTS.values():
        obj = 3 + int(resource[1:]) - 1
        objects[obj] = (f"<< /Type /Font /Subtype /Type1 /BaseFont /{base} "
                        f"/Encoding /WinAnsiEncoding >>").encode()
    titles = []
    for page in pages:
        if page[1] not in titles:
            titles.append(page[1])
    objects[6] = f"<< /Title {pdf_string(' / '.join(titles))} >>".encode()
    objects[7], entries = outline_objects(first_entry, outline, page_ids)
    objects.update(entries)
    fonts = " ".join(f"/{resource} {3 + i} 0 R" for i, (resource, _, _) in
                     enumerate(FONTS.values()))
    if used:
        fonts += f" /{CJK_RESOURCE} {first_cjk} 0 R"
    for i, page in enumerate(pages):
        content = page_content(page, i + 1, len(pages), gids)
        objects[page_ids[i]] = (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {PAGE_WIDTH} "
                                f"{PAGE_HEIGHT}] /Resources << /Font << {fonts} >> >> "
                                f"/Contents {page_ids[i] + 1} 0 R >>").encode()
        objects[page_ids[i] + 1] = stream("", content)

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for obj in sorted(objects):
        offsets[obj] = len(out)
        out += f"{obj} 0 obj\n".encode() + objects[obj] + b"\nendobj\n"
    count = max(objects) + 1
    xref = len(out)
    out += f"xref\n0 {count}\n0000000000 65535 f \n".encode()
    for obj in range(1, count):
        out += f"{offsets[obj]:010d} 00000 n \n".encode()
    out += (f"trailer\n<< /Size {count} /Root 1 0 R /Info 6 0 R >>\nstartxref\n{xref}\n%%EOF\n"
            .encode())
    return bytes(out)


def main():
    args = sys.argv[1:]
    check = bool(args) and args[0] == "--check"
    if check:
        args = args[1:]
    if len(args) < 2:
        sys.exit("usage: make_helpdoc.py [--check] SOURCE... OUTPUT")
    sources, output = args[:-1], args[-1]
    parts = [(language_of(source), read_blocks(source)) for source in sources]
    pdf = build_pdf(*layout(parts))
    if check:
        with open(output, "rb") as committed:
            if committed.read() != pdf:
                sys.exit(f"{output} is not built from {' '.join(sources)}: run "
                         f"make_helpdoc.py {' '.join(sources)} {output}")
        return
    with open(output, "wb") as out:
        out.write(pdf)


if __name__ == "__main__":
    main()
