#!/usr/bin/env python3
"""The fuzz targets' corpora.

  fuzz.py seeds                 writes the seed inputs into corpus/TARGET/
  fuzz.py replay --target BIN --corpus DIR --work DIR
                                runs every saved input once, then fuzzes a
                                little from them (a fixed seed and number of
                                runs, so that the test does the same each time)
  fuzz.py keep --target BIN --corpus DIR --found DIR...
                                merges what long runs found into the saved
                                corpus, keeping only inputs that reach new edges

An input is the byte layout FuzzMachine.cpp reads; the seeds say it in
Python so that a reader can see what each one sets up.
"""
import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")

# Fresh fuzzing inside the test run: few enough runs to stay within seconds.
REPLAY_RUNS = 1500
REPLAY_SECONDS = 4
TIMEOUT_SECONDS = 10  # one input: a hang is a finding
MAX_LEN = 4096

NAME_CHARACTERS = b"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-$~!#%&@^'(){}\x80\xE1"
FILE_SERVICES = {"open": 0, "create": 1, "close": 2, "read": 3, "write": 4, "delete": 5,
                 "rename": 6, "attributes": 7, "findfirst": 8, "filetime": 9}
DOS_VERSIONS = {"5.00": 0, "3.30": 1, "3.00": 2, "2.11": 3, "2.10": 4, "2.01": 5, "2.00": 6, "6.22": 7}
WEEKDAYS = {"sun": 0, "mon": 1, "tue": 2, "wed": 3, "thu": 4, "fri": 5, "sat": 6}  # 20 Dec 2026 is a Sunday
ARCHIVE, READ_ONLY, HIDDEN, SYSTEM, VOLUME, DIRECTORY = 0x20, 0x01, 0x02, 0x04, 0x08, 0x10


def packed(year, month, day, hour=0, minute=0, second=0):
    date = (year - 1980) << 9 | month << 5 | day
    return date << 16 | hour << 11 | minute << 5 | second // 2


def tail(text, length=None):
    data = text.encode("latin-1")
    return bytes([len(data) if length is None else length]) + data


