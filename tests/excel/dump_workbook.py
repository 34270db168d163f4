#!/usr/bin/python3
"""Prints a workbook as JSON, read with openpyxl, for the tests to compare.

{"sheets": [{"title", "merges": ["A1:G1", ...], "widths": {"A": 13.71, ...},
  "heights": {"1": 21.8, ...} (rows of a height of their own),
  "cells": {"A1": {"value", "type", "font": {...}, "fill": {...},
                   "border": {...}, "alignment": {...}}}}]}
Only cells that hold a value or a style are listed; cells hidden under a
merge are left out (openpyxl reads them as MergedCell).
"""
import json
import re
import sys

import openpyxl
import openpyxl.reader.excel
from openpyxl.cell.cell import MergedCell
from openpyxl.cell.text import Text
from openpyxl.xml.constants import SHEET_MAIN_NS
from openpyxl.xml.functions import iterparse

ESCAPED = re.compile("_x([0-9A-Fa-f]{4})_")


def read_string_table(xml_source):
    """The shared strings as Excel and LibreOffice read them: each _xHHHH_
    stands for the character HHHH (ECMA-376, ST_Xstring). openpyxl 3.0 only
    drops the escape of an underscore, which would hide a text stored
    without its escapes."""
    strings = []
    tag = "{%s}si" % SHEET_MAIN_NS
    for _, node in iterparse(xml_source):
        if node.tag == tag:
            text = Text.from_tree(node).content
            strings.append(ESCAPED.sub(lambda m: chr(int(m.group(1), 16)), text))
            node.clear()
    return strings


openpyxl.reader.excel.read_string_table = read_string_table


def color(c):
    if c is None:
        return None
    if c.type == "rgb":
        return c.rgb
    return c.type


def side(s):
    return {"style": s.style, "color": color(s.color)}


def dump_cell(cell):
    return {
        "value": cell.value,
        "type": cell.data_type,
        "font": {"size": cell.font.sz, "bold": bool(cell.font.b), "color": color(cell.font.color)},
        "fill": {"pattern": cell.fill.patternType, "color": color(cell.fill.fgColor)},
        "border": {name: side(getattr(cell.border, name)) for name in ("left", "right", "top", "bottom")},
        "alignment": {
            "horizontal": cell.alignment.horizontal,
            "vertical": cell.alignment.vertical,
            "wrap": bool(cell.alignment.wrap_text),
        },
    }


def dump_sheet(ws):
    cells = {}
    for row in ws.iter_rows():
        for cell in row:
            if isinstance(cell, MergedCell):
                continue
            if cell.value is not None or cell.has_style:
                cells[cell.coordinate] = dump_cell(cell)
    return {
        "title": ws.title,
        "merges": sorted(str(r) for r in ws.merged_cells.ranges),
        "widths": {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth},
        "heights": {str(k): d.height for k, d in ws.row_dimensions.items() if d.customHeight},
        "cells": cells,
    }


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    json.dump({"sheets": [dump_sheet(ws) for ws in book.worksheets]}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
