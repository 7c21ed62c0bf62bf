#!/usr/bin/env python3
"""Generates hostile statement inputs and runs the command-line converter on
each under a time and memory limit, printing PASS or FAIL per input.

    hostile_check.py LEDGRIX_BINARY [WORK_FOLDER]

Every case states what it expects:
  fail   - a clear message on stderr and a non-zero exit (1 or 2), no QFX
  either - a valid QFX with exit 0, or a message with a non-zero exit
A crash (signal), a run over the time limit or over the memory limit fails
every case; some cases check more (an old output file left untouched, no
file content leaking through an XML external entity)."""
import os
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

TIME_LIMIT = 30.0
MEMORY_LIMIT = 1 << 30  # address space, bytes

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"

STATEMENT = ("Date,Description,Amount\r\n"
             "01/02/2025,COFFEE SHOP,-4.50\r\n"
             "01/03/2025,SALARY ACME,2500.00\r\n"
             "01/04/2025,GROCERY STORE,-63.20\r\n")


# --------------------------------------------------------------- zip writing

def zip_entries(entries):
    """A zip archive from (name, compressed bytes, crc, uncompressed size,
    method) tuples; sizes as given, so a caller can state false ones."""
    out = bytearray()
    central = bytearray()
    for name, data, crc, size, method in entries:
        n = name.encode()
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0, crc, len(data),
                           size, len(n), 0) + n + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0, crc,
                               len(data), size, len(n), 0, 0, 0, 0, 0, offset) + n
    cd_offset = len(out)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central),
                       cd_offset, 0)
    return bytes(out)


def deflated(name, text):
    raw = text.encode() if isinstance(text, str) else text
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    data = c.compress(raw) + c.flush()
    return (name, data, zlib.crc32(raw), len(raw), 8)


