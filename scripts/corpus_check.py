#!/usr/bin/python3
"""Compares headless conversions of a statement corpus with its manifest."""
import csv
import json
import os
import subprocess
import sys
import tempfile
from decimal import Decimal

from ofxparse import OfxParser

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEDGRIX = os.path.join(ROOT, "build", "ledgrix")


def load_corpus(corpus):
    """The manifest rows and the sorted amounts of each file."""
    with open(os.path.join(corpus, "manifest.tsv"), newline="") as f:
        manifest = list(csv.DictReader(f, delimiter="\t"))
    amounts = {}
    with open(os.path.join(corpus, "amounts.jsonl")) as f:
        for line in f:
            if line.strip():
                d = json.loads(line)
                amounts[d["path"]] = sorted(Decimal(a) for a in d["amounts"])
    return manifest, amounts


def convert(corpus, row, work, extra=()):
    """Converts one corpus file with default settings; answers the process
    and the QFX path (None when nothing was written)."""
    path = row["path"]
    src = os.path.join(corpus, "files", path)
    out = os.path.join(work, path.replace("/", "_") + ".qfx")
    if os.path.exists(out):
        os.remove(out)
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"), QT_QPA_PLATFORM="offscreen")
    p = subprocess.run([LEDGRIX, *extra, src, out], env=env, capture_output=True, text=True,
                       errors="replace", timeout=120)
    if p.returncode not in (0, 3) or not os.path.exists(out):
        return p, None
    return p, out


def cash_effect(t):
    """The money a transaction moves into (positive) or out of the account."""
    if hasattr(t, "units"):  # an investment transaction
        if t.type in ("transfer", "reinvest"):
            return Decimal(0)
        return Decimal(str(t.total))
    return Decimal(str(t.amount))


def transaction_date(t):
    return t.tradeDate if hasattr(t, "tradeDate") else t.date


def differences(row, want_amounts, out):
    """What a real OFX reader sees in the QFX against the manifest row: a
    list of differences (empty when the file was read right), or None when
    the reader fails."""
    try:
        with open(out, "rb") as f:
            ofx = OfxParser.parse(f)
    except Exception as e:  # a reader failure is a miss, not a crash of the check
        return ["ofxparse failed: %s" % e]
    # An investment statement's transactions count by the money they move:
    # the TOTAL of a trade or income, none for a transfer of units or a
    # reinvestment (income and purchase at once), the amount of a cash move.
    # Records that move no money (units only) are not rows of the manifest.
    got = [(cash_effect(t), t) for a in ofx.accounts for t in a.statement.transactions]
    got = [(c, t) for c, t in got if c != 0]
    # A file that shows a brokerage account's rows from the holdings' side
    # (a purchase positive) has the cash view of every row the other way.
    flip = -1 if "position view" in row.get("caveats", "") else 1
    got_amounts = sorted((flip * c).quantize(Decimal("0.01")) for c, t in got)
    want_n = int(row["nonzero_rows"])
    want_sum = Decimal(row["amount_sum"])
    got_sum = sum(got_amounts, Decimal("0"))
    dates = sorted(transaction_date(t).date().isoformat() for c, t in got)
    diffs = []
    if len(got) != want_n:
        diffs.append("count %d, want %d" % (len(got), want_n))
    if got_sum != want_sum:
        neg = -got_sum == want_sum
        diffs.append("sum %s, want %s%s" % (got_sum, want_sum, " (sign flipped)" if neg else ""))
    if dates and (dates[0] != row["first_date"] or dates[-1] != row["last_date"]):
        diffs.append("dates %s..%s, want %s..%s" % (dates[0], dates[-1], row["first_date"], row["last_date"]))
    if not diffs and got_amounts != want_amounts:
        diffs.append("amounts differ")
    return diffs


def main():
    corpus = os.path.abspath(sys.argv[1])
    manifest, amounts = load_corpus(corpus)
    work = tempfile.mkdtemp(prefix="ledgrix-corpus-")
    matched = 0
    for row in manifest:
        path = row["path"]
        p, out = convert(corpus, row, work)
        if out is None:
            print("MISS %s: exit %d %s" % (path, p.returncode, p.stderr.strip().replace("\n", " | ")[:200]))
            continue
        diffs = differences(row, amounts.get(path, []), out)
        if diffs:
            print("MISS %s: %s" % (path, "; ".join(diffs)))
        else:
            matched += 1
            print("OK   %s" % path)
    print("%d of %d files match" % (matched, len(manifest)))


if __name__ == "__main__":
    main()
