#!/usr/bin/env python3
"""Writes the four format databases of resources/formats/ from the label-sheet list.

    python3 scripts/make-formats-data.py [--tsv scripts/data/label-sheets.tsv] [--out resources/formats]

Outputs (committed; the build does not run this script):
  Vosk_PaperFormats.xml  one paper per sheet of the list and per equivalent part number, plus the
                         direct-to-disc and drive media the program names
  Vosk_PageSizes.xml     the page sizes papers name their sheets by
  DesignElements.xml     the shape of every predefined kind of design element
  SizePresets.xml        published media sizes, each with its source in "Comment"

Every length is written in millimetres as a bare number. Python 3 standard library only; the
output depends on nothing but the list, so running the script again gives the same bytes.
"""

import argparse
import csv
import os
import re
import sys
from collections import OrderedDict
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# ---------------------------------------------------------------------------------------------
# Kinds of design element (documentType) and their identifier strings.

KIND_IDS = {
    0: "Label", 3: "CDDisc", 4: "CDCover", 5: "CDTrayInsert", 6: "CDBooklet",
    7: "CDSlimCaseInsert", 8: "CDSpine", 9: "CDCore", 10: "DVDCover", 11: "DVDBooklet",
    12: "DVDInsert", 13: "DVDSlimCover", 14: "Blu-RayCover", 15: "Blu-RayBooklet",
    16: "Blu-RayInsert", 17: "CDMini", 18: "CDBusinessCard", 19: "SuperJewelBoxCDBooklet",
    20: "SuperJewelBoxCDTrayInsertInside", 21: "SuperJewelBoxCDTrayInsertOutside",
    22: "SuperJewelBoxDVDBooklet", 23: "SuperJewelBoxDVDTrayInsertInside",
    24: "SuperJewelBoxDVDTrayInsertOutside", 25: "LightScribeFull", 26: "LightScribeContent",
    27: "LightScribeTitle", 28: "LabelFlashFull", 29: "DiscT@2", 30: "VHSWrap", 31: "VHSFace",
    32: "VHSSpine", 33: "VizavVinylCD", 34: "VizavSuperCD", 35: "VizavPartialShort",
    36: "VizavPartialMedium", 37: "VizavPartialLong", 38: "VizavFullShort", 39: "VizavFullLong",
    40: "CDDVDEnvelope", 41: "CDMultipageBooklet", 42: "DVDMultipageBooklet",
    43: "BluRayMultipageBooklet",
}

# Kinds whose labels are discs: the list gives one diameter for them.
CIRCULAR_KINDS = {3, 9, 17, 25, 26, 27, 28, 29}

# The list's label kinds and the design element each becomes.
LABEL_KINDS = {
    "disc_12cm": 3,
    "printable_disc_tray": 3,
    "mini_disc_8cm": 17,
    "spine_strip": 8,
    "jewel_front_insert": 4,
    "jewel_booklet_with_fold": 6,
    "jewel_tray_inlay_with_spines": 5,
    "jewel_tray_inlay": 5,
    "slimline_case_insert": 7,
    "dvd_case_wrap_insert": 10,
    "disc_business_card": 18,
    # A business-card CD label cut as a rounded rectangle: its centre mark becomes the hole, so
    # that the design keeps clear of the disc's hub (outline: rounded rectangle with a hole).
    "business_card_cd_rect": 18,
    "hub_ring": 9,
    "case_label": 0,
    "companion_rect_on_disc_sheet": 0,
    "insert_strip": 0,
    "minidisc_label": 0,
}

# Page sizes the list's sheets are given in.
PAPER_NAMES = {"A4": "A4", "US-Letter": "Letter"}

# Sheets whose vendor makes them for disc trays: their papers print straight on the disc.
TRAY_KINDS = {"printable_disc_tray"}

# Rows of the list that no outline of ours fits stay out of the paper database; they must be the
# rows listed under "## Rows left out" in this file (the tests skip the same rows).
NOTES = os.path.join(ROOT, "docs", "formats-data.md")

# ---------------------------------------------------------------------------------------------
# Numbers and XML


def mm(value):
    """A length in millimetres as the databases write it: at most 3 decimals, no trailing zeros."""
    text = "%.3f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def el(name, value):
    return "<%s>%s</%s>" % (name, escape(str(value)), name)


class Writer:
    def __init__(self):
        self.lines = ['<?xml version="1.0" encoding="UTF-8"?>']

    def line(self, depth, text):
        self.lines.append("  " * depth + text)

    def text(self):
        return "\n".join(self.lines) + "\n"