def repeated_deflate(prefix, chunk, count, suffix):
    """Deflate data for prefix + chunk * count + suffix without compressing
    it all: the chunk's compressed form (ending on a full flush, so it needs
    no earlier data) is repeated. Returns (data, crc, size)."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    head = c.compress(prefix) + c.flush(zlib.Z_FULL_FLUSH)
    body = c.compress(chunk) + c.flush(zlib.Z_FULL_FLUSH)
    tail = c.compress(suffix) + c.flush()
    crc = zlib.crc32(prefix)
    for _ in range(count):
        crc = zlib.crc32(chunk, crc)
    crc = zlib.crc32(suffix, crc)
    return head + body * count + tail, crc & 0xFFFFFFFF, len(prefix) + len(chunk) * count + len(suffix)


def package(sheet_entry, shared=None, workbook=None):
    """An XLSX package around a given sheet entry."""
    entries = [
        deflated("_rels/.rels", '<?xml version="1.0"?><Relationships xmlns="%s"><Relationship Id="r1" '
                 'Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % (PKG, REL)),
        deflated("xl/workbook.xml", workbook or
                 '<?xml version="1.0"?><workbook %s xmlns:r="%s"><sheets><sheet name="S" sheetId="1" '
                 'r:id="rId1"/></sheets></workbook>' % (NS, REL)),
        deflated("xl/_rels/workbook.xml.rels",
                 '<?xml version="1.0"?><Relationships xmlns="%s"><Relationship Id="rId1" '
                 'Type="%s/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rS" '
                 'Type="%s/sharedStrings" Target="sharedStrings.xml"/></Relationships>' % (PKG, REL, REL)),
        sheet_entry,
    ]
    if shared is not None:
        entries.append(deflated("xl/sharedStrings.xml", shared))
    return zip_entries(entries)


def sheet_xml(rows_xml, head=""):
    return '<?xml version="1.0" encoding="UTF-8"?>%s<worksheet %s><sheetData>%s</sheetData></worksheet>' % (
        head, NS, rows_xml)


STATEMENT_ROWS = ('<row r="1"><c r="A1" t="inlineStr"><is><t>Date</t></is></c><c r="B1" t="inlineStr">'
                  '<is><t>Description</t></is></c><c r="C1" t="inlineStr"><is><t>Amount</t></is></c></row>'
                  '<row r="2"><c r="A2" t="inlineStr"><is><t>01/02/2025</t></is></c><c r="B2" t="inlineStr">'
                  '<is><t>COFFEE</t></is></c><c r="C2"><v>-4.5</v></c></row>')


def zip_bomb(uncompressed_mb, declared=None):
    prefix = ('<?xml version="1.0"?><worksheet %s><sheetData>' % NS).encode() + STATEMENT_ROWS.encode()
    chunk = b'<row><c t="inlineStr"><is><t>' + b"A" * 1000 + b"</t></is></c></row>"
    count = uncompressed_mb * 1024 * 1024 // len(chunk)
    data, crc, size = repeated_deflate(prefix, chunk, count, b"</sheetData></worksheet>")
    return package(("xl/worksheets/sheet1.xml", data, crc, declared if declared is not None else size, 8))


# --------------------------------------------------------------------- cases

def make_cases(work, binary):
    """(name, expectation, argv builder, extra check) per hostile input."""
    cases = []

    def file(name, data):
        path = os.path.join(work, "in", name)
        with open(path, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        return path

    def out(name):
        return os.path.join(work, "out", name)

    def convert(name, expect, inputs, profile=None, check=None, output=None, pre=None,
                fsize=False):
        o = output or out(name + ".qfx")
        argv = [binary] + ([profile] if profile else []) + inputs + [o]
        cases.append((name, expect, argv, o, check, pre, fsize))

    # Workbooks.
    convert("xlsx-zip-bomb-1gb", "either", [file("bomb1g.xlsx", zip_bomb(1024))])
    convert("xlsx-zip-bomb-500mb", "either", [file("bomb500.xlsx", zip_bomb(500))])
    convert("xlsx-zip-bomb-lying-size", "either", [file("bomblie.xlsx", zip_bomb(700, declared=4096))])
    laughs = ('<!DOCTYPE lolz [<!ENTITY lol "lololololololololol">'
              + "".join('<!ENTITY lol%d "%s">' % (i, ("&lol%d;" % (i - 1) if i > 1 else "&lol;") * 10)
                        for i in range(1, 10)) + "]>")
    convert("xlsx-entity-expansion", "either",
            [file("laughs.xlsx", package(deflated("xl/worksheets/sheet1.xml", sheet_xml(
                STATEMENT_ROWS + '<row r="3"><c r="B3" t="inlineStr"><is><t>&lol9;</t></is></c></row>',
                laughs))))])
    secret = os.path.join(work, "secret.txt")
    with open(secret, "w") as f:
        f.write("TOPSECRETVALUE")

    def no_secret(o, _err):
        if os.path.exists(o) and b"TOPSECRETVALUE" in open(o, "rb").read():
            return "external entity content reached the output"
        return None

    xxe = '<!DOCTYPE x [<!ENTITY xxe SYSTEM "file://%s">]>' % secret
    convert("xlsx-external-entity", "either",
            [file("xxe.xlsx", package(deflated("xl/worksheets/sheet1.xml", sheet_xml(
                STATEMENT_ROWS + '<row r="3"><c r="B3" t="inlineStr"><is><t>&xxe;</t></is></c></row>',
                xxe))))], check=no_secret)
    convert("xlsx-external-entity-shared-strings", "either",
            [file("xxe2.xlsx", package(deflated("xl/worksheets/sheet1.xml", sheet_xml(
                STATEMENT_ROWS + '<row r="3"><c r="B3" t="s"><v>0</v></c></row>')),
                shared='<?xml version="1.0"?>%s<sst %s><si><t>&xxe;</t></si></sst>' % (xxe, NS)))],
            check=no_secret)
    convert("xlsx-million-columns", "either",
            [file("wide.xlsx", package(deflated("xl/worksheets/sheet1.xml",
                '<?xml version="1.0"?><worksheet %s><dimension ref="A1:XFD1048576"/><sheetData>' % NS
                + STATEMENT_ROWS
                + '<row r="3" spans="1:16384"><c r="XFD3"><v>1</v></c><c r="ZZZZZZZ3"><v>2</v></c></row>'
                + '<row r="99999999"><c r="A99999999" t="inlineStr"><is><t>x</t></is></c>'
                + '<c r="XFC99999999"><v>3</v></c></row>'
                + "".join('<row r="%d"><c r="XFD%d"><v>%d</v></c></row>' % (r, r, r) for r in range(4, 20000))
                + "</sheetData></worksheet>")))])
    convert("xls-garbage", "fail", [file("garbage.xls", b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\xff" * 4096)])
    # Damaged workbooks the fuzzer found against the former BIFF library: the
    # own cell reader reads what is sound in them or refuses them.
    kept = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data",
                        "fuzz-regressions", "fuzz_xls")
    for name in ("freexl-stated-dimensions-leak.xls", "freexl-format-string-longer-than-its-record.xls"):
        with open(os.path.join(kept, name), "rb") as f:
            convert("xls-" + name[:-4], "either", [file(name, f.read())])
    convert("xlsx-not-a-zip", "fail", [file("notzip.xlsx", b"PK\x03\x04" + b"\x00" * 100)])

    # Text files.
    line = b"01/02/2025,COFFEE,-4.50," * (50 * 1024 * 1024 // 24)
    convert("csv-50mb-single-line", "either", [file("oneline.csv", line)])
    convert("csv-nul-bytes", "fail", [file("nul.csv", b"\x00" * (8 * 1024 * 1024))])
    utf16 = b"\xff\xfe" + STATEMENT.encode("utf-16-le") + "\U0001F600".encode("utf-16-le")[:3]
    convert("csv-truncated-utf16", "either", [file("utf16.csv", utf16)])
    convert("csv-truncated-utf16-no-bom", "either",
            [file("utf16nobom.csv", STATEMENT.encode("utf-16-le")[:-1])])
    bad = STATEMENT.encode().replace(b"COFFEE", b"CAF\xc3\x28\xc0\x80\xed\xa0\x80\xf5\x80\x80\x80\xff")
    convert("csv-invalid-utf8", "either", [file("badutf8.csv", bad + b"\xe2\x82")])
    header = ",".join(["Date", "Description", "Amount"] + ["Col%d" % i for i in range(9997)])
    rows = "\r\n".join(",".join(["01/%02d/2025" % (1 + r % 28), "SHOP %d" % r, "-%d.25" % r]
                                + [str(i) for i in range(9997)]) for r in range(1, 201))
    convert("csv-10000-columns", "either", [file("wide.csv", header + "\r\n" + rows + "\r\n")])
    convert("csv-10000-columns-no-header", "either",
            [file("wide2.csv", "\r\n".join(",".join(["%d.5" % i for i in range(10000)]) for _ in range(50)))])

    # Profiles and language files with absurd values.
    convert("profile-absurd-values", "either", [file("stmt.csv", STATEMENT)], profile="Absurd")
    convert("profile-absurd-start-line", "either", [file("stmt2.csv", STATEMENT)], profile="FarAway")
    convert("language-file-absurd", "either", [file("stmt3.csv", STATEMENT)],
            pre=lambda env: use_language(env, "zz"))

    # Missing, vanished and unreadable inputs.
    convert("input-missing", "fail", [os.path.join(work, "in", "does-not-exist.csv")])
    convert("input-is-a-folder", "fail", [os.path.join(work, "in")])
    os.symlink(os.path.join(work, "gone.csv"), os.path.join(work, "in", "dangling.csv"))
    convert("input-dangling-link", "fail", [os.path.join(work, "in", "dangling.csv")])
    fifo = os.path.join(work, "in", "fifo.csv")
    os.mkfifo(fifo)
    convert("input-fifo-without-writer", "fail", [fifo])

    # Outputs that cannot be written.
    stmt = file("good.csv", STATEMENT)
    convert("output-missing-folder", "fail", [stmt],
            output=os.path.join(work, "out", "no", "such", "folder", "x.qfx"))
    plain = file("plain.txt", "just a file")
    convert("output-under-a-file", "fail", [stmt], output=os.path.join(plain, "x.qfx"))
    convert("output-is-a-folder", "fail", [stmt], output=os.path.join(work, "out", "folder.qfx"),
            pre=lambda env: os.makedirs(os.path.join(work, "out", "folder.qfx"), exist_ok=True))

    # An existing output survives a conversion that fails or a save that fails.
    def keeper(name):
        path = out(name)

        def pre(env):
            with open(path, "wb") as f:
                f.write(b"PREVIOUS OUTPUT")

        def check(o, _err):
            if not os.path.exists(o):
                return "the existing output file was removed"
            if open(o, "rb").read() != b"PREVIOUS OUTPUT":
                return "the existing output file was changed"
            return None
        return path, pre, check

    o, pre, check = keeper("kept-on-failed-conversion.qfx")
    convert("existing-output-failed-conversion", "fail", [file("empty.csv", b"\x00" * 64)],
            output=o, pre=pre, check=check)
    o, pre, check = keeper("kept-on-missing-input.qfx")
    convert("existing-output-missing-input", "fail", [os.path.join(work, "in", "nope.csv")],
            output=o, pre=pre, check=check)
    big = "Date,Description,Amount\r\n" + "".join(
        "01/%02d/2025,SHOP NUMBER %d,-%d.25\r\n" % (1 + r % 28, r, r) for r in range(1, 400))
    o, pre, check = keeper("kept-on-failed-save.qfx")
    convert("existing-output-failed-save", "fail", [file("big.csv", big)], output=o,
            pre=pre, check=check, fsize=True)
    return cases


def use_language(env, code):
    folder = os.path.join(env["XDG_CONFIG_HOME"], "Quorvex")
    with open(os.path.join(folder, "Ledgrix.ini"), "w") as f:
        f.write("[main]\nlanguage=%s\n" % code)


def write_settings(config):
    folder = os.path.join(config, "Quorvex")
    profiles = os.path.join(folder, "CSV Mappings")
    os.makedirs(profiles, exist_ok=True)
    absurd = ["DATE=" + "D" * 100000, "AMOUNT=Amount", "MEMO=Description", "HASHEADER=maybe",
              "FIELDSEPARATOR=", "STARTLINE=-2147483648", "SPLITCOUNT=2147483647",
              "SPLIT1=Amount", "SPLITCATEGORY99999=x", "OUTPUTCURRENCY=" + "X" * 5000,
              "OUTPUTACCOUNTID=" + "9" * 10000, "=", "==", "\x00\x01\x02=\x03"]
    with open(os.path.join(profiles, "Absurd.csvmap"), "w", encoding="utf-8") as f:
        f.write("\r\n".join(absurd) + "\r\n")
    with open(os.path.join(profiles, "FarAway.csvmap"), "w") as f:
        f.write("DATE=Date\r\nAMOUNT=Amount\r\nSTARTLINE=2147483647\r\nHASHEADER=1\r\n"
                "SPLITCOUNT=-5\r\nFIELDSEPARATOR=,,,,\r\n")
    lines = ["[TfmMain]", "99999999999999=overflow", "-1=negative", "65536=just over",
             "10003=" + "B" * 200000, "[" * 5000, "]]]]", "[TfmMain", "=", "x" * 300000,
             "[---default---]", "10004=\x00\x01", "[TfmFiDir]"] + ["%d=v" % i for i in range(50000)]
    with open(os.path.join(folder, "zz.lng"), "w", encoding="utf-8") as f:
        f.write("\ufeff" + "\n".join(lines))


def run(argv, env, fsize=False):
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        if fsize:
            # Writing past 1 KiB fails (the signal is ignored, so write() reports it).
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024))
    start = time.monotonic()
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        p = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                             preexec_fn=limit)
        timed_out = False
        while True:
            pid, status, usage = os.wait4(p.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() - start > TIME_LIMIT:
                timed_out = True
                p.kill()
                pid, status, usage = os.wait4(p.pid, 0)
                break
            time.sleep(0.02)
        p.returncode = 0  # reaped here; keep Popen from waiting again
        elapsed = time.monotonic() - start
        rc = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        return (rc, timed_out, elapsed, usage.ru_maxrss // 1024, out.read().decode("utf-8", "replace"),
                err.read().decode("utf-8", "replace"))


def valid_qfx(path):
    try:
        data = open(path, "rb").read()
    except OSError:
        return False
    return data.startswith(b"OFXHEADER:100") and b"</OFX>" in data


def main():
    binary = os.path.abspath(sys.argv[1])
    work = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="ledgrix-hostile-")
    shutil.rmtree(work, ignore_errors=True)
    for d in ("in", "out", "config"):
        os.makedirs(os.path.join(work, d))
    print("generating inputs in %s" % work, flush=True)
    cases = make_cases(work, binary)
    failures = 0
    for case in cases:
        name, expect, argv, output, check, pre, fsize = case
        env = dict(os.environ)
        env["XDG_CONFIG_HOME"] = os.path.join(work, "config", name)
        env["HOME"] = env["XDG_CONFIG_HOME"]
        env.pop("LEDGRIX_TIMINGS", None)
        write_settings(env["XDG_CONFIG_HOME"])
        if pre:
            pre(env)
        rc, timed_out, elapsed, peak, _out, err = run(argv, env, fsize)
        problems = []
        if timed_out:
            problems.append("over %ds" % TIME_LIMIT)
        elif rc < 0:
            problems.append("killed by signal %d" % -rc)
        elif rc not in (0, 1, 2):
            problems.append("exit %d" % rc)
        else:
            written = rc == 0 and valid_qfx(output)
            if expect == "fail" and rc == 0:
                problems.append("reported success")
            if rc == 0 and not written:
                problems.append("exit 0 without a valid QFX")
            if rc != 0 and not err.strip():
                problems.append("no message")
        if check:
            msg = check(output, err)
            if msg:
                problems.append(msg)
        first = (err.strip().splitlines() or [""])[0][:90]
        verdict = "FAIL" if problems else "PASS"
        failures += bool(problems)
        print("%s %-40s exit %-3s %5.1fs %5d MB  %s%s" % (
            verdict, name, rc, elapsed, peak, "; ".join(problems) + (" | " if problems else ""), first),
            flush=True)
    print("%d passed, %d failed" % (len(cases) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
