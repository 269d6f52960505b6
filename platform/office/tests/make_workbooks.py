"""Writes the workbooks the reader tests open: some through openpyxl (an independent writer), some
as hand-made packages for the cell forms openpyxl does not produce (rich-text shared strings,
inline strings, rows and cells without references, ISO dates, errors, cached formula values)."""
import datetime
import sys
import zipfile

import openpyxl

out = sys.argv[1]


def climate_workbook(silo_file):
    """The Dalby SILO climate as a workbook, as a user would keep it."""
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Site")
    ws.append(["Date", "Rain", "Tmn", "Tmx", "Radn", "VP"])
    with open(silo_file) as silo:
        for line in silo.readlines()[17:]:
            f = line.split()
            d = datetime.datetime(int(f[0][:4]), int(f[0][4:6]), int(f[0][6:8]))
            ws.append([d, float(f[7]), float(f[5]), float(f[3]), float(f[11]), float(f[13])])
    wb.save(out + "/climate.xlsx")


if len(sys.argv) > 2:
    climate_workbook(sys.argv[2])
    print("ok")
    sys.exit(0)

# 1. openpyxl: shared strings, numbers, a date style, a Boolean, empty cells, two sheets.
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Site"
ws.append(["Date", "Rain", "Note"])
ws.append([datetime.datetime(2018, 1, 1), 12.5, "wet"])
ws.append([datetime.datetime(2018, 1, 2), 0, None])
ws.append([datetime.datetime(2018, 1, 3, 6, 0), -1.25, True])
ws.column_dimensions["A"].width = 14
other = wb.create_sheet("Other")
other["B2"] = "second sheet"
wb.save(out + "/openpyxl.xlsx")

# 2. openpyxl in the 1904 date system.
wb = openpyxl.Workbook()
wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
wb.active["A1"] = datetime.datetime(2018, 1, 1)
wb.save(out + "/epoch1904.xlsx")

# 3. A hand-made package.
content_types = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.ms-excel.sheet.macroEnabled.main+xml"/>
</Types>"""
rels = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
workbook = """<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Data" sheetId="1" r:id="rId1"/><sheet name="Broken" sheetId="2" r:id="rId2"/></sheets>
</workbook>"""
book_rels = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>"""
shared = """<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">
<si><t>plain</t></si>
<si><r><rPr><b/></rPr><t>rich </t></r><r><t xml:space="preserve">text &amp; more</t></r><rPh><t>ignored</t></rPh></si>
</sst>"""
styles = """<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="2"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/><numFmt numFmtId="165" formatCode="0.00&quot;d&quot;"/></numFmts>
<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs>
</styleSheet>"""
sheet1 = """<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c></row>
<row><c t="inlineStr"><is><t>inline</t></is></c><c><v>42</v></c><c s="1"><v>43101</v></c><c s="2"><v>43102.5</v></c><c s="3"><v>7.5</v></c></row>
<row r="5"><c r="B5" t="b"><v>1</v></c><c r="C5" t="e"><v>#N/A</v></c><c r="D5" t="str"><f>A1&amp;"x"</f><v>plainx</v></c><c r="E5"><f>1+1</f><v>2</v></c><c r="F5" t="d"><v>2018-01-04T12:00:00</v></c></row>
</sheetData>
</worksheet>"""
sheet2 = """<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1"><v>1</v></c></row>"""
with zipfile.ZipFile(out + "/handmade.xlsm", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", content_types)
    z.writestr("_rels/.rels", rels)
    z.writestr("xl/workbook.xml", workbook)
    z.writestr("xl/_rels/workbook.xml.rels", book_rels)
    z.writestr("xl/sharedStrings.xml", shared)
    z.writestr("xl/styles.xml", styles)
    z.writestr("xl/worksheets/sheet1.xml", sheet1)
    z.writestr("xl/worksheets/sheet2.xml", sheet2)

print("ok")