def fold_lines_xml(w, depth, folds):
    if not folds:
        return
    w.line(depth, "<FoldLines>")
    for x1, y1, x2, y2 in folds:
        w.line(depth + 1, "<FoldLine>%s%s%s%s</FoldLine>" % (
            el("X1", mm(x1)), el("Y1", mm(y1)), el("X2", mm(x2)), el("Y2", mm(y2))))
    w.line(depth, "</FoldLines>")


# ---------------------------------------------------------------------------------------------
# Design elements: the shape of each predefined kind, in millimetres.
#
# Fields: width, height, corner radius, outer diameter, small and large hole diameters, the
# indents li, lhi, ri, rhi, the skews sh (height) and sl (length), the ellipse flag and the fold
# lines (x1, y1, x2, y2) in the element's own frame.
#
# Outlines that need more than a rectangle:
#   7   slim-case insert, two fold lines: front panel ri wide; a spine band rhi high between the
#       fold lines (sl long); a tapered flap from the first fold to the left edge, sh high there.
#   20  super-jewel-box inserts with a left tab (li, lhi present): the main panel li wide, a tab
#   23  lhi high at its left, a tab sh high beyond the second fold at its right, notched between
#       the folds at y = fold 2 and fold 3.
#   21  the same with a right tab (ri, rhi present): the main panel ri wide from sl, a tab rhi
#   24  high at its right, a stepped flap at its left (sh high beyond the first fold).
#   40  envelope: a centre column ri wide from sl whose top and bottom flaps narrow by li, a
#       back panel rhi high at its right and a side flap sl long that narrows by lhi.
# Their four fold lines are the tab folds (x of lines 0 and 1) and the notch or flap edges
# (y of lines 2 and 3), as the outline rules read them.


def DE(kind, description, width, height, corner=0.0, outer=0.0, small=0.0, large=0.0,
       li=0.0, lhi=0.0, ri=0.0, rhi=0.0, sh=0.0, sl=0.0, ellipse=False, folds=(), source=""):
    return dict(kind=kind, description=description, width=width, height=height, corner=corner,
                outer=outer, small=small, large=large, li=li, lhi=lhi, ri=ri, rhi=rhi, sh=sh,
                sl=sl, ellipse=ellipse, folds=list(folds), source=source)


def vfold(x, y1, y2):
    return (x, y1, x, y2)


def hfold(y, x1, x2):
    return (x1, y, x2, y)


def disc(kind, description, diameter, small, large, source):
    return DE(kind, description, diameter, diameter, outer=diameter, small=small, large=large,
              source=source)


