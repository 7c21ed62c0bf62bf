#!/usr/bin/python3
# Writes statement.xls, the small BIFF8 workbook the workbook-reader tests use
# (needs Debian's python3-xlwt; the output is committed, so the tests do not).
import datetime
import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Statement")
date_style = xlwt.easyxf(num_format_str="DD/MM/YYYY")
rows = [
    ("Date", "Description", "Amount"),
    (datetime.date(2024, 3, 5), "Café Müller", -12.5),
    (datetime.date(2024, 3, 6), "Salary, March", 2500),
    None,
    (datetime.date(2024, 3, 7), 'Quote "here"', 0.1 + 0.2),
]
r = 0
for row in rows:
    if row is not None:
        for c, v in enumerate(row):
            if isinstance(v, datetime.date):
                sheet.write(r, c, v, date_style)
            else:
                sheet.write(r, c, v)
    r += 1
book.add_sheet("Other").write(0, 0, "not read")
book.save("statement.xls")
