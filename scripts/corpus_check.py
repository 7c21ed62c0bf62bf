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


def main():
    corpus = os.path.abspath(sys.argv[1])
    with open(os.path.join(corpus, "manifest.tsv"), newline="") as f:
        manifest = list(csv.DictReader(f, delimiter="\t"))
    amounts = {}
    with open(os.path.join(corpus, "amounts.jsonl")) as f:
        for line in f:
            if line.strip():
                d = json.loads(line)
                amounts[d["path"]] = sorted(Decimal(a) for a in d["amounts"])
    work = tempfile.mkdtemp(prefix="ledgrix-corpus-")
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"), QT_QPA_PLATFORM="offscreen")
    matched = 0
    for row in manifest:
        path = row["path"]
        src = os.path.join(corpus, "files", path)
        out = os.path.join(work, path.replace("/", "_") + ".qfx")
        p = subprocess.run([LEDGRIX, src, out], env=env, capture_output=True, text=True,
                           errors="replace", timeout=120)
        if p.returncode != 0 or not os.path.exists(out):
            print("MISS %s: exit %d %s" % (path, p.returncode, p.stderr.strip().replace("\n", " | ")[:200]))
            continue
        try:
            with open(out, "rb") as f:
                ofx = OfxParser.parse(f)
        except Exception as e:  # a reader failure is a miss, not a crash of the check
            print("MISS %s: ofxparse failed: %s" % (path, e))
            continue
        got = [t for a in ofx.accounts for t in a.statement.transactions]
        got_amounts = sorted(Decimal(str(t.amount)).quantize(Decimal("0.01")) for t in got)
        want_amounts = amounts.get(path, [])
        want_n = int(row["nonzero_rows"])
        want_sum = Decimal(row["amount_sum"])
        got_sum = sum(got_amounts, Decimal("0"))
        dates = sorted(t.date.date().isoformat() for t in got)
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
        if diffs:
            print("MISS %s: %s" % (path, "; ".join(diffs)))
        else:
            matched += 1
            print("OK   %s (%d transactions)" % (path, len(got)))
    print("%d of %d files match" % (matched, len(manifest)))


if __name__ == "__main__":
    main()
