#!/usr/bin/env python3
"""Draws the images of the built-in colour schemes into foundation/gui/resources.

For each built-in scheme N: "palette_N.png" (111 slots by ten visual states),
"ribbon_N.png", "form_N.png" and "scroll_N.png"; and "ribbon_common.png".
Every colour is derived from the few base colours of a scheme below, so a
scheme is changed here and the images drawn again:

    tools/colorschemes/draw_schemes.py [output folder]
    tools/colorschemes/draw_schemes.py --check   # the committed images are what it draws

The output is deterministic; read the image diff before committing.
"""
import os
import struct
import sys
import zlib

# Slot names in palette order (the row order of the palette image).
SLOTS = [
    "Document Client Color Top", "Document Client Color Bottom", "Document BtnHotBmp Color1",
    "Document BtnHotBmp Color2", "Scrollbar Border", "Scrollbar", "Form Designer BKGnd Pen Color", "NOT USED",
    "Document BtnBorder Color1", "Document BtnBorder Color2", "Document Tabs Color1", "Document Tabs Color2",
    "Document Client Text", "NOT USED", "Document Tabs Separator Color1", "Document Tabs Separator Color2",
    "Document Tabs Client Color Top", "Document Tabs Client Color Bottom", "Document Tab Text Color",
    "DockSite Tab Color Top", "DockSite Tab Color Bottom", "NOT USED", "NOT USED", "DockSite Tabs Border Color",
    "DockSite Dock Panel Color", "DockSite Bar Separator Color1", "DockSite Bar Separator Color2",
    "DockSite Tabs Text Color", "NOT USED", "ITEMTEXT", "rspRibbonBackground", "rspRibbonBottomEdge",
    "rfspRibbonForm", "rfspRibbonFormBottomActive", "rfspRibbonFormBottomInactive", "rspFormCaptionText",
    "rspDocumentNameText", "rspTabHeaderText", "rspTabGroupText", "rspTabGroupHeaderText", "rspStatusBarText",
    "MENUITEMTEXT", "MENUDETACHCAPTIONAREA", "MENUARROWSEPARATOR", "MENUEDITSEPARATOR", "MENUEXTRAPANE",
    "APPLICATIONMENUCONTENTSIDES", "APPLICATIONMENUCONTENTOUTERBORDER", "APPLICATIONMENUCONTENTINNERBORDER",
    "EDIT_BACKGROUND", "EDIT_BORDER", "EDIT_BUTTON", "EDIT_BUTTON_BORDER", "DATENAVIGATOR_HEADER",
    "SEPARATOR_BACKGROUND", "SCREENTIP_FOOTERLINE", "INRIBBONGALLERY_BACKGROUND", "INRIBBONGALLERY_BORDER",
    "DROPDOWNGALLERY", "GALLERYGROUPHEADERTEXT", "MENUARROWDOWN", "MENUARROWRIGHT", "MENUDETACHCAPTION",
    "MENUGLYPH", "MENUCONTENT", "MENUSEPARATORHORZ", "MENUSEPARATORVERT", "MENUCHECK", "MENUCHECKMARK", "MENUMARK",
    "MENUSCROLLAREA", "DROPDOWNBORDER", "APPLICATIONMENUBORDER", "APPLICATIONMENUCONTENTHEADER",
    "APPLICATIONMENUCONTENTFOOTER", "APPLICATIONMENUBUTTON", "SMALLBUTTON", "SMALLBUTTON_DROPBUTTON",
    "SMALLBUTTON_GLYPH", "LARGEBUTTON", "LARGEBUTTON_DROPBUTTON", "LARGEBUTTON_GLYPH", "BUTTONGROUP",
    "BUTTONGROUPBORDERLEFT", "BUTTONGROUPBORDERMIDDLE", "BUTTONGROUPBORDERRIGHT", "BUTTONGROUPSPLITBUTTONSEPARATOR",
    "LAUNCHBUTTONDEFAULTGLYPH", "LAUNCHBUTTONBACKGROUND", "QUICKACCESSGROUPBUTTON", "PROGRESSSOLIDBAND",
    "PROGRESSDISCRETEBAND", "PROGRESSSUBSTRATE", "SCREENTIP", "INRIBBONGALLERY",
    "INRIBBONGALLERYSCROLLBAR_LINEUPBUTTON", "INRIBBONGALLERYSCROLLBAR_LINEDOWNBUTTON",
    "INRIBBONGALLERYSCROLLBAR_DROPDOWNBUTTON", "DROPDOWNGALLERY_TOPSIZINGBAND", "DROPDOWNGALLERY_BOTTOMSIZINGBAND",
    "DROPDOWNGALLERY_TOPSIZEGRIP", "DROPDOWNGALLERY_BOTTOMSIZEGRIP", "DROPDOWNGALLERY_TOPVERTICALSIZEGRIP",
    "DROPDOWNGALLERY_BOTTOMVERTICALSIZEGRIP", "GALLERYGROUPHEADERBACKGROUND", "ITEMSEPARATOR", "TOOLBAR",
    "MARKARROW", "MARKTRUNCATED", "ARROWDOWN", "SCROLLARROW",
]
assert len(SLOTS) == 111

