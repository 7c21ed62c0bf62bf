#!/usr/bin/python3
"""Runs build/ledgrix and its peers on generated statements and prints figures."""
import os
import re
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEDGRIX = os.path.join(ROOT, "build", "ledgrix")
GEN = os.path.join(ROOT, "bench", "gen.py")
LAYOUTS = ["iso", "dmy", "semicolon", "preamble", "memo"]
SIZES = [int(a) for a in sys.argv[1:]] or [10000, 100000, 1000000]
HLEDGER_MAX = 100000


def timed(cmd, env=None, stdout=subprocess.DEVNULL):
    """Runs cmd under GNU time; returns (seconds, max RSS in MiB, stderr text, exit code)."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as tf:
        start = time.monotonic()
        p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", tf.name] + cmd, env=env,
                           stdout=stdout, stderr=subprocess.PIPE, text=True, errors="replace")
        wall = time.monotonic() - start
        tf.seek(0)
        lines = [l for l in tf.read().split("\n") if l.strip().isdigit()]
        rss = int(lines[-1]) / 1024 if lines else float("nan")
    return wall, rss, p.stderr, p.returncode


def stages(stderr):
    found = re.findall(r"^timing: (\S+) ([0-9.]+)", stderr, re.M)
    return " ".join("%s=%.2fs" % (k, float(v)) for k, v in found)


def main():
    work = tempfile.mkdtemp(prefix="ledgrix-bench-")
    env = dict(os.environ, LEDGRIX_TIMINGS="1", XDG_CONFIG_HOME=os.path.join(work, "config"))
    results = {}
    print("%-10s %9s %8s %11s %9s %9s  %s" % ("layout", "rows", "wall s", "rows/s", "RSS MiB",
                                                "file MiB", "stages"))
    for n in SIZES:
        for layout in LAYOUTS:
            src = os.path.join(work, "%s-%d.csv" % (layout, n))
            subprocess.run([GEN, layout, str(n), src], check=True)
            size = os.path.getsize(src) / 2**20
            out = os.path.join(work, "%s-%d.qfx" % (layout, n))
            wall, rss, err, rc = timed([LEDGRIX, src, out], env=env)
            written = 0
            if rc == 0 and os.path.exists(out):
                with open(out, "rb") as f:
                    written = f.read().count(b"<STMTTRN>")
            results[(layout, n)] = wall
            budget = n * 1024 / 2**20 + 3 * size
            print("%-10s %9d %8.2f %11.0f %9.1f %9.1f  %s%s%s" % (
                layout, n, wall, n / wall if wall else 0, rss, size, stages(err),
                "" if written == n else "  [written %d, exit %d]" % (written, rc),
                "" if rss <= budget else "  [over memory budget %.0f MiB]" % budget))
            if layout == "iso":
                peers = [("mlr", ["mlr", "--icsv", "--ojson", "cat", src]),
                         ("ledger", ["ledger", "-f", "/dev/null", "convert", src,
                                     "--input-date-format", "%Y-%m-%d", "--account", "Assets:Bank"])]
                if n <= HLEDGER_MAX:
                    rules = src + ".rules"
                    with open(rules, "w") as f:
                        f.write("skip 1\nfields date, description, amount\ndate-format %Y-%m-%d\n")
                    peers.append(("hledger", ["hledger", "-f", src, "--rules-file", rules, "print"]))
                for name, cmd in peers:
                    pw, prss, perr, prc = timed(cmd)
                    print("%-10s %9d %8.2f %11.0f %9.1f %9s  peer %s%s; ledgrix/%s = %.2f" % (
                        "  " + name, n, pw, n / pw if pw else 0, prss, "", name,
                        "" if prc == 0 else " (exit %d)" % prc, name, wall / pw if pw else 0))
            os.remove(src)
            if os.path.exists(out):
                os.remove(out)
    if 100000 in SIZES and 1000000 in SIZES:
        print("\ngrowth time(1 000 000) / time(100 000), target <= 11:")
        for layout in LAYOUTS:
            print("  %-10s %.1f" % (layout, results[(layout, 1000000)] / results[(layout, 100000)]))


if __name__ == "__main__":
    main()
