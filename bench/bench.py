#!/usr/bin/python3
"""Runs build/ledgrix and its peers on generated statements and prints figures.

bench.py [--baseline BINARY] [--baseline-name NAME] [--corpus DIR] [SIZE ...]

For every size and every layout of gen.py it converts the statement, runs
miller on the same file (and ledger and hledger on the ISO layout) and prints
wall time, peak memory and the stage timings. It then times the refusal of
50 MB of one line without a newline. With a baseline binary, the runs of every
layout at sizes up to 100 000 rows, and of every file of the corpus folder
(when given), are compared with the baseline's: the QFX byte for byte (the
DTSERVER line, the time of the run, left out), standard error and the exit
code, under LC_ALL=C, TZ=UTC and --deterministic-ids. A summary states each
figure against its goal. BENCH_RUNS=N runs every command N times and keeps
the median. Exit status 1 when the identity check fails.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEDGRIX = os.path.join(ROOT, "build", "ledgrix")
GEN = os.path.join(ROOT, "bench", "gen.py")
LAYOUTS = ["iso", "dmy", "semicolon", "preamble", "memo"]
HLEDGER_MAX = 100000
IDENTITY_MAX = 100000
RUNS = max(1, int(os.environ.get("BENCH_RUNS", "1")))

# Goals: ISO and D/M/Y at most 0.8 times miller's time, the other layouts at
# most as slow as miller, 8 times faster than ledger, growth from 100 000 to
# 1 000 000 rows at most 10.5, peak memory at 1 000 000 rows at most 0.7 KiB a
# row beyond the file's size, 50 MB of one line refused in under 2 s.
MLR_GOAL = {"iso": 0.8, "dmy": 0.8}
MLR_GOAL_OTHER = 1.0
ONE_LINE_MIB = 50
ONE_LINE_GOAL_S = 2.0
LEDGER_GOAL = 8.0
GROWTH_GOAL = 10.5
MEMORY_GOAL_KIB = 0.7
MEMORY_GOAL_ROWS = 1000000


def timed_once(cmd, env=None, stdout=subprocess.DEVNULL):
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


def timed(cmd, env=None):
    """The median wall time and peak memory of RUNS runs; stderr and exit code of the last."""
    runs = [timed_once(cmd, env) for _ in range(RUNS)]
    return (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs),
            runs[-1][2], runs[-1][3])


def stages(stderr):
    found = re.findall(r"^timing: (\S+) ([0-9.]+)", stderr, re.M)
    return " ".join("%s=%.2fs" % (k, float(v)) for k, v in found)


def comparable(path):
    """The lines of a QFX file without the DTSERVER line (the time of the run)."""
    with open(path, "rb") as f:
        return [l for l in f.read().split(b"\r\n") if not l.startswith(b"<DTSERVER>")]


def compare(new, old):
    """None when identical apart from DTSERVER, else a description of the first difference."""
    if not os.path.exists(new) or not os.path.exists(old):
        return "missing output"
    a, b = comparable(new), comparable(old)
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "line %d: %r vs %r" % (i + 1, x[:60], y[:60])
    if len(a) != len(b):
        return "%d lines vs %d" % (len(a), len(b))
    return None


def identity_env(work):
    """The environment of the identity runs: C locale, UTC, no timings."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("LEDGRIX_TIMINGS", "LANGUAGE", "LC_MESSAGES", "LANG")}
    env.update(LC_ALL="C", TZ="UTC", XDG_CONFIG_HOME=os.path.join(work, "idconfig"))
    return env


