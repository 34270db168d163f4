#!/usr/bin/python3
"""Prints a workbook as JSON, read with openpyxl, for the tests to compare.

{"sheets": [{"title", "merges": ["A1:G1", ...], "widths": {"A": 13.71, ...},
  "cells": {"A1": {"value", "type", "font": {...}, "fill": {...},
                   "border": {...}, "alignment": {...}}}}]}
Only cells that hold a value or a style are listed; cells hidden under a
merge are left out (openpyxl reads them as MergedCell).
"""
import json
import sys

import openpyxl
from openpyxl.cell.cell import MergedCell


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
        "cells": cells,
    }


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    json.dump({"sheets": [dump_sheet(ws) for ws in book.worksheets]}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
