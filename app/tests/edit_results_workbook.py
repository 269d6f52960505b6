#!/usr/bin/python3
"""Edits a results workbook as a user or another program would, writing the result to a new file.

    edit_results_workbook.py EDIT SOURCE TARGET

EDIT is one of:
  add-sheet          openpyxl loads the workbook, adds a sheet "My analysis" with a cell, saves it
  resave             openpyxl loads and saves it, nothing changed (its own writer throughout)
  another-info       openpyxl saves it with the first sheet's A1 another program's title
  another-first      openpyxl saves it with the first sheet renamed "Summary"
  cell-in-place      one cell's text changed in the Info sheet's part; every other part, the custom
                     properties with the mark among them, copied byte for byte
  digit-in-place     the first significant digit of a data sheet's first number changed, so every part
                     keeps its size; every other part copied byte for byte
  in-place:PART      the last digit of the part PART (xl/styles.xml, docProps/core.xml, ...) changed,
                     so it keeps its size; every other part copied byte for byte
  part-added         a part added to the package; the others copied byte for byte
  property-added     a custom property added beside the mark; the other parts copied byte for byte
  mark-without-digest  the mark's text as workbooks carried it before it held a digest
  recompressed       every part copied unchanged, deflated anew at another level
"""
import re
import sys
import zipfile

CUSTOM = "docProps/custom.xml"


def with_openpyxl(edit, source, target):
    import openpyxl

    book = openpyxl.load_workbook(source)
    if edit == "add-sheet":
        sheet = book.create_sheet("My analysis")
        sheet["A1"] = "Mean pasture growth"
        sheet["B1"] = 42.5
    elif edit == "another-info":
        book.worksheets[0]["A1"] = "Notes: (mine)"
    elif edit == "another-first":
        book.worksheets[0].title = "Summary"
    book.save(target)


def rewrite(source, target, change=None, extra=None, level=None):
    """Copies the package part by part; change(name, bytes) may give a part's new bytes."""
    with zipfile.ZipFile(source) as zin:
        with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=level) as zout:
            for info in zin.infolist():
                data = zin.read(info.filename)
                if change is not None:
                    data = change(info.filename, data)
                if level is None:
                    # Byte for byte: the same entry, deflated as before.
                    zout.writestr(info, data, compress_type=info.compress_type)
                else:
                    zout.writestr(info.filename, data)
            if extra is not None:
                zout.writestr(extra[0], extra[1])


def main():
    edit, source, target = sys.argv[1:4]
    if edit in ("add-sheet", "resave", "another-info", "another-first"):
        with_openpyxl(edit, source, target)
    elif edit == "cell-in-place":

        def change(name, data):
            if name != "xl/worksheets/sheet1.xml":
                return data
            changed = data.replace(b"Username: ", b"User name: ", 1)
            assert changed != data, "no Username line"
            return changed

        rewrite(source, target, change)
    elif edit == "digit-in-place":
        changed_parts = []

        def change(name, data):
            if changed_parts or not re.fullmatch(r"xl/worksheets/sheet[0-9]+\.xml", name):
                return data
            # The number's first significant digit: a change a user would make, and see.
            number = re.search(rb"<v>-?(?:0\.0*)?([1-9])", data)
            if number is None:
                return data
            at = number.start(1)
            digit = b"2" if data[at:at + 1] == b"1" else b"1"
            changed_parts.append(name)
            return data[:at] + digit + data[at + 1:]

        rewrite(source, target, change)
        assert changed_parts, "no number in a sheet"
    elif edit.startswith("in-place:"):
        part = edit[len("in-place:"):]
        changed_parts = []

        def change(name, data):
            if name != part:
                return data
            digits = list(re.finditer(rb"[0-9]", data))
            assert digits, "no digit in " + part
            at = digits[-1].start()
            digit = b"2" if data[at:at + 1] == b"1" else b"1"
            changed_parts.append(name)
            return data[:at] + digit + data[at + 1:]

        rewrite(source, target, change)
        assert changed_parts, "no part " + part
    elif edit == "part-added":
        rewrite(source, target, extra=("xl/notes.txt", "my notes"))
    elif edit == "property-added":

        def change(name, data):
            if name != CUSTOM:
                return data
            prop = (
                b'<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="99" name="Checked by">'
                b"<vt:lpwstr>me</vt:lpwstr></property></Properties>"
            )
            return data.replace(b"</Properties>", prop)

        rewrite(source, target, change)
    elif edit == "mark-without-digest":

        def change(name, data):
            if name != CUSTOM:
                return data
            changed = re.sub(rb"<vt:lpwstr>results workbook [0-9a-f]+</vt:lpwstr>",
                             b"<vt:lpwstr>results workbook</vt:lpwstr>", data)
            assert changed != data, "no digest in the mark"
            return changed

        rewrite(source, target, change)
    elif edit == "recompressed":
        rewrite(source, target, level=1)
    else:
        sys.exit("unknown edit " + edit)


if __name__ == "__main__":
    main()
