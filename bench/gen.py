#!/usr/bin/python3
"""Writes deterministic statements for the benchmark.

gen.py LAYOUT ROWS OUT -- layouts:
  iso       ISO dates, one signed amount column
  dmy       D/M/Y dates, separate debit and credit columns
  semicolon semicolon separators, decimal commas, a DR/CR indicator column
  preamble  preamble lines, quoted memos with commas and line breaks, a totals line
  memo      card-purchase memos and no payee column (payees come from the memos)
"""
import datetime
import random
import sys

MERCHANTS = ["STARBUCKS STORE 1234", "WHOLE FOODS MARKET #10233", "SHELL OIL 5743",
             "AMAZON MKTPLACE PMTS", "UBER TRIP HELP.UBER.COM", "TARGET T-2231",
             "CITY OF AUSTIN UTILITIES", "NETFLIX.COM", "HOME DEPOT #6543", "CHIPOTLE 0931"]
CITIES = ["SEATTLE WA", "AUSTIN TX", "NEW YORK NY", "DENVER CO", "BOSTON MA"]


def rows(n, seed):
    rnd = random.Random(seed)
    day = datetime.date(2020, 1, 1)
    for i in range(n):
        if i % 40 == 0 and i:
            day += datetime.timedelta(days=1)
        cents = rnd.randint(1, 250000)
        credit = rnd.random() < 0.2
        yield i, day, (cents if credit else -cents), rnd.choice(MERCHANTS), rnd.choice(CITIES)


def money(cents, sep="."):
    s = "%d.%02d" % (abs(cents) // 100, abs(cents) % 100)
    return s.replace(".", sep)


def main():
    layout, n, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(out, "w", newline="") as f:
        w = f.write
        if layout == "iso":
            w("Date,Description,Amount\n")
            for i, d, c, m, city in rows(n, 1):
                w("%s,%s %s,%s%s\n" % (d.isoformat(), m, city, "-" if c < 0 else "", money(c)))
        elif layout == "dmy":
            w("Date,Payee,Debit,Credit,Reference\n")
            for i, d, c, m, city in rows(n, 2):
                debit, credit = (money(c), "") if c < 0 else ("", money(c))
                w("%s,%s,%s,%s,REF%08d\n" % (d.strftime("%d/%m/%Y"), m, debit, credit, i))
        elif layout == "semicolon":
            w("Buchungstag;Empfaenger;Verwendungszweck;Betrag;Soll/Haben\n")
            for i, d, c, m, city in rows(n, 3):
                w("%s;%s;Rechnung %d;%s;%s\n" % (d.strftime("%d.%m.%Y"), m, i, money(c, ","),
                                               "S" if c < 0 else "H"))
        elif layout == "preamble":
            w("Account statement\nAccount number: 12345678\nPeriod: 2020-01-01 to 2030-12-31\n\n")
            w("Date,Description,Memo,Amount\n")
            total = 0
            for i, d, c, m, city in rows(n, 4):
                total += c
                memo = '"Invoice %d, paid\nthank you"' % i if i % 10 == 0 else '"Ref %d, %s"' % (i, city)
                w("%s,%s,%s,%s%s\n" % (d.strftime("%m/%d/%Y"), m, memo, "-" if c < 0 else "", money(c)))
            w("TOTAL:,,,%s%s\n" % ("-" if total < 0 else "", money(total)))
        elif layout == "memo":
            w("Posting Date,Details,Amount\n")
            for i, d, c, m, city in rows(n, 5):
                w("%s,POS PURCHASE %s %s %s,%s%s\n" % (d.strftime("%m/%d/%Y"), d.strftime("%m/%d"), m,
                                                     city, "-" if c < 0 else "", money(c)))
        else:
            sys.exit("unknown layout " + layout)


if __name__ == "__main__":
    main()
