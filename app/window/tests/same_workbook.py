#!/usr/bin/python3
"""Whether two results workbooks hold the same sheets and cells (read with openpyxl, an outside
reader). The time of the export, the one text a workbook holds that is not a result of its run, is
left out. Prints the first differences and exits 1 when they differ."""
import sys

import openpyxl


def cells(path):
    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    sheets = {}
    for ws in book.worksheets:
        rows = []
        for row in ws.iter_rows(values_only=True):
            rows.append(tuple(None if isinstance(v, str) and v.startswith("Simulation export: ") else v
                              for v in row))
        while rows and all(v is None for v in rows[-1]):
            rows.pop()
        sheets[ws.title] = rows
    return [ws.title for ws in book.worksheets], sheets


def main():
    names_a, a = cells(sys.argv[1])
    names_b, b = cells(sys.argv[2])
    if names_a != names_b:
        print(f"sheets differ: {names_a} against {names_b}")
        return 1
    differences = 0
    for name in names_a:
        rows_a, rows_b = a[name], b[name]
        for r in range(max(len(rows_a), len(rows_b))):
            row_a = rows_a[r] if r < len(rows_a) else ()
            row_b = rows_b[r] if r < len(rows_b) else ()
            for c in range(max(len(row_a), len(row_b))):
                x = row_a[c] if c < len(row_a) else None
                y = row_b[c] if c < len(row_b) else None
                if x != y:
                    differences += 1
                    if differences <= 6:
                        print(f"'{name}'!R{r + 1}C{c + 1}: {x!r} against {y!r}")
    if differences:
        print(f"{differences} cells differ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