DESIGN_ELEMENTS = [
    DE(0, "Rectangular label with rounded corners", 100, 50, corner=3,
       source="nominal business-label size"),
    disc(3, "CD or DVD label, 41 mm centre hole", 120, 15, 41,
         "ECMA-130 disc of 120 mm with a 15 mm centre hole; 41 mm is the hole most label sheets cut"),
    DE(4, "Jewel-case front cover", 120, 120,
       source="front inserts of 119.5 to 120 mm in the label-sheet list"),
    DE(5, "Jewel-case tray insert with two spines", 151, 117.5,
       folds=[vfold(6.5, 0, 117.5), vfold(144.5, 0, 117.5)],
       source="tray inlay Hama 50432-2 of the label-sheet list"),
    DE(6, "Folding booklet, two 120 mm pages", 240, 120, folds=[vfold(120, 0, 120)],
       source="two jewel-case front panels side by side"),
    DE(7, "Slim-case insert with spine band and tapered flap", 139, 121,
       ri=120, rhi=110, sh=90, sl=9, folds=[vfold(10, 0, 121), vfold(19, 0, 121)],
       source="slim-case insert Neato Slimline CD Case of the label-sheet list (139.2 x 120.8 mm)"),
    DE(8, "Jewel-case spine strip", 118, 6.5,
       source="spine width of the tray inlays in the label-sheet list"),
    disc(9, "Hub ring around the centre hole", 40, 15, 15,
         "hub-ring labels Online Labels OL9990 of the label-sheet list"),
    DE(10, "DVD case wrap-around cover", 273, 183,
       folds=[vfold(129.5, 0, 183), vfold(143.5, 0, 183)],
       source="wrap-around insert Hama 50435 of the label-sheet list (folds 130.5 and 144.5 mm)"),
    DE(11, "DVD folding booklet", 260, 180, folds=[vfold(130, 0, 180)],
       source="two DVD insert pages side by side"),
    DE(12, "DVD insert page", 130, 180, source="a page of the DVD folding booklet"),
    DE(13, "Slim DVD case wrap-around cover", 266, 183,
       folds=[vfold(129.5, 0, 183), vfold(136.5, 0, 183)],
       source="DVD cover panels with a 7 mm spine"),
    DE(14, "Blu-ray case wrap-around cover", 273, 148,
       folds=[vfold(130.5, 0, 148), vfold(142.5, 0, 148)],
       source="nominal Blu-ray case insert with a 12 mm spine"),
    DE(15, "Blu-ray folding booklet", 256, 144, folds=[vfold(128, 0, 144)],
       source="two Blu-ray insert pages side by side"),
    DE(16, "Blu-ray insert page", 128, 144, source="a page of the Blu-ray folding booklet"),
    disc(17, "Mini CD label, 8 cm disc", 80, 15, 22,
         "ECMA-130 disc of 80 mm with a 15 mm centre hole"),
    DE(18, "Business-card CD, cut flat top and bottom", 78, 60, outer=78, small=15, large=22,
       source="business-card disc labels Online Labels OL5575 of the label-sheet list"),
    DE(19, "Super jewel box CD booklet", 242, 121, folds=[vfold(121, 0, 121)],
       source="nominal super jewel box booklet, two 121 mm pages"),
    DE(20, "Super jewel box CD insert, front side", 150, 118,
       li=130, lhi=100, sh=60, sl=8,
       folds=[vfold(12, 9, 109), vfold(136, 29, 89), hfold(20, 136, 142), hfold(98, 136, 142)],
       source="nominal super jewel box tray insert"),
    DE(21, "Super jewel box CD insert, rear side", 150, 118,
       ri=128, rhi=100, sh=70, sl=14,
       folds=[vfold(7, 24, 94), vfold(142, 9, 109), hfold(14, 7, 14), hfold(104, 7, 14)],
       source="nominal super jewel box tray insert"),
    DE(22, "Super jewel box DVD booklet", 260, 184, folds=[vfold(130, 0, 184)],
       source="nominal super jewel box DVD booklet, two 130 mm pages"),
    DE(23, "Super jewel box DVD insert, front side", 135, 190,
       li=115, lhi=170, sh=120, sl=8,
       folds=[vfold(12, 10, 180), vfold(121, 35, 155), hfold(20, 121, 127), hfold(170, 121, 127)],
       source="nominal super jewel box DVD tray insert"),
    DE(24, "Super jewel box DVD insert, rear side", 135, 190,
       ri=113, rhi=170, sh=120, sl=14,
       folds=[vfold(7, 35, 155), vfold(127, 10, 180), hfold(20, 7, 14), hfold(170, 7, 14)],
       source="nominal super jewel box DVD tray insert"),
    disc(25, "LightScribe disc, full label", 120, 15, 47.6,
         "LightScribe printable ring from 47.6 mm"),
    disc(26, "LightScribe disc, content label", 120, 15, 50.1,
         "LightScribe content ring from 50.1 to 73 mm"),
    disc(27, "LightScribe disc, title label", 120, 15, 62.8,
         "LightScribe title ring from 62.8 to 73 mm"),
    disc(28, "Labelflash disc, full label", 120, 15, 44, "nominal Labelflash label face"),
    disc(29, "DiscT@2 label on the data side", 120, 15, 80,
         "nominal DiscT@2 band; the document sets its own inner diameter"),
    DE(30, "VHS case wrap", 289, 205, folds=[vfold(132, 0, 205), vfold(157, 0, 205)],
       source="nominal VHS library case wrap with a 25 mm spine"),
    DE(31, "VHS cassette face label", 78, 46, corner=2, source="nominal VHS face label"),
    DE(32, "VHS cassette spine label", 147, 19, source="nominal VHS spine label"),
    disc(33, "Vizav vinyl-look CD", 120, 15, 22, "ECMA-130 disc of 120 mm"),
    disc(34, "Vizav super coverage CD", 120, 15, 15,
         "ECMA-130 disc of 120 mm printed to its 15 mm hole"),
    DE(35, "Vizav partial label, short", 60, 118, source="nominal"),
    DE(36, "Vizav partial label, medium", 90, 118, folds=[vfold(60, 0, 118)], source="nominal"),
    DE(37, "Vizav partial label, long", 120, 118, folds=[vfold(60, 0, 118)], source="nominal"),
    DE(38, "Vizav full label, short", 120, 118, source="nominal"),
    DE(39, "Vizav full label, long", 240, 118, folds=[vfold(120, 0, 118)], source="nominal"),
    DE(40, "CD/DVD envelope", 280, 200, li=10, lhi=10, ri=125, rhi=125, sl=30,
       folds=[vfold(30, 37.5, 162.5), vfold(155, 37.5, 162.5),
              hfold(37.5, 30, 155), hfold(162.5, 30, 155)],
       source="nominal envelope for a 120 mm disc, pocket 125 x 125 mm"),
    DE(41, "CD multipage booklet spread", 240, 120, folds=[vfold(120, 0, 120)],
       source="two jewel-case booklet pages"),
    DE(42, "DVD multipage booklet spread", 260, 180, folds=[vfold(130, 0, 180)],
       source="two DVD booklet pages"),
    DE(43, "Blu-ray multipage booklet spread", 256, 144, folds=[vfold(128, 0, 144)],
       source="two Blu-ray booklet pages"),
]


