#!/usr/bin/python3
"""Compares two workbook read-backs (the first sheet as dump_workbook.py
reads it, saved as JSON) cell for cell: values, types, fonts, fills, borders,
alignments, merges, column widths, row heights and the sheet's title.

usage: compare_workbooks.py first.json second.json

Prints every difference and exits 1 when there is one. After a match both
files are removed, so that a later run never compares what an earlier one
left behind.
"""
import json
import os
import sys


def load(path):
    with open(path, encoding="utf-8") as f:
        sheet = json.load(f)
    if not sheet.get("cells"):
        sys.exit(f"{path}: no cells")
    return sheet


def differences(first, second):
    found = []
    for key in ("title", "merges", "widths", "heights"):
        if first.get(key) != second.get(key):
            found.append(f"{key}: {first.get(key)!r} != {second.get(key)!r}")
    a, b = first["cells"], second["cells"]
    for address in sorted(set(a) | set(b)):
        if address not in a or address not in b:
            found.append(f"{address}: only in the {'first' if address in a else 'second'}")
            continue
        for field in sorted(set(a[address]) | set(b[address])):
            if a[address].get(field) != b[address].get(field):
                found.append(f"{address} {field}: {a[address].get(field)!r} != {b[address].get(field)!r}")
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    first, second = sys.argv[1], sys.argv[2]
    found = differences(load(first), load(second))
    for line in found[:50]:
        print(line)
    if found:
        print(f"{len(found)} difference(s) between {first} and {second}")
        return 1
    print(f"{len(load(first)['cells'])} cells alike")
    os.remove(first)
    os.remove(second)
    return 0


if __name__ == "__main__":
    sys.exit(main())
