#!/usr/bin/python3
"""Converts every file of a statement corpus with default settings and sorts
the results by whether a wrong one said so: matches, wrong with a doubt,
wrong and silent, no output; a matching file that raised a doubt is a false
alarm. With --quiet only errors and doubts reach standard error, so every
line there of a run that wrote its file is a doubt."""
import os
import sys
import tempfile

from corpus_check import convert, differences, load_corpus


def main():
    corpus = os.path.abspath(sys.argv[1])
    manifest, amounts = load_corpus(corpus)
    work = tempfile.mkdtemp(prefix="ledgrix-trust-")
    counts = {"match": 0, "wrong-doubt": 0, "wrong-silent": 0, "no-output": 0}
    alarms = 0
    # Text the output encoding could not hold is lost though the amounts and
    # dates match: the manifest cannot see it, so such alarms are told apart.
    encoding_only = 0
    for row in manifest:
        path = row["path"]
        p, out = convert(corpus, row, work, extra=["--quiet", "--deterministic-ids"])
        doubts = [l for l in p.stderr.splitlines() if l.strip()]
        first = doubts[0][:160] if doubts else ""
        if out is None:
            counts["no-output"] += 1
            print("NO-OUTPUT    %s: exit %d %s" % (path, p.returncode, first))
            continue
        diffs = differences(row, amounts.get(path, []), out)
        if not diffs:
            counts["match"] += 1
            if doubts:
                alarms += 1
                if all("could not be written in the" in d for d in doubts):
                    encoding_only += 1
                print("FALSE-ALARM  %s: %s" % (path, first))
            else:
                print("MATCH        %s" % path)
        elif doubts:
            counts["wrong-doubt"] += 1
            print("WRONG-DOUBT  %s: %s | %s" % (path, "; ".join(diffs), first))
        else:
            counts["wrong-silent"] += 1
            print("WRONG-SILENT %s: %s" % (path, "; ".join(diffs)))
    print("%d files: %d match (%d with a false alarm, %d of them only for text the output encoding "
          "could not hold), %d wrong with a doubt, %d wrong and silent, %d no output"
          % (len(manifest), counts["match"], alarms, encoding_only, counts["wrong-doubt"],
             counts["wrong-silent"], counts["no-output"]))


if __name__ == "__main__":
    main()