def write_design_elements():
    w = Writer()
    w.line(0, "<DesignElements>")
    for d in DESIGN_ELEMENTS:
        w.line(1, "<DesignElement>")
        w.line(2, el("ID", KIND_IDS[d["kind"]]))
        w.line(2, el("Description", d["description"]))
        w.line(2, el("Width", mm(d["width"])))
        w.line(2, el("Height", mm(d["height"])))
        for name, key in (("CornerRadius", "corner"), ("OuterDiameter", "outer"),
                          ("InnerDiameterSmall", "small"), ("InnerDiameterLarge", "large"),
                          ("LeftIndent", "li"), ("LeftHeightIndent", "lhi"),
                          ("RightIndent", "ri"), ("RightHeightIndent", "rhi"),
                          ("SkewHeight", "sh"), ("SkewLength", "sl")):
            if d[key]:
                w.line(2, el(name, mm(d[key])))
        w.line(2, el("IsHorizontal", 1 if d["width"] >= d["height"] else 0))
        if d["ellipse"]:
            w.line(2, el("IsEllipse", 1))
        if d["source"]:
            w.line(2, el("Comment", d["source"]))
        fold_lines_xml(w, 2, d["folds"])
        w.line(1, "</DesignElement>")
    w.line(0, "</DesignElements>")
    return w.text()


# ---------------------------------------------------------------------------------------------
# Page sizes, in the order of the page-size menu. "Other" is not a page size: the menus add it.

PAGE_SIZES = [
    ("A4", 210, 297, "ISO 216"),
    ("A4-Long", 210, 330, "A4 width, folio (F4) length"),
    ("A5", 148, 210, "ISO 216"),
    ("A3", 297, 420, "ISO 216"),
    ("Letter", 215.9, 279.4, "ANSI letter, 8.5 x 11 in"),
    ("Tabloid", 279.4, 431.8, "ANSI tabloid, 11 x 17 in"),
    ("Canon CD Tray", 135, 295, "tray outline of Canon Type J Tray in the label-sheet list"),
    ("HP CD Tray", 120, 120, "nominal: the disc's own square"),
    ("Microboards CD Tray", 120, 120, "nominal: the disc's own square"),
    ("Primera CD Tray", 120, 120, "nominal: the disc's own square"),
    ("DYMO DiscPainter CD Tray", 120, 120, "nominal: the disc's own square"),
    ("CD/DVD Tattoo", 120, 120, "nominal: the disc's own square"),
]
PAGE_SIZE_MM = {name: (w, h) for name, w, h, _ in PAGE_SIZES}


def write_page_sizes():
    w = Writer()
    w.line(0, "<PageSizes>")
    for name, width, height, source in PAGE_SIZES:
        w.line(1, "<PageSize>%s%s%s%s</PageSize>" % (
            el("ID", name), el("Width", mm(width)), el("Height", mm(height)), el("Comment", source)))
    w.line(0, "</PageSizes>")
    return w.text()


# ---------------------------------------------------------------------------------------------
# The label-sheet list


def read_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    for r in rows:
        for key, value in list(r.items()):
            if key.endswith("_mm") and value and key not in ("label_origins_mm", "label_centres_mm"):
                r[key] = float(value)
        for key in ("nx", "ny", "layout_index", "labels_in_layout"):
            r[key] = int(r[key])
        r["origins"] = [tuple(float(v) for v in p.split(",")) for p in r["label_origins_mm"].split(";")]
    return rows


def fold_lines_from_notes(row):
    """Fold lines the list's notes give ("fold line x=32mm", "fold lines y=130.5mm,144.5mm")."""
    m = re.search(r"fold lines? ([xy])=((?:[0-9.]+(?:mm|in),?)+)", row.get("notes", ""))
    if not m:
        return []
    w, h = row["label_width_mm"], row["label_height_mm"]
    folds = []
    for value, unit in re.findall(r"([0-9.]+)(mm|in)", m.group(2)):
        p = float(value) * (25.4 if unit == "in" else 1.0)
        folds.append(vfold(p, 0, h) if m.group(1) == "x" else hfold(p, 0, w))
    return folds


def grid_reproduces(row):
    """True when columns x rows at the list's pitch give exactly the list's origins."""
    nx, ny = row["nx"], row["ny"]
    x0, y0, dx, dy = row["x0_mm"], row["y0_mm"], row["dx_mm"], row["dy_mm"]
    grid = [(x0 + c * dx, y0 + r * dy) for r in range(ny) for c in range(nx)]
    return len(grid) == len(row["origins"]) and all(
        abs(a - c) < 0.005 and abs(b - d) < 0.005 for (a, b), (c, d) in zip(grid, row["origins"]))