def machine(dos="5.00", today="mon", stdout_file=False, stdout_fail=None, break_at=0, memory=0, video=0,
            ems=None, prtsc=0, drive_a=None, drive_d=None, current=None):
    output = 1 if stdout_file else 0
    if stdout_fail is not None:
        accepted, error = stdout_fail
        output |= 2 | (accepted // 8) << 2 | (0x80 if error else 0)
    ems_byte, free, total = 0, 0, 0
    if ems is not None:
        free, total = ems
        ems_byte = 1
    drives = 0
    if drive_a is not None:
        drives |= 1 | (2 if "not ready" in drive_a else 0) | (4 if "protected" in drive_a else 0)
    d = (512, 4, 20000, 0)
    if drive_d is not None:
        d = drive_d[:4]
        drives |= 8 | (0x10 if len(drive_d) > 4 and drive_d[4] == "removable" else 0)
    drives |= {None: 0, "A": 0x20, "D": 0x40}[current]
    return (bytes([DOS_VERSIONS[dos], WEEKDAYS[today], output, break_at, memory, video, ems_byte])
            + struct.pack("<HH", free, total) + bytes([prtsc, drives])
            + struct.pack("<HBHH", *d))


def name(text):
    base, _, ext = text.partition(".")
    shape = (len(base) - 1) | len(ext) << 3
    return bytes([shape]) + bytes(NAME_CHARACTERS.index(c) for c in (base + ext).encode("latin-1"))


def text(value, limit):
    data = value.encode("latin-1")
    assert len(data) <= limit
    return bytes([len(data)]) + data


def files(entries=(), current=0, path="C:\\", dpath="", program="", flag=None):
    """entries: (parent index, attributes, NAME.EXT, size code, stamp); index 0 is C:\\, then each
    directory in the order given."""
    out = bytes([len(entries)])
    for parent, attributes, entry, size, stamp in entries:
        out += bytes([parent, attributes]) + name(entry) + bytes([size]) + struct.pack("<I", stamp)
    out += bytes([current]) + text(path, 60) + text(dpath, 60) + text(program, 80)
    if flag is None:
        out += bytes([0])
    else:
        where, code = flag
        out += bytes([1 | (2 if where == "root" else 0), code])
    return out


def keys(ahead=(), late=()):
    words = list(ahead) + list(late)
    return bytes([len(words), len(ahead)]) + b"".join(struct.pack("<H", w) for w in words)


def faults(*calls):
    out = bytes([len(calls)])
    for service, error, nth, short in calls:
        out += bytes([FILE_SERVICES[service], error, nth - 1, short])
    return out


def key(c):
    return ord(c)


ESC, CTRL_C, F1, ENTER = 0x011B, 0x2E03, 0x3B00, 0x1C0D
NEW, OLD = packed(2024, 5, 1, 10, 20, 30), packed(2020, 1, 1, 8)


def tool(tail_text, *, m=None, f=None, k=None, x=None, length=None):
    return (tail(tail_text, length) + (m or machine()) + (f or files()) + (k or keys()) + (x or faults()))


def screen(seed=0x41, step=3, row=5, column=0, shape=0x0607):
    return bytes([seed, step, row, column]) + struct.pack("<H", shape)


def user(*steps):
    """steps: ("key", word), ("mouse", events, buttons, column, row), ("click", right, column, row), ("wait", looks)."""
    out = bytes([len(steps)])
    for step in steps:
        kind = step[0]
        if kind == "key":
            out += bytes([0]) + struct.pack("<HH", step[1], 0)
        elif kind == "mouse":
            out += bytes([1]) + struct.pack("<HH", step[1], step[2]) + bytes([step[3] - 1, step[4] - 1])
        elif kind == "click":
            out += bytes([2]) + struct.pack("<HH", 1 if step[1] else 0, 0) + bytes([step[2] - 1, step[3] - 1])
        else:
            out += bytes([3]) + struct.pack("<HH", step[1], 0)
    return out


CLOKEX_PROGRAMS = ["C:\\COMMAND.COM", "C:\\RUN.COM", "C:\\RUN.EXE", "C:\\DOS\\RUN.COM", "C:\\DOS\\RUN.EXE",
                   "C:\\DOS\\X.EXE", "C:\\X.COM", "A:\\RUN.EXE", "D:\\RUN.COM", "C:\\WORK\\RUN.EXE"]
LOAD_ERRORS = [5, 10, 11, 2, 3, 8]


def clokex(tail_text, at=(12, 0, 0), programs=(), steps=(), m=None, f=None, x=None):
    """at: the time the machine starts at; programs: (full name, "code" N | "ctrl-c" N | "resident" N
    | "refused" DOS error, paragraphs needed)."""
    hour, minute, second = at
    time = bytes([0x80, 0, second]) if (hour, minute) == (23, 59) else bytes([hour, minute, second])
    out = tail(tail_text) + (m or machine()) + (f or files(path="C:\\DOS")) + time + screen()
    out += bytes([len(programs)])
    for full, (how, value), paragraphs in programs:
        index = CLOKEX_PROGRAMS.index(full)
        if how == "refused":
            out += bytes([index, 0xC0 + LOAD_ERRORS.index(value), 0]) + struct.pack("<H", 0)
        else:
            kind = {"code": 0, "ctrl-c": 1, "resident": 2}[how]
            out += bytes([index, kind, value]) + struct.pack("<H", paragraphs << 4 | 3)
    return out + user(*steps) + (x or faults())


def rigscan(tail_text, cpu=0x39, equipment=0x4021, kb=640, hard_disks=0, extended=0, facts=0, model=0xFC,
            date=b"12/20/26", ports=(), mouse=None, xms=(0, 0), desqview=0, video=0, steps=(), m=None):
    out = tail(tail_text) + (m or machine()) + struct.pack("<HHHBHB", cpu, equipment, kb, hard_disks, extended,
                                                           facts) + bytes([model]) + date
    port_values = dict(ports)
    for port in (0x201, 0x3FA, 0x2FA, 0x3EA, 0x2EA):
        values = port_values.get(port, [])
        out += bytes([len(values)]) + bytes(values)
    if facts & 2:
        out += bytes([10])
    if facts & 8:
        kind, buttons, major, minor, irq, states = mouse
        out += bytes([kind, buttons, major, minor, irq, len(states) - 1]) + bytes(states)
    out += struct.pack("<HHHB", xms[0], xms[1], desqview, video)
    return out + screen() + user(*steps)


def vqguide(tail_text, help_bytes, steps=(), mouse=True, m=None, f=None, x=None, signature=False):
    out = tail(tail_text) + (m or machine(stdout_file=True)) + (f or files())
    out += bytes([1 if signature else 0, 0]) + struct.pack("<H", len(help_bytes)) + help_bytes + bytes([0])
    out += bytes([1 if mouse else 0]) + screen() + (x or faults()) + user(*steps)
    return out


def helpfile(topic, help_bytes, x=None):
    return text(topic, 40) + bytes([0]) + struct.pack("<H", len(help_bytes)) + help_bytes + (x or faults())


def work_tree():
    # C:\WORK (1) current, with C:\WORK\SUB (2) and C:\DST (3)
    return [(0, DIRECTORY, "WORK", 0, NEW), (1, DIRECTORY, "SUB", 0, NEW), (0, DIRECTORY, "DST", 0, NEW),
            (1, ARCHIVE, "A.BAK", 10, NEW), (1, ARCHIVE | HIDDEN, "B.BAK", 20, OLD),
            (1, READ_ONLY, "C.BAK", 3, NEW), (1, SYSTEM, "D.BAK", 4, NEW), (1, ARCHIVE, "X.TXT", 200, NEW),
            (1, ARCHIVE, "BIG.DAT", 0xFC, NEW), (3, ARCHIVE, "A.BAK", 10, OLD), (3, ARCHIVE, "X.TXT", 250, NEW),
            (2, ARCHIVE, "IN.DAT", 7, OLD)]


def seeds():
    tree = files(work_tree(), current=1)
    flagged = files(work_tree(), current=1, flag=("root", 0))
    ems = machine(ems=(64, 128))
    yes, no = key("Y"), key("n")
    s = {}
    s["snapkey"] = [tool(t, m=machine(prtsc=p)) for t, p in
                    [("", 0), (" ON", 1), (" OFF", 0), (" on", 7), (" X", 0), (" ON OFF", 0), ("\tOFF\r", 1)]]
    s["snapkey"] += [tool(" OFF", m=machine(dos="2.00")), tool(" ON", m=machine(stdout_fail=(8, 0)))]
    s["weekpick"] = [tool(t, m=machine(today=d)) for t, d in
                     [(" MON TUE WED THU FRI /V", "mon"), (" SAT SUN", "mon"), (" /?", "sun"), (" /X", "fri"),
                      (" mon /v", "mon"), (" T /V", "tue"), ("", "wed"), (" SUNDAY MONDAYS /V", "sun")]]
    s["weekpick"] += [tool(" MON /V", m=machine(dos="2.01")), tool(" MON /V", m=machine(break_at=2))]
    s["pagprobe"] = [tool(t, m=m) for t, m in
                     [("", ems), (" 1024", ems), (" 64K", ems), (" /?", ems), (" /X", machine()),
                      (" 99999", machine(ems=(4096, 4096))), (" 16", machine(ems=(1, 1))), (" 0", machine()),
                      (" 1 2", ems)]]
    a_drive = machine(drive_a="diskette", drive_d=(512, 64, 65535, 100))
    s["volscan"] = [tool(t, m=m) for t, m in
                    [("", machine()), (" A:", a_drive), (" a:", machine(drive_a="not ready")), (" D:", a_drive),
                     (" /?", machine()), (" Q:", machine()), (" 1:", machine()), (" C: D:", machine()),
                     ("", machine(dos="2.10", drive_d=(2048, 128, 65535, 0), current="D")),
                     (" CC", machine()), (" C:", machine(stdout_file=True))]]
    s["shredix"] = [tool(t, f=tree, k=kk) for t, kk in
                    [(" A.BAK", keys(late=[yes])), (" A.BAK /NC", None), (" X.TXT /DOD /NC", None),
                     (" a.bak /ND", keys(ahead=[no])), (" *.BAK", None), (" C.BAK /NC", None),
                     (" NONE.TXT", None), (" /?", None), (" A.BAK B.BAK", None), (" /X", None),
                     (" BIG.DAT /DOD", keys(ahead=[0x1E00], late=[yes])), (" A.BAK", keys(late=[ESC])),
                     (" SUB\\IN.DAT /NC", None), (" BIG.DAT /NC /ND", None)]]
    s["shredix"] += [tool(" X.TXT /DOD /NC", f=tree, x=faults(("read", 0, 1, 0))),
                     tool(" X.TXT /NC", f=tree, x=faults(("write", 0, 1, 17))),
                     tool(" A.BAK /NC", f=tree, x=faults(("delete", 5, 1, 0))),
                     tool(" A.BAK /NC", f=tree, x=faults(("open", 32, 1, 0)))]
    s["hide"] = [tool(t, f=tree, k=kk) for t, kk in
                 [(" *.BAK", None), (" *.BAK /U", None), (" *.* /L /S", None), (" *.BAK /P", keys(late=[yes, no, ESC])),
                  (" /?", None), ("", None), (" *.BAK /X", None), (" SUB /S /P", keys(ahead=[F1], late=[yes])),
                  (" C:\\WORK\\*.* A:*.* /L", None), (" *.BAK /U /P", keys(late=[CTRL_C])), (" ..\\*.* /S /U", None)]]
    s["hide"] += [tool(" *.BAK", f=tree, x=faults(("attributes", 5, 2, 0))),
                  tool(" *.*", f=tree, m=machine(memory=1)),
                  tool(" *.BAK /P", f=tree, m=machine(stdout_file=True), k=keys(late=[yes, yes, yes]))]
    s["mirrix"] = [tool(t, f=ff, k=kk) for t, ff, kk in
                   [(" *.BAK C:\\DST", tree, None), (" C:\\WORK C:\\DST /TEST", tree, None),
                    (" *.* \\DST /P", tree, keys(late=[yes, no, ESC, yes, CTRL_C])),
                    (" *.BAK \\DST /F:RO", flagged, None), (" *.* \\DST /SORT:NAME /S /E", tree, None),
                    (" *.* \\DST /SORT:SIZE /TEST", tree, None), (" *.* \\DST /SORT:EXT /D /F", tree, None),
                    (" *.* \\DST /SORT:DATE /TEST /F:X", flagged, None), (" X.TXT", tree, None),
                    (" X.TXT X.TXT", tree, None), (" *.XYZ", tree, None), ("", tree, keys(late=[F1])),
                    (" a b c /PE", tree, keys(late=[key("x")])), (" /SORT:SIZE /SORT:DATE", tree, None),
                    (" SUB\\*.* ..\\DST\\NEW.DAT", tree, None), (" *.* \\DST\\*.*", tree, None)]]
    s["mirrix"] += [tool(" *.* \\DST /PE", f=tree, k=keys(late=[key("r"), key("b"), key("a")]),
                         x=faults(("create", 5, 1, 0), ("write", 0, 1, 3))),
                    tool(" *.BAK \\DST /F", f=tree, x=faults(("rename", 5, 1, 0))),
                    tool(" *.* \\DST /F", f=tree, x=faults(("read", 29, 1, 0), ("filetime", 5, 2, 0))),
                    tool(" BIG.DAT A:\\", f=tree, m=machine(drive_a="diskette")),
                    tool(" BIG.DAT A:\\ /PE", f=tree, m=machine(drive_a="not ready"), k=keys(late=[key("b")])),
                    tool(" *.* \\DST /F", f=tree, m=machine(memory=40))]
    s["cmdline"] = [tail(t, n) + bytes([m]) for t, n, m in
                    [("", None, 0), (" /A/B", None, 0), (" FILE.TXT/X", None, 0), (" mon /v tue", None, 0),
                     (" / X", None, 0), (" //", None, 0), ("\tone\ttwo  three", None, 0), (' "a b"', None, 0),
                     (" /sort:name \x84\x94", None, 0), ("/" * 127, 127, 0), (" " * 126 + "A/B", 130, 0),
                     ("/" * 60, None, 2), (" a\rb\x00c", None, 0), ("x" * 127, 255, 0)]]
    names = [b"C:\\DATA\\REPORT.TXT", b"c:\\data\\report.txt", b"..\\..\\X", b"A:NAME.TXT", b"FLAG.EXE",
             b"C:", b"C:\\", b"\\WORK\\SUB\\", b"WORK/SUB/../A.BAK", b"NAME", b".", b"D:..\\.", b"C:\\" + b"ABCDEFGH\\" * 20,
             b"Z:\\X.Y.Z", b"A.BAK", b"SUB", b"  X  ", b"WORK\\*.*"]

    def path_input(group, m=None, f=None, x=None):
        out = (m or machine(drive_a="diskette")) + (f or files(work_tree(), current=1, path="C:\\WORK;C:\\DST",
                                                             dpath="C:\\WORK\\SUB", program="C:\\DST\\TOOL.EXE"))
        out += x or faults()
        out += bytes([len(group)])
        for i, n in enumerate(group):
            out += bytes([len(n)]) + n + bytes([30 + i * 7, i % 8])
        return out

    s["filepath"] = [path_input(names[i:i + 6]) for i in range(0, len(names), 6)]
    s["filepath"] += [path_input([b"A:\\X", b"A:", b"A:\\"], m=machine(drive_a="not ready")),
                      path_input([b"X.TXT", b"C:\\DST\\X.TXT"], x=faults(("create", 5, 1, 0))),
                      path_input([b"C:\\WORK\\X.TXT", b"C:\\DST\\Y.TXT", b"C:\\DST\\Y.TXT"]),
                      path_input([b"\xff" * 255, b"C:" + b"\\" * 200, b"/" * 3])]
    run_here = [("C:\\RUN.COM", ("code", 7), 0x10)]
    midnight_run = [("C:\\DOS\\RUN.EXE", ("code", 3), 0x10), ("C:\\COMMAND.COM", ("code", 0), 0x10)]
    s["clokex"] = [clokex(t, at=a, programs=p, steps=st) for t, a, p, st in
                   [(" 12:00 RUN", (12, 0, 0), run_here, ()), (" 12:00 run /x", (12, 0, 0), run_here, [("key", ENTER)]),
                    (" 00:00 RUN A B", (23, 59, 57), midnight_run, [("wait", 200)]),
                    (" 23:59 ECHO Done", (23, 59, 30), midnight_run, [("wait", 1000)]),
                    (" 12:01 RUN", (12, 0, 58), run_here, [("wait", 100), ("wait", 100)]),
                    (" 13:00 RUN", (12, 0, 0), run_here, [("key", 0x1B00), ("key", ESC)]),
                    (" 11:00 RUN", (12, 0, 0), run_here, [("key", key("x"))]),
                    (" 12:00 RUN.EXE", (12, 0, 0), [("C:\\RUN.EXE", ("refused", 11), 0)], ()),
                    (" 12:00 X", (12, 0, 0), [("C:\\X.COM", ("refused", 10), 0), ("C:\\COMMAND.COM", ("code", 1), 0)], ()),
                    (" 12:00 RUN", (12, 0, 0), [("C:\\RUN.COM", ("code", 0), 0xFFF)], ()),
                    (" 12:00 RUN", (12, 0, 0), [("C:\\RUN.COM", ("resident", 9), 0x20)], ()),
                    (" 12:00 RUN", (12, 0, 0), [("C:\\RUN.COM", ("ctrl-c", 0), 0x20)], ()),
                    (" 12:00 NOWHERE", (12, 0, 0), (), ()), (" /?", (12, 0, 0), (), ()),
                    (" 24:00 X", (12, 0, 0), (), ()), (" 12:60 X", (12, 0, 0), (), ()), (" 12:00", (12, 0, 0), (), ()),
                    ("", (12, 0, 0), (), ()), (" 1:2 X", (12, 0, 0), (), ()), (" :30 X", (12, 0, 0), (), ())]]
    s["clokex"] += [clokex(" 12:00 RUN", programs=run_here, m=machine(memory=m)) for m in (1, 20, 60)]
    s["clokex"] += [clokex(" 12:00 RUN", programs=run_here, m=machine(stdout_file=True)),
                    clokex(" 12:00 RUN", programs=run_here, m=machine(video=0x10)),
                    clokex(" 12:00 RUN", programs=run_here, m=machine(dos="2.00"))]
    s["rigscan"] = [rigscan(t) for t in ["", " /P", " /?", " /X", " /P /Q", " P"]]
    s["rigscan"] += [rigscan("", cpu=0x00, kb=256, model=0xFF, date=b"\x01\x02ABCDEFG"),
                     rigscan("", cpu=0x117, hard_disks=2, extended=15360, facts=0x3A, ports=[(0x201, [0xF0, 0xF0, 0xF3])],
                             mouse=(4, 3, 6, 26, 0, [0, 1]), xms=(2048, 4096)),
                     rigscan(" /P", facts=0x48, mouse=(0, 2, 8, 20, 4, [1, 0]), desqview=0x0002,
                             steps=[("click", False, 10, 10)]),
                     rigscan("", facts=0x80, video=0x01, m=machine(stdout_file=True)),
                     rigscan("", facts=0x80, video=0x16, m=machine(stdout_file=True)),
                     rigscan("", equipment=0xFFFF, ports=[(0x3FA, [0x01]), (0x2FA, [0xC2]), (0x201, [0xFF])])]
    with open(os.path.join(HERE, "..", "..", "tools", "vqguide", "VQGUIDE.HLP"), "rb") as real:
        guide = real.read()[:2900]
    small = (b"\\\\HELPFILE// tests\r\n.MAIN Main help\r\n" + b"".join(b"Line %d\r\n" % i for i in range(20)) +
             b".COPY Copying\r\nHow.\r\n.CLOCK Clock\r\nTick.\r\n")
    down, pgdn, end, tab = 0x5000, 0x5100, 0x4F00, 0x0F09
    s["vqguide"] = [vqguide(t, b, steps=st) for t, b, st in
                    [("", guide, ()), (" MIRRIX", guide, [("key", pgdn), ("key", pgdn), ("key", ESC)]),
                     ("", small, [("key", down), ("key", ENTER), ("key", key("t")), ("key", end)]),
                     (" /NX", small, [("click", False, 30, 11), ("click", False, 36, 15), ("click", True, 40, 3)]),
                     (" COPY", small, [("key", tab), ("key", ENTER), ("click", False, 29, 12), ("click", False, 64, 17)]),
                     (" /?", small, ()), (" /Q", small, ()), (" NONE", small, ()),
                     ("", b"\\\\HELPFILE//\r\nno topics\r\n", ()), ("", b"NOT A HELP FILE\r\n", ()),
                     ("", b"", ()), ("", small + b"\x1a.LATE After\r\n", [("mouse", 3, 1, 20, 20), ("mouse", 5, 0, 20, 21)])]]
    s["vqguide"] += [vqguide("", small, m=machine(memory=m, stdout_file=True)) for m in (30, 60, 90)]
    s["vqguide"] += [vqguide("", small, m=machine(video=0x12, stdout_file=True)),
                     vqguide(" COPY", small, x=faults(("open", 2, 1, 0))),
                     vqguide("", small, x=faults(("read", 5, 2, 0))), vqguide("", small, x=faults(("open", 5, 2, 0)))]
    s["helpfile"] = [helpfile(t, b) for t, b in
                     [("MAIN", small), ("clock", small), ("", small), ("NONE", guide), ("MIRRIX", guide),
                      ("MAIN", b"\\\\HELPFILE//"), ("X", b"\\\\HELPFILE//\n.X\n" + b"y" * 300 + b"\n" * 120),
                      ("MAIN", b"\\\\HELPFILEX//\r\n.MAIN\r\n"), ("A", b"\\\\HELPFILE//\r\n" + b".A\r\n" * 130)]]
    s["helpfile"] += [helpfile("MAIN", guide, x=faults(("read", 5, 2, 0))), helpfile("MAIN", small, x=faults(("open", 2, 1, 0)))]
    # Well-formed files: any bytes behind shape 2 describe one.
    s["helpfile"] += [bytes([0, 2]) + bytes((i * step) % 251 for i in range(1200)) for step in (7, 13, 101)]
    for target, inputs in s.items():
        folder = os.path.join(CORPUS, target)
        os.makedirs(folder, exist_ok=True)
        for data in inputs:
            assert len(data) <= MAX_LEN
            digest = hashlib.sha1(data).hexdigest()
            with open(os.path.join(folder, "seed-" + digest[:16]), "wb") as out:
                out.write(data)
    print("seeds written to", CORPUS)


def common_options(work):
    artifacts = os.path.join(work, "artifacts") + os.sep
    os.makedirs(artifacts, exist_ok=True)
    return ["-timeout=%d" % TIMEOUT_SECONDS, "-max_len=%d" % MAX_LEN, "-artifact_prefix=" + artifacts,
            "-print_final_stats=1"]


def replay(args):
    if os.path.isdir(args.work):
        shutil.rmtree(args.work)
    fresh = os.path.join(args.work, "fresh")
    os.makedirs(fresh)
    base = [args.target, "-dict=" + os.path.join(HERE, "tools.dict")] + common_options(args.work)
    # Every saved input once, then a little fresh fuzzing from them; new
    # inputs go to the work folder, never into the saved corpus.
    steps = [base + ["-runs=0", args.corpus],
             base + ["-seed=1", "-runs=%d" % REPLAY_RUNS, "-max_total_time=%d" % REPLAY_SECONDS, fresh, args.corpus]]
    for command in steps:
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                errors="replace")
        if result.returncode != 0:
            sys.stdout.write(result.stdout[-20000:])
            print("fuzz: %s failed with status %d; the input is in %s" %
                  (os.path.basename(args.target), result.returncode, os.path.join(args.work, "artifacts")))
            return 1
        stats = [line for line in result.stdout.splitlines() if line.startswith(("stat::number_of_executed_units",
                                                                                 "Done "))]
        print("\n".join(stats))
    print("fuzz: %s: %d saved inputs" % (os.path.basename(args.target), len(os.listdir(args.corpus))))
    return 0


def keep(args):
    os.makedirs(args.corpus, exist_ok=True)
    # The fewest inputs that reach every edge the saved and the found inputs
    # reach; hit counts do not count, so that the corpus stays small.
    command = [args.target, "-set_cover_merge=1", "-use_counters=0", "-max_len=%d" % MAX_LEN,
               "-timeout=%d" % TIMEOUT_SECONDS, args.corpus]
    return subprocess.run(command + args.found).returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("seeds")
    r = sub.add_parser("replay")
    r.add_argument("--target", required=True)
    r.add_argument("--corpus", required=True)
    r.add_argument("--work", required=True)
    k = sub.add_parser("keep")
    k.add_argument("--target", required=True)
    k.add_argument("--corpus", required=True)
    k.add_argument("--found", nargs="+", required=True)
    args = parser.parse_args()
    if args.command == "seeds":
        seeds()
        return 0
    return replay(args) if args.command == "replay" else keep(args)


if __name__ == "__main__":
    sys.exit(main())
