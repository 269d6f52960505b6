"""Writes the starting corpus of the workbook, climate and settings fuzz targets into
fuzz/corpus/<target>/. Workbooks are packages with stored (uncompressed) entries, small enough
for the fuzzer to mutate quickly. The SILO files are cut from a SILO climate file given as the
first argument.

    python3 fuzz/make_corpus.py <a SILO climate file>
"""
import datetime
import os
import struct
import sys
import zipfile

here = os.path.dirname(os.path.abspath(__file__))


def folder(target):
    path = os.path.join(here, "corpus", target)
    os.makedirs(path, exist_ok=True)
    return path


CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
</Types>"""
ROOT_RELS = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
STYLES = """<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="2"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/><numFmt numFmtId="165" formatCode="&quot;d&quot;0.0"/></numFmts>
<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs>
</styleSheet>"""


def workbook(path, sheets, shared=None, date1904=False):
    """sheets: [(name, sheet XML body)]"""
    book = ['<?xml version="1.0" encoding="UTF-8"?>\n<workbook xmlns="http://schemas.openxmlformats.org/'
            'spreadsheetml/2006/main" xmlns:r="%s">' % R]
    if date1904:
        book.append('<workbookPr date1904="1"/>')
    book.append("<sheets>")
    rels = ['<?xml version="1.0" encoding="UTF-8"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/'
            'package/2006/relationships">']
    for i, (name, _) in enumerate(sheets, 1):
        book.append('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (name, i, i))
        rels.append('<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>' % (i, R, i))
    book.append("</sheets></workbook>")
    n = len(sheets)
    rels.append('<Relationship Id="rId%d" Type="%s/styles" Target="styles.xml"/>' % (n + 1, R))
    if shared is not None:
        rels.append('<Relationship Id="rId%d" Type="%s/sharedStrings" Target="sharedStrings.xml"/>' % (n + 2, R))
    rels.append("</Relationships>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", "".join(book))
        z.writestr("xl/_rels/workbook.xml.rels", "".join(rels))
        z.writestr("xl/styles.xml", STYLES)
        if shared is not None:
            z.writestr("xl/sharedStrings.xml",
                       '<?xml version="1.0" encoding="UTF-8"?>\n<sst xmlns="http://schemas.openxmlformats.org/'
                       'spreadsheetml/2006/main">' + "".join(shared) + "</sst>")
        for i, (_, body) in enumerate(sheets, 1):
            z.writestr("xl/worksheets/sheet%d.xml" % i,
                       '<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="http://schemas.openxmlformats.org/'
                       'spreadsheetml/2006/main"><sheetData>' + body + "</sheetData></worksheet>")


def cells_workbooks(out):
    shared = ["<si><t>plain</t></si>", '<si><r><t>rich</t></r><r><t xml:space="preserve"> text</t></r>'
              "<rPh><t>x</t></rPh></si>"]
    every = ('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c></row>'
             '<row><c t="inlineStr"><is><t>inline</t></is></c><c><v>42</v></c><c s="1"><v>43101</v></c>'
             '<c s="2"><v>43102.5</v></c><c s="3"><v>7.5</v></c></row>'
             '<row r="5"><c r="B5" t="b"><v>1</v></c><c r="C5" t="e"><v>#N/A</v></c>'
             '<c r="D5" t="str"><f>A1&amp;"x"</f><v>plainx</v></c><c r="E5"><v>-2.5E-3</v></c>'
             '<c r="F5" t="d"><v>2018-01-04T12:00:00</v></c></row>')
    workbook(os.path.join(out, "every-cell-form.xlsx"), [("Data", every), ("Other", '<row r="2"><c r="B2"><v>1</v></c></row>')],
             shared)
    workbook(os.path.join(out, "date1904.xlsx"), [("S", '<row r="1"><c r="A1" s="1"><v>41639</v></c></row>')], None, True)
    workbook(os.path.join(out, "far-cell.xlsx"), [("S", '<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>')])


def grid_workbooks(out):
    """The grid's workbook import: cells far apart (a range the grid cannot hold, a column of a
    million rows) and a realistic sheet of a few thousand cells."""
    workbook(os.path.join(out, "corner-to-corner.xlsx"),
             [("S", '<row r="1"><c r="A1"><v>1</v></c></row><row r="1048576"><c r="XFD1048576"><v>2</v></c></row>')])
    workbook(os.path.join(out, "a-million-rows.xlsx"),
             [("S", '<row r="1"><c r="A1"><v>1</v></c></row><row r="1048576"><c r="A1048576"><v>2</v></c></row>')])
    workbook(os.path.join(out, "sparse.xlsx"),
             [("S", '<row r="2"><c r="B2" t="inlineStr"><is><t>b</t></is></c></row>'
                    '<row r="500"><c r="C500"><v>3</v></c></row><row r="2000"><c r="Z2000" t="b"><v>1</v></c></row>')])
    workbook(os.path.join(out, "site-400-days.xlsx"), [("Site", climate_rows(400))])


def climate_rows(days, text=False, iso=False):
    rows = ['<row r="1">' + "".join('<c t="inlineStr"><is><t>%s</t></is></c>' % h
                                    for h in ["Date", "Rain", "Tmn", "Tmx", "Radn", "VP", "WS", "CO2"]) + "</row>"]
    start = datetime.date(2000, 1, 1)
    for d in range(days):
        day = start + datetime.timedelta(days=d)
        serial = (day - datetime.date(1899, 12, 30)).days
        values = [d % 7 * 1.5, 10 + d % 5, 22 + d % 9, 18.5 + d % 4, 14 + d % 3, 2.0, 380]
        if iso:
            date = '<c t="d"><v>%s</v></c>' % day.isoformat()
        elif text:
            date = '<c t="inlineStr"><is><t>%s</t></is></c>' % day.strftime("%d/%m/%Y")
        else:
            date = '<c s="1"><v>%d</v></c>' % serial
        if text:
            cells = "".join('<c t="inlineStr"><is><t>%g</t></is></c>' % v for v in values)
        else:
            cells = "".join("<c><v>%g</v></c>" % v for v in values)
        rows.append('<row r="%d">%s%s</row>' % (d + 2, date, cells))
    return "".join(rows)


def climate_workbooks(out):
    workbook(os.path.join(out, "site-60-days.xlsx"), [("Site", climate_rows(60))])
    workbook(os.path.join(out, "site-text-values.xlsx"), [("Notes", ""), ("Site", climate_rows(30, text=True))])
    workbook(os.path.join(out, "site-iso-dates.xlsx"), [("Site", climate_rows(30, iso=True))])
    workbook(os.path.join(out, "site-400-days.xlsx"), [("Site", climate_rows(400))])


def silo_files(out, source):
    with open(source) as f:
        lines = f.read().splitlines()
    head, data = lines[:17], lines[17:]
    for name, body in [("60-days", data[:60]), ("400-days", data[:400]), ("gap", data[:10] + data[11:30]),
                       ("header-only", [])]:
        with open(os.path.join(out, name + ".silo.txt"), "w", newline="") as f:
            f.write("\r\n".join(head + body) + "\r\n")


def settings_files(out):
    def i(v):
        return struct.pack("<i", v).hex().upper()

    def d(v):
        return struct.pack("<d", v).hex().upper()

    key = '"Software\\\\WFN\\\\Zelto"'
    text = ["ZeltoSettings 1", "[%s]" % key, 's "UserName" "a \\"quoted\\" name\\x0A"', 's "CurrentDir" "/home/u/sims"',
            'i "MainFormLeft" %s' % i(-20), 'i "MainFormWidth" %s' % i(800), 'i "MilkUnits_L" %s' % i(0),
            'b "GrWidthSf1" %s' % d(1.5), 'b "GrHeightSf2" %s' % d(0.75), 'i "GrLineWd1" %s' % i(3),
            "[%s]" % '"Software\\\\WFN\\\\Zelto\\\\LayoutSummary"', 'i "Layout_count" %s' % i(2),
            'i "Layout_current" %s' % i(1),
            "[%s]" % '"Software\\\\WFN\\\\Zelto\\\\LayoutSummary\\\\Layout0"', 's "Name" "Cut trial"',
            'i "gr_1_1" %s' % i(5),
            "[%s]" % '"Software\\\\WFN\\\\Zelto\\\\LayoutSummary\\\\Layout1"', 's "Name" "Second"',
            'i "gr_3_3" %s' % i(12),
            "[%s]" % '"Software\\\\WFN\\\\Zelto\\\\Climate file"', 's "Climate worksheet" "Weather"',
            'i "Column: date" %s' % i(2), 'i "Column: CO2" %s' % i(9), 'i "VP kPa" %s' % i(1),
            "[%s]" % '"Software\\\\WFN\\\\Zelto\\\\MRU Items"', 's "F0" "/home/u/sims/a.ztsx"', 's "F1" ""']
    with open(os.path.join(out, "full.reg"), "w") as f:
        f.write("\n".join(text) + "\n")
    with open(os.path.join(out, "empty-store.reg"), "w") as f:
        f.write("ZeltoSettings 1\n")
    with open(os.path.join(out, "layout-count-out-of-range.reg"), "w") as f:
        f.write("\n".join(["ZeltoSettings 1", "[%s]" % '"Software\\\\WFN\\\\Zelto\\\\LayoutSummary"',
                           'i "Layout_count" %s' % i(-5), 'i "Layout_current" %s' % i(99)]) + "\n")


def docx_documents(out):
    """Small documents for the appender: with and without the bookmark it looks for."""
    w = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
    rels = ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
            'relationships"><Relationship Id="rId1" Type="%s/officeDocument" Target="word/document.xml"/>'
            '</Relationships>' % R)
    bodies = {
        "plain": '<w:p><w:r><w:t>Text</w:t></w:r></w:p><w:sectPr/>',
        "bookmark": '<w:p><w:r><w:t xml:space="preserve">Before </w:t></w:r><w:bookmarkStart w:id="0" '
                    'w:name="Grid"/><w:bookmarkEnd w:id="0"/><w:r><w:rPr><w:b/></w:rPr><w:t>after</w:t>'
                    '<w:tab/></w:r></w:p>',
        "table-first": '<w:tbl><w:tr><w:tc><w:p><w:bookmarkStart w:id="1" w:name="grid"/></w:p></w:tc>'
                       '</w:tr></w:tbl><w:p/>',
        "no-prefix": None,
    }
    for name, body in bodies.items():
        if body is None:
            main = ('<document xmlns="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><body>'
                    '<p><r><t>x</t></r></p></body></document>')
        else:
            main = '<?xml version="1.0" encoding="UTF-8"?><w:document %s><w:body>%s</w:body></w:document>' % (w, body)
        with zipfile.ZipFile(os.path.join(out, name + ".docx"), "w", zipfile.ZIP_STORED) as z:
            z.writestr("[Content_Types].xml", CONTENT_TYPES)
            z.writestr("_rels/.rels", rels)
            z.writestr("word/document.xml", main)
            z.writestr("word/styles.xml", "<styles/>")


cells_workbooks(folder("xlsx_read_fuzz"))
grid_workbooks(folder("grid_xlsx_load_fuzz"))
docx_documents(folder("docx_append_fuzz"))
climate_workbooks(folder("excel_climate_fuzz"))
climate_workbooks(folder("xlsx_read_fuzz"))
silo_files(folder("silo_climate_fuzz"), sys.argv[1])
settings_files(folder("settings_fuzz"))
