#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target into OUT/<target>/, built from
the project's fixtures: the sample statements, the test data files and the
string literals of the unit tests. Seeds follow each target's input layout
(see the fuzz_*.cpp files: leading texts end with a backslash and a
non-backslash byte, flag bytes are taken from the end)."""
import csv
import glob
import io
import os
import re
import sys
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
END = b"\\ "  # ends one leading text of FuzzedDataProvider's ConsumeRandomLengthString


def read(path):
    with open(path, "rb") as f:
        return f.read()


def files(*patterns):
    out = []
    for p in patterns:
        out += sorted(glob.glob(os.path.join(ROOT, p), recursive=True))
    return [f for f in out if os.path.isfile(f)]


def text_files():
    return files("samples/*.csv", "samples/*.txt", "tests/data/**/*.csv", "tests/data/**/*.txt",
                 "tests/data/**/*.tsv", "bench/*.csv")


def literals(*patterns):
    """String literals of the test sources, as UTF-8 bytes."""
    out = []
    for f in files(*patterns):
        src = read(f).decode("utf-8", "replace")
        for m in re.finditer(r'(?:QStringLiteral\(|u8?)"((?:[^"\\\n]|\\.)*)"', src):
            s = m.group(1)
            try:
                s = s.encode("latin-1", "backslashreplace").decode("unicode_escape")
            except Exception:
                pass
            out.append(s.encode("utf-8", "replace"))
    return [s for s in dict.fromkeys(out) if s]


def cells():
    out = []
    for f in text_files():
        raw = read(f)
        text = raw.decode("utf-8", "replace")
        for line in text.splitlines()[:40]:
            for sep in ",;\t":
                if sep in line:
                    out += [c.encode("utf-8") for c in next(csv.reader([line], delimiter=sep))]
                    break
    return [c for c in dict.fromkeys(out) if c]


def lines():
    out = []
    for f in text_files():
        out += read(f).splitlines()[:40]
    return [l for l in dict.fromkeys(out) if l]


def xlsx(rows, shared=True, date_style=True, active=0, sheets=1):
    """A small XLSX package holding rows of strings and numbers."""
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rns = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    strings = []
    sheet_rows = []
    for r, row in enumerate(rows, 1):
        cs = []
        for c, v in enumerate(row):
            ref = "%s%d" % (chr(ord("A") + c), r)
            if isinstance(v, (int, float)):
                style = ' s="1"' if date_style and c == 0 else ""
                cs.append('<c r="%s"%s><v>%s</v></c>' % (ref, style, v))
            elif shared:
                strings.append(v)
                cs.append('<c r="%s" t="s"><v>%d</v></c>' % (ref, len(strings) - 1))
            else:
                cs.append('<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, v))
        sheet_rows.append('<row r="%d">%s</row>' % (r, "".join(cs)))
    sheet = '<?xml version="1.0" encoding="UTF-8"?><worksheet %s><sheetData>%s</sheetData></worksheet>' % (
        ns, "".join(sheet_rows))
    sst = '<?xml version="1.0" encoding="UTF-8"?><sst %s count="%d">%s</sst>' % (
        ns, len(strings), "".join("<si><t>%s</t></si>" % s for s in strings))
    styles = ('<?xml version="1.0" encoding="UTF-8"?><styleSheet %s><numFmts count="1">'
              '<numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts><cellXfs count="2">'
              '<xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>' % ns)
    wb_sheets = "".join('<sheet name="S%d" sheetId="%d" r:id="rId%d"/>' % (i + 1, i + 1, i + 1)
                        for i in range(sheets))
    workbook = ('<?xml version="1.0" encoding="UTF-8"?><workbook %s %s><workbookPr date1904="0"/>'
                '<bookViews><workbookView activeTab="%d"/></bookViews><sheets>%s</sheets></workbook>'
                % (ns, rns, active, wb_sheets))
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    wb_rels = "".join('<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>'
                      % (i + 1, rel, i + 1) for i in range(sheets))
    wb_rels += '<Relationship Id="rS" Type="%s/sharedStrings" Target="sharedStrings.xml"/>' % rel
    wb_rels += '<Relationship Id="rT" Type="%s/styles" Target="styles.xml"/>' % rel
    pkg = "http://schemas.openxmlformats.org/package/2006/relationships"
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("_rels/.rels", '<?xml version="1.0"?><Relationships xmlns="%s"><Relationship Id="r1" '
                   'Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % (pkg, rel))
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0"?><Relationships xmlns="%s">%s</Relationships>' % (pkg, wb_rels))
        for i in range(sheets):
            z.writestr("xl/worksheets/sheet%d.xml" % (i + 1), sheet)
        if shared:
            z.writestr("xl/sharedStrings.xml", sst)
        z.writestr("xl/styles.xml", styles)
    return buf.getvalue()


def sample_rows():
    rows = []
    for f in files("samples/*.csv"):
        text = read(f).decode("utf-8", "replace")
        sep = ";" if text.count(";") > text.count(",") else ","
        for row in list(csv.reader(io.StringIO(text), delimiter=sep))[:8]:
            conv = []
            for c in row:
                try:
                    conv.append(float(c) if "." in c else int(c))
                except ValueError:
                    conv.append(c.replace("&", "&amp;").replace("<", "&lt;"))
            rows.append(conv)
    return rows


def seeds(target):
    """Seed inputs of one target, as a list of byte strings."""
    if target == "fuzz_amount":
        vals = literals("tests/recognition/amount_test.cpp", "tests/recognition/currency_test.cpp") + cells()
        return [END + v + bytes([i % 3, 2]) for i, v in enumerate(vals)]
    if target == "fuzz_match":
        lists = [l for l in literals("tests/recognition/match_test.cpp", "tests/import/*_test.cpp")
                 if b"," in l or b'"' in l] or [b'"DATE","DATUM","POST DATE"']
        vals = cells()[:60]
        out = []
        for i, v in enumerate(vals):
            kw = lists[i % len(lists)]
            out.append(v + END + kw + END + END + END + END + b"\n".join(vals[i:i + 5]) + bytes([i & 1, (i >> 1) & 1, 0, 0]))
        return out
    if target == "fuzz_text_decoding":
        out = []
        for i, f in enumerate(text_files()):
            raw = read(f)[:4096]
            out.append(bytes([i]) + raw)
            out.append(bytes([0]) + b"\xff\xfe" + raw.decode("utf-8", "replace").encode("utf-16-le"))
            out.append(bytes([0]) + b"\xef\xbb\xbf" + raw)
        return out
    if target in ("fuzz_csv_line", "fuzz_date", "fuzz_payee"):
        base = lines() + cells()
        if target == "fuzz_date":
            base += literals("tests/recognition/date_test.cpp")
        if target == "fuzz_payee":
            base += literals("tests/recognition/payee_test.cpp")
        return [bytes([i % 7, 0, 0, 0]) + v for i, v in enumerate(base)]
    if target == "fuzz_table":
        return [bytes([i % 4]) + read(f)[:8192] for i, f in enumerate(text_files())]
    if target == "fuzz_xlsx":
        rows = sample_rows()
        return [xlsx(rows[:6]), xlsx(rows, shared=False), xlsx(rows[:3], date_style=False, sheets=2, active=1),
                xlsx([["Date", "Amount"], [45000, -12.5], [45001.5, 3]])]
    if target == "fuzz_markup":
        html = (b"<html><head><style>td{}</style><script>x='<tr>'</script></head><body><!-- c -->"
                b"<table><tr><th>Date</th><th colspan=2>Description</th><th>Amount</th></tr>"
                b"<tr><td>05.03.2024</td><td>Caf&eacute; &amp; Co<br>x</td><td></td><td>-12,50&nbsp;&euro;</td></tr>"
                b"<tr><td>06.03.2024<td>Salary&#44; March<td><td>2&#x2E;500</tr></table></body></html>")
        xml = (b'<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" '
               b'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"><ExcelWorkbook><ActiveSheet>1</ActiveSheet>'
               b'</ExcelWorkbook><Worksheet ss:Name="A"><Table><Row><Cell><Data ss:Type="String">x</Data></Cell>'
               b'</Row></Table></Worksheet><Worksheet ss:Name="B"><Table><Row ss:Index="2"><Cell ss:MergeAcross="1">'
               b'<Data ss:Type="String">Date</Data></Cell><Cell ss:Index="4"><Data ss:Type="Number">-1.5</Data></Cell>'
               b'</Row><Row><Cell><Data ss:Type="DateTime">2024-03-05T00:00:00.000</Data></Cell><Cell>'
               b'<Data ss:Type="Boolean">1</Data></Cell></Row></Table></Worksheet></Workbook>')
        return [b"\x00" + html, b"\x01" + xml]
    if target == "fuzz_biff":
        return biff_streams()
    if target == "fuzz_xls":
        return [read(f) for f in files("tests/data/**/*.xls")]
    if target == "fuzz_profile":
        keys = [l for l in literals("tests/import/*_test.cpp") if re.match(rb"^[A-Z0-9]+=", l)]
        out = [read(f) for f in files("tests/data/**/*.csvmap", "samples/*.csvmap")]
        out.append(b"\r\n".join(keys))
        out += [b"\n".join(keys[i:i + 8]) for i in range(0, len(keys), 8)]
        out += [b"DATE=Buchungstag\nMEMO=Verwendungszweck\nNAME=Auftraggeber/Empf\xe4nger\n"
                b"AMOUNT=Betrag (EUR)\nHASHEADER=1\nFIELDSEPARATOR=;\nSTARTLINE=4\n",
                b"\xef\xbb\xbfDATE=Transaction Date\nNAME=Merchant\nOUT=Debit\nIN=Credit\n"
                b"HASHEADER=1\nFIELDSEPARATOR=,\nSTARTLINE=1\nSPLITCOUNT=1\nSPLIT1=Debit\n"]
        return out
    if target == "fuzz_language":
        return [read(f) for f in files("data/lang/*.lng", "tests/data/**/*.lng")]
    if target == "fuzz_settings":
        return [read(f) for f in files("tests/data/**/*.ini")] + [
            b"[main]\ninputdateformat=MM/DD/YYYY\nDefaultCurrency=USD\nCurrentProfile=MyBank\n"
            b"[main_payees]\nCount=2\nItem0=A=B\nItem1=C\n"]
    return []


def biff_streams():
    """BIFF8 and BIFF5 workbook streams with every record the cell reader reads."""
    import struct

    def rec(t, body):
        return struct.pack("<HH", t, len(body)) + body

    def s16(text, wide=False, short=False):
        raw = text.encode("utf-16-le") if wide else text.encode("latin-1")
        n = struct.pack("<B", len(text)) if short else struct.pack("<H", len(text))
        return n + bytes([1 if wide else 0]) + raw

    def cell(r, c, xf=0):
        return struct.pack("<HHH", r, c, xf)

    def book(globals_, sheets, version=0x0600):
        head = rec(0x0809, struct.pack("<HH", version, 5) + bytes(12)) + globals_
        names = [n for n, _ in sheets]
        bound = [rec(0x0085, struct.pack("<IBB", 0, 0, 0) + (s16(n, short=True) if version == 0x0600
                                                                  else bytes([len(n)]) + n.encode()))
                 for n in names]
        eof = rec(0x000A, b"")
        size = len(head) + sum(len(b) for b in bound) + len(eof)
        parts = []
        for (n, cells), b in zip(sheets, bound):
            body = rec(0x0809, struct.pack("<HH", version, 0x10) + bytes(12)) + cells + eof
            parts.append((size, body))
            size += len(body)
        bound = [b[:4] + struct.pack("<I", pos) + b[8:] for b, (pos, _) in zip(bound, parts)]
        return head + b"".join(bound) + eof + b"".join(p for _, p in parts)

    strings = [("Date", False), ("Description", False), ("Amount", False), ("Café Müller", True)]
    sst_body = struct.pack("<II", 5, 5) + b"".join(s16(t, w) for t, w in strings)
    split = struct.pack("<H", 10) + b"\x00" + b"Einz"
    cont = b"\x01" + "ahlung".encode("utf-16-le")[:-2] + "g".encode("utf-16-le")
    globals_ = (rec(0x0022, struct.pack("<H", 0)) + rec(0x041E, struct.pack("<H", 164) + s16("dd/mm/yyyy"))
                + b"".join(rec(0x00E0, struct.pack("<HH", 0, f) + bytes(16)) for f in (0, 164, 14))
                + rec(0x003D, bytes(10) + struct.pack("<H", 0) + bytes(6))
                + rec(0x00FC, sst_body + split) + rec(0x003C, cont))
    cells = b"".join(rec(0x00FD, cell(0, c) + struct.pack("<I", c)) for c in range(3))
    cells += rec(0x027E, cell(1, 0, 1) + struct.pack("<I", (45000 << 2) | 2))
    cells += rec(0x00FD, cell(1, 1) + struct.pack("<I", 3))
    cells += rec(0x0203, cell(1, 2) + struct.pack("<d", -12.5))
    cells += rec(0x0204, cell(2, 1) + s16("Salary, March"))
    cells += rec(0x00BD, struct.pack("<HH", 2, 2) + struct.pack("<HI", 0, (250000 << 2) | 3) + struct.pack("<H", 2))
    cells += rec(0x0203, cell(2, 0, 2) + struct.pack("<d", 45001))
    cells += rec(0x0006, cell(3, 0) + bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF]) + bytes(8)) + rec(0x0207, s16("formula"))
    cells += rec(0x0006, cell(3, 1) + bytes([1, 0, 1, 0, 0, 0, 0xFF, 0xFF]) + bytes(8))
    cells += rec(0x0006, cell(3, 2) + struct.pack("<d", 3.25) + bytes(8))
    cells += rec(0x0205, cell(4, 0) + b"\x2a\x01") + rec(0x00FD, cell(4, 1) + struct.pack("<I", 4))
    out = [book(globals_, [("Statement", cells), ("Other", rec(0x0204, cell(0, 0) + s16("x")))])]
    b5 = (rec(0x0042, struct.pack("<H", 1251)) + rec(0x041E, struct.pack("<HB", 164, 8) + b"DD.MM.YY"))
    b5cells = rec(0x0204, cell(0, 0) + struct.pack("<H", 6) + "Приход".encode("cp1251"))
    b5cells += rec(0x027E, cell(0, 1) + struct.pack("<I", (7 << 2) | 2))
    out.append(book(b5, [("S", b5cells)], 0x0500))
    return out


def main():
    out_dir, targets = sys.argv[1], sys.argv[2:]
    for t in targets:
        d = os.path.join(out_dir, t)
        os.makedirs(d, exist_ok=True)
        for i, s in enumerate(seeds(t)):
            with open(os.path.join(d, "seed-%04d" % i), "wb") as f:
                f.write(s)


if __name__ == "__main__":
    main()