# Base colours (red, green, blue) of each built-in scheme, in install order:
# document surface top and bottom, text, accent, frame, panel, border, menu.
SCHEMES = {
    "Bravel3": dict(top=0xF7F7F7, bottom=0xD2D6DC, text=0x202020, accent=0x3C78C8, frame=0xE8E8E8,
                    panel=0xF0F0F0, border=0xA0A0A0, menu=0xFAFAFA),
    "Bravel": dict(top=0x4A4F58, bottom=0x2C2F35, text=0xEDEDED, accent=0xE08A2E, frame=0x3A3D44,
                   panel=0x33363C, border=0x5E636C, menu=0x3F434A),
    "Blue": dict(top=0xEAF2FC, bottom=0xC8DAF2, text=0x1B2B45, accent=0x2F6FD0, frame=0xD5E4F7,
                 panel=0xE3EDFA, border=0x8EAAD2, menu=0xF4F8FD),
    "Silver": dict(top=0xEEF0F3, bottom=0xD3D7DD, text=0x252A30, accent=0x6A7C94, frame=0xE1E4E8,
                   panel=0xE9EBEE, border=0x9AA1AB, menu=0xF6F7F8),
    "Chocolate": dict(top=0x5A4536, bottom=0x3A2B21, text=0xF2E6DA, accent=0xD9A05B, frame=0x4A382B,
                      panel=0x43322A, border=0x7A6150, menu=0x4E3B2F),
    "Teal": dict(top=0x2F5E5E, bottom=0x1D3E3F, text=0xE6F4F3, accent=0x4FC1B5, frame=0x274F50,
                 panel=0x234748, border=0x4B7C7C, menu=0x2A5555),
    "Green": dict(top=0x3F5A34, bottom=0x263A20, text=0xECF5E6, accent=0x8CC63F, frame=0x34502B,
                  panel=0x2F4727, border=0x5A7A4E, menu=0x37522D),
    "Azure": dict(top=0x2E4A6B, bottom=0x1B2F47, text=0xE8F1FB, accent=0x4FA3E8, frame=0x264060,
                  panel=0x223A57, border=0x4B6A8F, menu=0x2A4564),
}


def rgb(value):
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def grey(c):
    g = int(round(0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]))
    return (g, g, g)


def role(name):
    upper = name.upper()
    if "TEXT" in upper or upper in ("MENUGLYPH", "MENUCHECKMARK", "MENUMARK", "MARKARROW", "MARKTRUNCATED",
                                    "ARROWDOWN", "SCROLLARROW", "MENUARROWDOWN", "MENUARROWRIGHT",
                                    "SMALLBUTTON_GLYPH", "LARGEBUTTON_GLYPH", "LAUNCHBUTTONDEFAULTGLYPH"):
        return "text"
    if "BORDER" in upper or "SEPARATOR" in upper or "PEN" in upper or "EDGE" in upper or "FOOTERLINE" in upper:
        return "border"
    if upper.endswith("TOP") or "COLOR1" in upper:
        return "top"
    if upper.endswith("BOTTOM") or "COLOR2" in upper:
        return "bottom"
    if "RIBBON" in upper or "FORM" in upper or "TOOLBAR" in upper:
        return "frame"
    if "MENU" in upper or "SCREENTIP" in upper or "GALLERY" in upper:
        return "menu"
    if "PROGRESS" in upper:
        return "accent"
    return "panel"


def state_colours(scheme, name):
    """The ten state colours of a slot."""
    base = {k: rgb(v) for k, v in scheme.items()}
    r = role(name)
    normal = base[r]
    accent = base["accent"]
    if r == "text":
        light_text = sum(normal) > 3 * 128
        dim = mix(normal, base["panel"], 0.55)
        hot = mix(normal, accent, 0.5)
        return [normal, dim, hot, normal, mix(hot, (0, 0, 0) if light_text else (255, 255, 255), 0.2), hot,
                mix(normal, accent, 0.3), mix(normal, accent, 0.65), mix(dim, grey(dim), 0.5), normal]
    return [
        normal,                               # NORMAL
        mix(normal, grey(normal), 0.6),       # DISABLED
        mix(normal, accent, 0.25),            # HOT
        mix(normal, accent, 0.12),            # ACTIVE
        mix(mix(normal, accent, 0.35), (0, 0, 0), 0.15),  # PRESSED
        mix(normal, accent, 0.4),             # FOCUSED/DROPPEDDOWN
        mix(normal, accent, 0.3),             # CHECKED
        mix(normal, accent, 0.5),             # HOTCHECK
        mix(mix(normal, accent, 0.12), grey(normal), 0.6),  # ACTIVEDISABLED
        normal,                               # UNDEFINED
    ]