def identical_run(binary, baseline, src, work, env):
    """Runs both binaries on src, each writing out.qfx in a folder of its own
    (so that messages naming the output read the same); None when the QFX,
    standard error and exit code agree, else the first difference."""
    results = []
    for name, exe in (("new", binary), ("old", baseline)):
        folder = os.path.join(work, "identity-" + name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        p = subprocess.run([exe, "--deterministic-ids", src, "out.qfx"], cwd=folder, env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        results.append((os.path.join(folder, "out.qfx"), p.stdout, p.stderr, p.returncode))
    (new, nout, nerr, nrc), (old, oout, oerr, orc) = results
    if nrc != orc:
        return "exit %d vs %d" % (nrc, orc)
    if nerr != oerr:
        return "standard error differs: %r vs %r" % (nerr[:120], oerr[:120])
    if nout != oout:
        return "standard output differs"
    if os.path.exists(new) or os.path.exists(old):
        return compare(new, old)
    return None


def corpus_identity(baseline, corpus, work):
    """The identity check on every file of the corpus folder: {name: difference}."""
    env = identity_env(work)
    found = {}
    for folder, _, files in sorted(os.walk(corpus)):
        for f in sorted(files):
            if f in ("manifest.tsv", "amounts.jsonl", "README.md") or f.startswith("."):
                continue
            path = os.path.join(folder, f)
            found[os.path.relpath(path, corpus)] = identical_run(LEDGRIX, baseline, path, work,
                                                                 env)
    return found


def one_line(work):
    """Times the refusal of ONE_LINE_MIB of one line without a newline."""
    src = os.path.join(work, "one-line.csv")
    with open(src, "wb") as f:
        chunk = b"2020-01-01,Payee,1.00," * 4096
        left = ONE_LINE_MIB * 2**20
        while left > 0:
            f.write(chunk[:left])
            left -= len(chunk)
    wall, rss, _, rc = timed_once([LEDGRIX, src, os.path.join(work, "one-line.qfx")])
    os.remove(src)
    return wall, rss, rc


def peer_commands(layout, src):
    """Peers run on this layout's file: (name, command)."""
    mlr = ["mlr", "--icsv", "--ojson"]
    if layout == "semicolon":
        mlr += ["--ifs", ";"]
    if layout == "preamble":
        # The preamble lines are shorter records than the table's.
        mlr += ["--allow-ragged-csv-input"]
    peers = [("mlr", mlr + ["cat", src])]
    if layout == "iso":
        peers.append(("ledger", ["ledger", "-f", "/dev/null", "convert", src,
                                 "--input-date-format", "%Y-%m-%d", "--account", "Assets:Bank"]))
    return peers


def mark(over):
    return "  [over goal]" if over else ""


def main():
    args = sys.argv[1:]
    baseline, baseline_name, corpus = None, "baseline", None
    while args and args[0].startswith("--"):
        if args[0] == "--corpus":
            corpus = args[1]
            args = args[2:]
        elif args[0] == "--baseline":
            baseline = args[1]
            args = args[2:]
        elif args[0] == "--baseline-name":
            baseline_name = args[1]
            args = args[2:]
        else:
            sys.exit("unknown option " + args[0])
    sizes = [int(a) for a in args] or [10000, 100000, 1000000]
    missing = [t for t in ("mlr", "ledger", "hledger") if not shutil.which(t)]
    if missing:
        print("not installed, skipped: %s" % ", ".join(missing))
    if baseline:
        baseline = os.path.abspath(baseline)
    if baseline and not os.access(baseline, os.X_OK):
        print("baseline %s not built: identity check skipped" % baseline)
        baseline = None

    work = tempfile.mkdtemp(prefix="ledgrix-bench-")
    # Deterministic references, so that the two builds' files can be compared.
    config = os.path.join(work, "config", "Quorvex")
    os.makedirs(config)
    with open(os.path.join(config, "Ledgrix.ini"), "w") as f:
        f.write("[main]\ndeterministicreference=1\n")
    env = dict(os.environ, LEDGRIX_TIMINGS="1", XDG_CONFIG_HOME=os.path.join(work, "config"))
    walls, peers, memory, identity = {}, {}, {}, {}
    print("%-12s %9s %8s %11s %9s %9s %8s  %s" % ("layout", "rows", "wall s", "rows/s", "RSS MiB",
                                                  "file MiB", "KiB/row", "stages"))
    for n in sizes:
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
            walls[(layout, n)] = wall
            per_row = (rss - size) * 1024 / n
            memory[(layout, n)] = per_row
            print("%-12s %9d %8.2f %11.0f %9.1f %9.1f %8.2f  %s%s%s" % (
                layout, n, wall, n / wall if wall else 0, rss, size, per_row, stages(err),
                "" if written == n else "  [written %d, exit %d]" % (written, rc),
                mark(n >= MEMORY_GOAL_ROWS and per_row > MEMORY_GOAL_KIB)))
            if baseline and n <= IDENTITY_MAX:
                diff = identical_run(LEDGRIX, baseline, src, work, identity_env(work))
                identity[(layout, n)] = diff
                print("%-12s %9d %8s %11s %9s %9s %8s  %s %s" % (
                    "  " + baseline_name, n, "", "", "", "", "", "QFX, stderr, exit",
                    "identical" if diff is None else "DIFFERENT: " + diff))
            cmds = [(name, cmd) for name, cmd in peer_commands(layout, src)
                    if shutil.which(cmd[0])]
            if layout == "iso" and n <= HLEDGER_MAX and shutil.which("hledger"):
                rules = src + ".rules"
                with open(rules, "w") as f:
                    f.write("skip 1\nfields date, description, amount\ndate-format %Y-%m-%d\n")
                cmds.append(("hledger", ["hledger", "-f", src, "--rules-file", rules, "print"]))
            for name, cmd in cmds:
                pw, prss, _, prc = timed(cmd)
                peers[(layout, n, name)] = pw
                print("%-12s %9d %8.2f %11.0f %9.1f %9s %8s  peer %s%s; ledgrix/%s = %.2f" % (
                    "  " + name, n, pw, n / pw if pw else 0, prss, "", "", name,
                    "" if prc == 0 else " (exit %d)" % prc, name, wall / pw if pw else 0))
            os.remove(src)
            if os.path.exists(out):
                os.remove(out)

    ow, orss, orc = one_line(work)
    print("%-12s %9s %8.2f %11s %9.1f %9d %8s  exit %d%s" % (
        "one-line", "-", ow, "", orss, ONE_LINE_MIB, "", orc, mark(ow > ONE_LINE_GOAL_S)))

    print("\nsummary: ledgrix/mlr (goal <= %.1f iso and dmy, <= %.1f other layouts), "
          "ledger/ledgrix (goal >= %.0f, iso),\n         growth 100 000 -> 1 000 000 rows "
          "(goal <= %.1f), KiB/row beyond the file (goal <= %.1f at 1 000 000)" % (
              MLR_GOAL["iso"], MLR_GOAL_OTHER, LEDGER_GOAL, GROWTH_GOAL, MEMORY_GOAL_KIB))
    for layout in LAYOUTS:
        parts = []
        for n in sizes:
            m = peers.get((layout, n, "mlr"))
            if m:
                r = walls[(layout, n)] / m
                parts.append("mlr@%d %.2f%s" % (n, r, "*" if r > MLR_GOAL.get(
                    layout, MLR_GOAL_OTHER) else ""))
            led = peers.get((layout, n, "ledger"))
            if led:
                r = led / walls[(layout, n)]
                parts.append("ledger@%d %.1fx%s" % (n, r, "*" if r < LEDGER_GOAL else ""))
        if (layout, 100000) in walls and (layout, 1000000) in walls:
            g = walls[(layout, 1000000)] / walls[(layout, 100000)]
            parts.append("growth %.1f%s" % (g, "*" if g > GROWTH_GOAL else ""))
        big = [n for n in sizes if n >= MEMORY_GOAL_ROWS]
        if big:
            k = memory[(layout, big[-1])]
            parts.append("mem %.2f KiB/row%s" % (k, "*" if k > MEMORY_GOAL_KIB else ""))
        print("  %-10s %s" % (layout, "  ".join(parts)))
    if "mlr" in missing or "ledger" in missing:
        print("  (ratios against %s missing: not installed)" %
              " and ".join(t for t in ("mlr", "ledger") if t in missing))
    print("  one line   %d MB refused in %.2f s%s (goal < %.0f s), %.0f MiB" % (
        ONE_LINE_MIB, ow, "*" if ow > ONE_LINE_GOAL_S else "", ONE_LINE_GOAL_S, orss))
    print("  * = over the goal")
    if baseline and corpus:
        found = corpus_identity(baseline, corpus, work)
        differ = sorted(k for k, v in found.items() if v is not None)
        print("\nidentity check against %s on the corpus (%d files, QFX, standard error, exit "
              "code): %s" % (baseline_name, len(found), "PASS" if not differ else "FAIL"))
        for k in differ:
            print("  %s: %s" % (k, found[k]))
    else:
        differ = []
    if not baseline:
        print("\nidentity check: not run (no baseline)")
        return 0
    checked = sorted(identity)
    if not checked:
        print("\nidentity check: not run (no size up to %d rows)" % IDENTITY_MAX)
        return 1 if differ else 0
    failed = [k for k in checked if identity[k] is not None]
    print("\nidentity check against %s (QFX byte for byte apart from DTSERVER, standard error, "
          "exit code), %s rows: %s" % (
        baseline_name, ", ".join(str(n) for n in sorted({k[1] for k in checked})),
        "PASS" if not failed else "FAIL"))
    for layout, n in failed:
        print("  %s %d: %s" % (layout, n, identity[(layout, n)]))
    if IDENTITY_MAX not in sizes:
        print("  (the goal names %d rows; run that size to check it)" % IDENTITY_MAX)
    return 1 if failed or differ else 0


if __name__ == "__main__":
    sys.exit(main())