def labels_of_row(row):
    """The label records of one row: one record with a grid, or one per origin."""
    kind = LABEL_KINDS[row["label_kind"]]
    w, h = row["label_width_mm"], row["label_height_mm"]
    base = dict(kind=kind, width=w, height=h, description=row["description"],
                hole=row.get("hole_diameter_mm") or 0.0,
                corner=row.get("corner_radius_mm") or 0.0, folds=fold_lines_from_notes(row))
    if row["label_kind"] == "business_card_cd_rect":
        m = re.search(r"radius ([0-9.]+)mm \(hole\)", row.get("notes", ""))
        base["hole"] = 2 * float(m.group(1)) if m else 0.0
    if kind in CIRCULAR_KINDS and abs(w - h) > 0.0005:
        raise SystemExit("%s %s: a disc label that is not round" % (row["vendor"], row["part_number"]))
    nx, ny = row["nx"], row["ny"]
    if (nx > 1 or ny > 1) and grid_reproduces(row):
        return [dict(base, x=row["x0_mm"], y=row["y0_mm"], columns=nx, rows=ny,
                     hspace=row["dx_mm"] - w if nx > 1 else 0.0,
                     vspace=row["dy_mm"] - h if ny > 1 else 0.0)]
    return [dict(base, x=x, y=y, columns=0, rows=0, hspace=0.0, vspace=0.0)
            for x, y in row["origins"]]


def equivalent_parts(sheet_rows, group):
    """Equivalent part numbers of a whole sheet, in the list's order.

    A row named after its sheet with a suffix ("5931-Disc" on sheet 5931) lists its equivalents
    with the same suffix ("5691-Disc"): the sheet's equivalent is then the part before it.
    """
    parts = []
    for r in sheet_rows:
        own = r["part_number"]
        suffix = own[len(group):] if own.startswith(group) else ""
        for eq in filter(None, (p.strip() for p in r["equivalent_parts_same_vendor"].split(";"))):
            if suffix and eq.endswith(suffix):
                eq = eq[: -len(suffix)]
            if eq != group and eq not in parts:
                parts.append(eq)
    return parts


def outline_problem(row):
    """Why no outline fits the row's labels, or None when one does.

    Follows the order in which an outline is chosen for a label on a sheet: rounded rectangle
    when the label has a corner radius; disc when it has a hole; otherwise the rectangle, flap,
    tab or envelope of its kind, read from the kind's design element and the fold lines.
    """
    kind = LABEL_KINDS[row["label_kind"]]
    w, h = row["label_width_mm"], row["label_height_mm"]
    if row.get("corner_radius_mm"):
        return None
    if row.get("hole_diameter_mm") or row["label_kind"] == "business_card_cd_rect":
        if kind not in CIRCULAR_KINDS and kind != 18:
            return "a rectangle with a hole would be drawn as a disc"
        if kind in CIRCULAR_KINDS and abs(w - h) > 0.0005:
            return "a disc label that is not round"
        return None
    if kind in CIRCULAR_KINDS or kind == 18:
        return "a disc without a hole would be drawn as a rectangle"
    de = next(d for d in DESIGN_ELEMENTS if d["kind"] == kind)
    folds = fold_lines_from_notes(row) or de["folds"]
    four = kind in (20, 21, 23, 24, 40) and len(folds) == 4
    q2 = folds[2][1] if four else 0.0
    if q2 < 0.001:
        if kind == 7 and len(folds) == 2 and (de["sh"] or de["sl"]) and folds[0][0] + de["sl"] > max(w, h) - de["ri"] + 0.5:
            return "the slim-case flap does not fit in the label's width"
        return None
    if de["li"] and de["lhi"] and kind != 40:
        return None
    if de["ri"] and de["rhi"]:
        return None
    return "no outline rule applies to its kind"