class Image:
    def __init__(self, width, height, fill=(0, 0, 0)):
        self.width, self.height = width, height
        self.rows = [[fill] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = c

    def fill(self, x0, y0, w, h, c):
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                self.set(x, y, c)

    def png(self):
        raw = b"".join(b"\x00" + bytes(v for c in row for v in c) for row in self.rows)
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + \
            chunk(b"IEND", b"")


def palette_image(scheme):
    image = Image(100, 500, rgb(scheme["panel"]))
    h = 500 // len(SLOTS)
    for k, name in enumerate(SLOTS):
        for s, c in enumerate(state_colours(scheme, name)):
            image.fill(10 * s, h * k, 10, h, c)
    return image


def gradient(image, x0, y0, w, h, top, bottom):
    for y in range(h):
        c = mix(top, bottom, y / max(1, h - 1))
        image.fill(x0, y0 + y, w, 1, c)


def scroll_image(scheme):
    """Scroll-bar cells: parts 0 and 1 the arrow buttons, 2 to 4 the thumb's
    ends and middle, 5 and 6 the track; button states normal, hot, pressed."""
    base = {k: rgb(v) for k, v in scheme.items()}
    image = Image(73, 123, base["panel"])
    X = (1, 18, 35)
    Y = (1, 55, 20, 35, 50, 26, 26)
    D = (17, 17, 3, 12, 3, 6, 6)

    def cell(part, state, length):
        """Pixels of a vertical cell, 16 wide and length high, as [y][x]."""
        face = [base["panel"], mix(base["panel"], base["accent"], 0.3),
                mix(mix(base["panel"], base["accent"], 0.45), (0, 0, 0), 0.15)][state]
        edge = base["border"]
        px = [[face] * 16 for _ in range(length)]
        if part in (5, 6):
            track = mix(base["bottom"], base["panel"], 0.5)
            return [[track] * 16 for _ in range(length)]
        thumb = part in (2, 3, 4)
        if thumb:
            face = mix(face, base["border"], 0.35)
        for y in range(length):
            for x in range(16):
                border = x in (1, 14) or (part in (0, 2) and y == 0) or (part in (1, 4) and y == length - 1)
                inside = 1 <= x <= 14
                px[y][x] = edge if border and inside else (face if inside else mix(face, base["bottom"], 0.5))
        if part in (0, 1):
            # A small arrow pointing away from the track.
            arrow = base["text"] if state else mix(base["text"], face, 0.3)
            for i in range(4):
                yy = (length // 2 - 2 + i) if part == 0 else (length // 2 + 1 - i)
                for x in range(8 - i, 8 + i):
                    if 0 <= yy < length:
                        px[yy][x] = arrow
        if part == 3:
            # Grip lines in the middle of the thumb.
            for yy in (length // 2 - 2, length // 2, length // 2 + 2):
                for x in range(5, 11):
                    px[yy][x] = edge
        return px

    for t in range(3):
        for p in range(7):
            length = D[p] + 1
            px = cell(p, t, length)
            for y in range(length):
                for x in range(16):
                    image.set(X[t] + x, Y[p] + y, px[y][x])            # vertical
                    image.set(Y[p] + y, X[t] + 72 + x, px[y][x])       # horizontal: transposed
    return image


def ribbon_image(scheme):
    base = {k: rgb(v) for k, v in scheme.items()}
    image = Image(64, 64, base["frame"])
    gradient(image, 0, 0, 64, 24, mix(base["frame"], (255, 255, 255), 0.15), base["frame"])
    gradient(image, 0, 24, 64, 40, base["panel"], mix(base["panel"], base["bottom"], 0.4))
    image.fill(0, 63, 64, 1, base["border"])
    image.fill(8, 4, 20, 20, mix(base["frame"], base["accent"], 0.35))
    return image


def form_image(scheme):
    base = {k: rgb(v) for k, v in scheme.items()}
    image = Image(64, 32, base["frame"])
    gradient(image, 0, 0, 64, 30, mix(base["frame"], base["top"], 0.5), base["frame"])
    image.fill(0, 30, 64, 2, base["border"])
    return image


def ribbon_common_image():
    image = Image(32, 32, (0xE6, 0xE6, 0xE6))
    gradient(image, 0, 0, 32, 16, (0xFA, 0xFA, 0xFA), (0xE6, 0xE6, 0xE6))
    gradient(image, 0, 16, 32, 16, (0xDC, 0xDC, 0xDC), (0xF0, 0xF0, 0xF0))
    return image


def drawings():
    files = {"ribbon_common.png": ribbon_common_image()}
    for name, scheme in SCHEMES.items():
        files["palette_%s.png" % name] = palette_image(scheme)
        files["ribbon_%s.png" % name] = ribbon_image(scheme)
        files["form_%s.png" % name] = form_image(scheme)
        files["scroll_%s.png" % name] = scroll_image(scheme)
    return {file: image.png() for file, image in sorted(files.items())}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    committed = os.path.join(here, "..", "..", "foundation", "gui", "resources")
    if sys.argv[1:] == ["--check"]:
        differing = []
        for file, data in drawings().items():
            path = os.path.join(committed, file)
            if not os.path.exists(path) or open(path, "rb").read() != data:
                differing.append(file)
        for file in differing:
            print("differs from its drawing: " + file)
        return 1 if differing else 0
    out = sys.argv[1] if len(sys.argv) > 1 else committed
    os.makedirs(out, exist_ok=True)
    for file, data in drawings().items():
        with open(os.path.join(out, file), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