def listed_left_out():
    """The rows the notes list as left out: (vendor, part number, layout index)."""
    rows, section = set(), False
    with open(NOTES, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("## "):
                section = line == "## Rows left out"
            cells = [c.strip() for c in line.strip("|").split("|")] if line.startswith("|") else []
            if section and len(cells) >= 3 and cells[0] != "vendor" and "---" not in cells[0]:
                rows.add((cells[0], cells[1], int(cells[2])))
    return rows


def left_out_rows(rows):
    left = OrderedDict()
    for r in rows:
        problem = outline_problem(r)
        if problem:
            left[(r["vendor"], r["part_number"], r["layout_index"])] = problem
    return left


def sheets_of(rows, left_out):
    sheets = OrderedDict()
    for r in rows:
        key = (r["vendor"], r["product_group"])
        if (r["vendor"], r["part_number"], r["layout_index"]) in left_out:
            continue
        sheets.setdefault(key, []).append(r)
    return sheets


# ---------------------------------------------------------------------------------------------
# Papers


def paper_record(manufacturer, ident, page_size, page_mm, labels, *, direct=False,
                 ignore_page_size=False, models=(), comment=""):
    return dict(manufacturer=manufacturer, id=ident, page_size=page_size, page_mm=page_mm,
                labels=labels, direct=direct, ignore_page_size=ignore_page_size,
                models=list(models), comment=comment)


def centred(label):
    """A label placed by its centre, as direct-to-disc papers place their discs."""
    return dict(label, x=label["x"] + label["width"] / 2, y=label["y"] + label["height"] / 2)


def sheet_papers(sheets):
    papers = []
    for (vendor, group), sheet_rows in sheets.items():
        first = sheet_rows[0]
        if any((r["paper_width_mm"], r["paper_height_mm"]) != (first["paper_width_mm"], first["paper_height_mm"])
               for r in sheet_rows):
            raise SystemExit("%s %s: rows of one sheet give different sheet sizes" % (vendor, group))
        labels = [label for r in sheet_rows for label in labels_of_row(r)]
        direct = first["label_kind"] in TRAY_KINDS
        manufacturer = vendor + " (CD Tray)" if direct else vendor
        models = []
        if direct:
            labels = [centred(label) for label in labels]
            page_size = next(name for name, w, h, _ in PAGE_SIZES
                             if name.startswith(vendor) and (w, h) == (first["paper_width_mm"], first["paper_height_mm"]))
            models = [vendor + " " + p.replace(" CD Tray", "") for p in equivalent_parts(sheet_rows, group)]
        else:
            page_size = PAPER_NAMES[first["paper_name"]]
        page_mm = (first["paper_width_mm"], first["paper_height_mm"])
        own = "%s %s" % (vendor, group)
        papers.append(paper_record(manufacturer, own, page_size, page_mm, labels, direct=direct,
                                   models=models))
        for eq in equivalent_parts(sheet_rows, group):
            papers.append(paper_record(manufacturer, "%s %s" % (vendor, eq), page_size, page_mm,
                                       labels, direct=direct, models=models,
                                       comment="Same sheet as " + own))
    return papers


def disc_label(kind, diameter, hole, description, x=0.0, y=0.0):
    return dict(kind=kind, width=diameter, height=diameter, hole=hole, corner=0.0,
                description=description, folds=[], x=x, y=y, columns=0, rows=0,
                hspace=0.0, vspace=0.0)


def drive_and_tray_papers():
    """Media the program names: LightScribe and Labelflash discs, and the disc trays it offers.

    LightScribe and Labelflash discs are burnt in the drive, not printed on a sheet: their one
    label lies at the corner of a disc-sized page. Tray papers are direct-to-disc and place their
    disc by its centre.
    """
    disc_page = ("Other", (120.0, 120.0))
    papers = []
    for kind, name, hole in ((25, "LightScribe Full Label", 47.6),
                             (26, "LightScribe Content Label", 50.1),
                             (27, "LightScribe Title Label", 62.8)):
        papers.append(paper_record("LightScribe", name, disc_page[0], disc_page[1],
                                   [disc_label(kind, 120, hole, name)], ignore_page_size=True))
    for kind, name, hole in ((28, "Labelflash\u2122 Full Label", 44.0),
                             (29, "DiscT@2\u2122 Label", 80.0)):
        papers.append(paper_record("Labelflash", name, disc_page[0], disc_page[1],
                                   [disc_label(kind, 120, hole, name)], ignore_page_size=True))
    papers.append(paper_record(
        "Primera (CD Tray)", "Primera CD/DVD (CD Tray)", "Primera CD Tray",
        PAGE_SIZE_MM["Primera CD Tray"],
        [disc_label(3, 118, 22, "Printable CD or DVD in a Primera disc publisher", 60, 60)],
        direct=True, comment="Nominal printable disc of 118 mm with a 22 mm hub, centred on the page"))
    papers.append(paper_record(
        "Epson (CD Tray)", "Epson Tray Type 1 (CD Tray)", "Other", (120.0, 120.0),
        [disc_label(3, 118, 22, "Printable CD or DVD in an Epson disc tray", 60, 60)],
        direct=True, comment="Nominal printable disc of 118 mm with a 22 mm hub; the printer's "
                             "tray paper comes from its driver"))
    return papers


def write_papers(papers):
    seen = set()
    for p in papers:
        if p["id"] in seen:
            raise SystemExit("paper identifier used twice: " + p["id"])
        seen.add(p["id"])
    w = Writer()
    w.line(0, "<PaperFormats>")
    for p in papers:
        w.line(1, "<PaperFormat>")
        w.line(2, el("Manufacturer", p["manufacturer"]))
        w.line(2, el("ID", p["id"]))
        if p["direct"]:
            w.line(2, el("DirectToDisc", 1))
        if p["ignore_page_size"]:
            w.line(2, el("IgnorePageSize", 1))
        w.line(2, el("PageSize", p["page_size"]))
        w.line(2, el("PageWidth", mm(p["page_mm"][0])))
        w.line(2, el("PageHeight", mm(p["page_mm"][1])))
        if p["comment"]:
            w.line(2, el("Comment", p["comment"]))
        if p["models"]:
            w.line(2, "<Models>")
            for m in p["models"]:
                w.line(3, "<Model>%s</Model>" % el("Description", m))
            w.line(2, "</Models>")
        w.line(2, "<Labels>")
        for label in p["labels"]:
            w.line(3, "<Label>")
            w.line(4, el("LabelType", KIND_IDS[label["kind"]]))
            w.line(4, el("LabelDescription", label["description"]))
            w.line(4, el("LeftMargin", mm(label["x"])))
            w.line(4, el("TopMargin", mm(label["y"])))
            if label["kind"] in CIRCULAR_KINDS:
                w.line(4, el("Diameter", mm(label["width"])))
            else:
                w.line(4, el("Width", mm(label["width"])))
                w.line(4, el("Height", mm(label["height"])))
            if label["hole"]:
                w.line(4, el("HoleDiameter", mm(label["hole"])))
            if label["corner"] and label["kind"] not in CIRCULAR_KINDS:
                w.line(4, el("CornerRadius", mm(label["corner"])))
            if label["columns"] and label["rows"]:
                w.line(4, el("Columns", label["columns"]))
                w.line(4, el("Rows", label["rows"]))
                w.line(4, el("HSpace", mm(label["hspace"])))
                w.line(4, el("VSpace", mm(label["vspace"])))
            fold_lines_xml(w, 4, label["folds"])
            w.line(3, "</Label>")
        w.line(2, "</Labels>")
        w.line(1, "</PaperFormat>")
    w.line(0, "</PaperFormats>")
    return w.text()


# ---------------------------------------------------------------------------------------------
# Size presets: published media sizes. Each names its source; sizes taken from the label-sheet
# list name the sheet they come from.


def preset(kind, name, width, height, source, corner=0.0, inner=0.0, outer=0.0, folds=()):
    return dict(kind=kind, name=name, width=width, height=height, corner=corner, inner=inner,
                outer=outer, folds=list(folds), source=source)


def row_of(rows, vendor, part):
    for r in rows:
        if r["vendor"] == vendor and r["part_number"] == part:
            return r
    raise SystemExit("size preset source not in the list: %s %s" % (vendor, part))


def preset_from_row(rows, vendor, part, name, landscape=False):
    r = row_of(rows, vendor, part)
    kind = LABEL_KINDS[r["label_kind"]]
    w, h = r["label_width_mm"], r["label_height_mm"]
    folds = fold_lines_from_notes(r)
    if landscape and h > w:
        w, h = h, w
        folds = [(y1, x1, y2, x2) for x1, y1, x2, y2 in folds]
    outer = r.get("outer_diameter_mm") or 0.0
    return preset(kind, name, w, h, "label-sheet list: %s %s" % (vendor, part),
                  corner=r.get("corner_radius_mm") or 0.0, inner=r.get("hole_diameter_mm") or 0.0,
                  outer=outer, folds=folds)


def size_presets(rows):
    return [
        preset(3, "CD 120 mm, 15 mm hole", 120, 120, "ECMA-130 (compact disc): 120 mm disc, 15 mm centre hole",
               inner=15, outer=120),
        preset(3, "DVD 120 mm, 15 mm hole", 120, 120, "ECMA-267 (DVD): 120 mm disc, 15 mm centre hole",
               inner=15, outer=120),
        preset_from_row(rows, "Avery", "5931-Disc", "Label 117.5 mm, 41.3 mm hole"),
        preset_from_row(rows, "Avery", "L7676", "Label 117 mm, 17.6 mm hole"),
        preset_from_row(rows, "Herma", "4093", "Label 116 mm, 41 mm hole"),
        preset(17, "Mini CD 80 mm, 15 mm hole", 80, 80, "ECMA-130 (compact disc): 80 mm disc, 15 mm centre hole",
               inner=15, outer=80),
        preset_from_row(rows, "Rayfilm", "SCD1", "Mini label 78 mm, 18 mm hole"),
        preset_from_row(rows, "Online Labels", "OL5600", "Mini label 76.2 mm, 17 mm hole"),
        preset_from_row(rows, "PEARL", "VM-5513-1", "Front cover 120 x 120 mm"),
        preset_from_row(rows, "Hama", "50430", "Front cover 119.5 x 119.5 mm"),
        preset_from_row(rows, "Hama", "50432-2", "Tray inlay 151 x 117.5 mm"),
        preset_from_row(rows, "Avery", "8435B", "Tray inlay 155 x 122 mm"),
        preset_from_row(rows, "PEARL", "VM-5513-2", "Tray inlay 150 x 117.5 mm"),
        preset_from_row(rows, "Hama", "50432-1", "Booklet 151 x 121 mm"),
        preset_from_row(rows, "Avery", "8435A", "Booklet 155 x 125 mm"),
        preset_from_row(rows, "Neato", "69143", "Booklet 241.3 x 120.65 mm", landscape=True),
        preset_from_row(rows, "Neato", "Slimline CD Case", "Slim case 139.2 x 120.8 mm"),
        preset_from_row(rows, "Avery", "5931-Spine", "Spine 5.6 x 119.1 mm"),
        preset_from_row(rows, "Herma", "5078", "Spine 114.3 x 5.5 mm"),
        preset_from_row(rows, "Online Labels", "OL9990", "Hub ring 39.9 mm, 15 mm hole"),
        preset_from_row(rows, "Hama", "50435", "DVD wrap 184 x 275 mm"),
        preset_from_row(rows, "PEARL", "VM-6630", "DVD wrap 182 x 276 mm"),
        preset_from_row(rows, "Geha", "Z24", "DVD wrap 183 x 270 mm"),
        preset_from_row(rows, "Neato", "HandiCD-R", "Business card 76.2 x 60.3 mm", landscape=True),
        preset_from_row(rows, "Online Labels", "OL5575", "Business card 77.8 x 59 mm", landscape=True),
    ]


def write_size_presets(presets):
    names = set()
    for p in presets:
        group = "disc" if p["kind"] in (3, 17, 33, 34) else p["kind"]
        if (group, p["name"]) in names or p["name"] == "Standard":
            raise SystemExit("size preset name used twice in its group: " + p["name"])
        names.add((group, p["name"]))
    w = Writer()
    w.line(0, "<SizePresets>")
    for p in presets:
        w.line(1, "<SizePreset>")
        w.line(2, el("ID", KIND_IDS[p["kind"]]))
        w.line(2, el("Name", p["name"]))
        w.line(2, el("Width", mm(p["width"])))
        w.line(2, el("Height", mm(p["height"])))
        for name, key in (("CornerRadius", "corner"), ("InnerDiameter", "inner"),
                          ("OuterDiameter", "outer")):
            if p[key]:
                w.line(2, el(name, mm(p[key])))
        w.line(2, el("IsHorizontal", 1 if p["width"] >= p["height"] else 0))
        w.line(2, el("Comment", p["source"]))
        fold_lines_xml(w, 2, p["folds"])
        w.line(1, "</SizePreset>")
    w.line(0, "</SizePresets>")
    return w.text()


# ---------------------------------------------------------------------------------------------


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tsv", default=os.path.join(HERE, "data", "label-sheets.tsv"))
    parser.add_argument("--out", default=os.path.join(ROOT, "resources", "formats"))
    args = parser.parse_args(argv)

    rows = read_rows(args.tsv)
    unknown = sorted({r["label_kind"] for r in rows} - set(LABEL_KINDS))
    if unknown:
        raise SystemExit("label kinds without a design element: " + ", ".join(unknown))

    left_out = left_out_rows(rows)
    if set(left_out) != listed_left_out():
        for key, reason in left_out.items():
            print("| %s | %s | %d | %s |" % (key + (reason,)), file=sys.stderr)
        raise SystemExit("the rows left out differ from those listed in docs/formats-data.md "
                         "under \"## Rows left out\"; the rows no outline fits are above")
    sheets = sheets_of(rows, left_out)
    papers = sheet_papers(sheets) + drive_and_tray_papers()
    outputs = {
        "Vosk_PaperFormats.xml": write_papers(papers),
        "Vosk_PageSizes.xml": write_page_sizes(),
        "DesignElements.xml": write_design_elements(),
        "SizePresets.xml": write_size_presets(size_presets(rows)),
    }
    os.makedirs(args.out, exist_ok=True)
    for name, text in outputs.items():
        with open(os.path.join(args.out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    print("%d rows, %d sheets, %d papers (%d from sheets), %d rows left out"
          % (len(rows), len(sheets), len(papers), len(papers) - len(drive_and_tray_papers()),
             len(left_out)))


if __name__ == "__main__":
    main(sys.argv[1:])
