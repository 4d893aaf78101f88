#!/usr/bin/env python3
"""Figures for the record, on DOSBox or on FreeDOS under QEMU, from a hard
disk image (C:) that both machines read the same way.

    python3 testrigs/bench/measure.py --machine dosbox|freedos --dist dist copy|shred|memory|clokex

copy    MIRRIX C:\\SRC\\*.* C:\\DST1 against the shell's COPY C:\\SRC\\*.* C:\\DST2,
        on the files of bench.py (100 of 1-100 KB and one of 2 MB), in one run.
scale   MIRRIX as a directory grows (freedos): for each count of --counts
        (100, 500 and 2000 unless given), one boot that runs MIRRIX into an
        empty directory, COPY *.* of the same files into another, then MIRRIX
        again with everything up to date. Up to 500 files are of 1 KB on a
        2.88 MB diskette (B:), more are of 100 bytes on a hard disk (C:).
        The boots run side by side.
backup  MIRRIX keeping a backup directory current (freedos): 100 new files of
        1 KB into a hard-disk directory that holds --held other files already
        (0, 1000, 2000 and 5000 unless given), one boot each; --held-names
        alike gives those the new files' name pattern; --repeat N boots each
        row N times and keeps each step's least ticks. In the same boot
        COPY puts them into a second such directory and SAFECOPY (the least a
        safe copy does: create-new of FILESPEC.$$$, write, stamp, close,
        rename) into a third; then MIRRIX runs again with all up to date.
shred   SHREDIX on a 1 MB file with /NC /ND, then with /NC /ND /DOD.
memory  the free memory a child gets: FLAG.EXE (the stand-in, FLAGMEM set) at
        the prompt, then as MIRRIX's child for /F:RO.
clokex  the same for CLOKEX's command (freedos): FLAG at the prompt, the
        figure CLOKEX's waiting box shows (the screen read while it waits),
        and FLAG as the command CLOKEX runs.
vqguide VQGUIDE on help files of --topics topics (25, 50 and 100 unless
        given), one boot each, from the hard disk (freedos): the ticks from
        the start (a MARK just before it) to its first help page, and from
        the Topics key to the topic list's first page drawn. The host looks
        at the screen every 20 ms, the machine stopped at each look.
explode the growing start box (10, 9, 70, 15) opened and closed --boxes
        times by WINPROBE (from --probes), against the same box opened at
        once, and WINPROBE's start alone.

Times are BIOS ticks (TICKS.COM, 18.2 a second) read between the commands,
so they are the machine's own: DOSBox at a fixed cycle count, QEMU at a fixed
instruction rate (-icount shift=N: 2^N ns an instruction), whatever the host.
DOSBox's DOS is host code: its COPY, and the DOS calls of any program, cost
no emulated time.
"""
import argparse
import concurrent.futures
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
sys.path.insert(0, str(HERE.parent / "freedos"))
import diskimage  # noqa: E402
import dosbox  # noqa: E402
import freedos  # noqa: E402
from monitor import HoldStep  # noqa: E402
from bench import TICKS_PER_DAY, TICKS_PER_SECOND  # noqa: E402
from dosbatch import Job, assemble_com  # noqa: E402

STAMP = diskimage.pack_time("2024-05-01 10:20:30")


def bench_files():
    """The files of bench.py, by the same rule."""
    entries = []
    for number in range(1, 101):
        size = (number * 37 % 100 + 1) * 1024
        entries.append((f"SRC\\FILE{number:03d}.DAT", bytes((number + i) % 251 for i in range(size))))
    entries.append(("SRC\\BIG.DAT", bytes(range(256)) * 2048 * 4))
    return entries


def ticks(text):
    return int(text.strip(), 16)


def measure(args, entries, steps, final, extra_programs=()):
    """Runs `steps` (command lines) with TICKS before each and `final` last;
    returns (the disk's files afterwards, the final output)."""
    disk = diskimage.Disk("hd", [diskimage.Entry(name, data, diskimage.ARCHIVE, *STAMP) for name, data in entries],
                          megabytes=40)
    before = []
    for number, step in enumerate(steps):
        before += [f"TICKS >C:\\T{number}.TXT", step]
    job = Job(final, before + [f"TICKS >C:\\T{len(steps)}.TXT"], disk=disk, seconds=3600)
    work = pathlib.Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    assemble_com(HERE / "TICKS.S", work / "TICKS.COM")
    extra = [work / "TICKS.COM", *extra_programs]
    if args.machine == "dosbox":
        result = dosbox.run_jobs([job], args.dist, extra_programs=extra, cycles=args.cycles)[0]
    else:
        result = freedos.run_jobs([job], args.dist, extra_programs=extra, icount=args.shift)[0]
    if result.problem:
        sys.exit(f"measure: {result.problem}")
    return result.files, result.output


def report_times(args, files, labels):
    marks = [ticks(files[f"T{n}.TXT"].data.decode()) for n in range(len(labels) + 1)]
    spans = [(b - a) % TICKS_PER_DAY for a, b in zip(marks, marks[1:])]
    speed = f"cycles {args.cycles}" if args.machine == "dosbox" else f"icount shift={args.shift}"
    for label, span in zip(labels, spans):
        print(f"{args.machine} ({speed}): {label}: {span} ticks = {span / TICKS_PER_SECOND:.2f} s")
    return spans


def copy(args):
    entries = bench_files() + [("DST1\\KEEP", b""), ("DST2\\KEEP", b"")]
    files, _ = measure(args, entries, ["MIRRIX C:\\SRC\\*.* C:\\DST1 >C:\\MIRRIX.TXT",
                                       "COPY C:\\SRC\\*.* C:\\DST2 >C:\\COPY.TXT"], "REM")
    for name, data in bench_files():
        for copy_dir in ("DST1", "DST2"):
            found = files.get(name.replace("SRC", copy_dir))
            if found is None or found.data != data:
                print(f"measure: {name} not copied right into {copy_dir}")
    mirrix, shell = report_times(args, files, ["MIRRIX", "COPY"])
    print(f"MIRRIX / COPY = {mirrix / shell:.2f}" if shell else "COPY took no ticks")


def shred(args):
    entries = [("W1.DAT", bytes(range(256)) * 4096), ("W2.DAT", bytes(range(256)) * 4096)]
    files, _ = measure(args, entries, ["SHREDIX W1.DAT /NC /ND >C:\\S1.TXT",
                                       "SHREDIX W2.DAT /NC /ND /DOD >C:\\S2.TXT"], "REM")
    plain, dod = report_times(args, files, ["one pass", "DOD (7 passes and the check)"])
    print(f"DOD / one pass = {dod / plain:.2f}; per DOD pass, the check counted as one: {dod / 8:.1f} ticks"
          if plain else "the plain pass took no ticks")


def memory(args):
    old = diskimage.pack_time("2020-01-01 08:00:00")
    disk = diskimage.Disk("hd", [diskimage.Entry("SRC\\A.TXT", b"new\r\n", diskimage.ARCHIVE, *STAMP),
                                 diskimage.Entry("DST\\A.TXT", b"old\r\n", diskimage.ARCHIVE, *old)])
    job = Job("MIRRIX C:\\SRC\\A.TXT C:\\DST /F:RO", ["SET FLAGMEM=1", "FLAG AT THE PROMPT"], disk=disk, flag="path")
    run = dosbox.run_jobs if args.machine == "dosbox" else freedos.run_jobs
    result = run([job], args.dist)[0]
    if result.problem:
        sys.exit(f"measure: {result.problem}")
    found = [int(value, 16) for value in re.findall(rb"memory ([0-9A-F]+) bytes", result.flag_log)]
    if len(found) != 3:  # the prompt, SRW, RO
        sys.exit(f"measure: FLAG logged {result.flag_log!r}")
    prompt, child = found[0], found[1]
    print(f"{args.machine}: FLAG at the prompt {prompt} bytes = {prompt / 1024:.1f} KB; "
          f"under MIRRIX {child} bytes = {child / 1024:.1f} KB; MIRRIX keeps {(prompt - child) / 1024:.1f} KB")


def clokex_memory(args):
    if args.machine != "freedos":
        sys.exit("measure: clokex needs the shell's TIME and a look at the screen while it runs: freedos")
    # A look at the waiting box, then, once the command has run at 12:01, a
    # key that closes the completion box.
    job = Job("CLOKEX 12:01 FLAG UNDER CLOKEX",
              ["SET FLAGMEM=1", "FLAG AT THE PROMPT", "MARK run", "TIME 12:00:58"], flag="path",
              steps=[HoldStep(mark="RUN"), HoldStep(until="bytes (", screen=True),
                     HoldStep(until="Press any key to continue", keys=["spc"])])
    result = freedos.run_jobs([job], args.dist)[0]
    if result.problem or result.step_trouble or not result.step_screens or result.step_screens[1] is None:
        sys.exit(f"measure: {result.problem or result.step_trouble or 'no look at the waiting box'}")
    found = [int(value, 16) for value in re.findall(rb"memory ([0-9A-F]+) bytes", result.flag_log)]
    shown = re.search(rb"(\d+) bytes \(", result.step_screens[1][0::2])
    if len(found) != 2 or not shown:
        sys.exit(f"measure: FLAG logged {result.flag_log!r}; the box showed {shown}")
    prompt, child, box = found[0], found[1], int(shown[1])
    print(f"freedos: FLAG at the prompt {prompt} bytes = {prompt / 1024:.1f} KB; CLOKEX's box shows {box} bytes; "
          f"FLAG under CLOKEX {child} bytes = {child / 1024:.1f} KB; CLOKEX keeps {(prompt - child) / 1024:.1f} KB")


def explode(args):
    probe = args.probes / "WINPROBE.EXE"
    if not probe.exists():
        sys.exit(f"measure: no {probe}: build the host tree first")
    n = args.boxes
    files_output = measure(args, [], [f"WINPROBE EXPLODE {n}", f"WINPROBE FLAT {n}", "WINPROBE EXPLODE 0"],
                                  "REM", extra_programs=[probe])
    grown, flat, start = report_times(args, files_output[0], [f"{n} boxes grown", f"{n} boxes opened at once",
                                                              "the probe's start alone"])
    per = lambda ticks: (ticks - start) / n
    print(f"per box, opened and closed: grown {per(grown):.3f} ticks = {per(grown) / TICKS_PER_SECOND * 1000:.1f} ms, "
          f"at once {per(flat):.3f} ticks = {per(flat) / TICKS_PER_SECOND * 1000:.1f} ms")


def help_file(topics, lines=15):
    """A help file of `topics` topics of `lines` lines each, every title
    naming its number so the list's rows can be told apart."""
    text = ["\\\\HELPFILE// benchmark"]
    for number in range(1, topics + 1):
        text.append(f".T{number:03d} Benchmark topic {number:03d}")
        text += [f"Line {line:02d} of topic {number:03d}, as long as a help line often is." for line in range(lines)]
    return ("\r\n".join(text) + "\r\n").encode("ascii")


def vqguide_row(args, topics):
    """(ticks to the first page, ticks from Topics to the list) or a problem."""
    disk = diskimage.Disk("hd", [diskimage.Entry("VQGUIDE.HLP", help_file(topics), diskimage.ARCHIVE, *STAMP)],
                          megabytes=40)
    # The default box's list holds 11 rows: the 11th title is the page's last.
    last_row = f"Benchmark topic {min(topics, 11):03d}"
    job = Job("VQGUIDE T001", ["MARK run"], disk=disk, seconds=600, steps=[
        HoldStep(mark="RUN"), HoldStep(until="[More...]", keys=["t"]), HoldStep(until=last_row, keys=["esc"]),
        HoldStep(until="Cancel", keys=["esc"])])
    result = freedos.run_jobs([job], args.dist, icount=args.shift)[0]
    if result.problem or result.step_trouble or result.errorlevel != 0:
        return f"{topics} topics: {result.problem or result.step_trouble or f'ERRORLEVEL {result.errorlevel}'}"
    start, page, listed = result.step_ticks[:3]
    return page - start, listed - page


def table_rows(sizes, row, line):
    """One boot per size side by side, a table line each as its boot ends:
    `row(size)` gives the figures or what went wrong, `line(size, figures)`
    the line. Ends with status 1 when any row went wrong."""
    failed = False
    with concurrent.futures.ThreadPoolExecutor(len(sizes)) as pool:
        rows = {pool.submit(row, size): size for size in sizes}
        for done in concurrent.futures.as_completed(rows):
            size, figures = rows[done], done.result()
            if isinstance(figures, str):
                print(f"measure: {figures}", flush=True)
                failed = True
            else:
                print(line(size, figures), flush=True)
    if failed:
        sys.exit(1)


def vqguide(args):
    if args.machine != "freedos":
        sys.exit("measure: vqguide looks at the screen while it runs: freedos")
    print(f"freedos (icount shift={args.shift}), BIOS ticks, one boot per help file:")
    print("| topics | help file bytes | start to the first page | Topics to the list |")
    print("|---|---|---|---|", flush=True)
    table_rows(args.topics, lambda topics: vqguide_row(args, topics),
               lambda topics, row: f"| {topics} | {len(help_file(topics)):,} | {row[0]} | {row[1]} |")


SCALE_DISKETTE_MOST = 500  # files of 1 KB that fit twice beside the source on a 2.88 MB diskette


def scale_row(args, count):
    """One boot for `count` files: [ticks of MIRRIX, COPY, MIRRIX up to date],
    or what went wrong."""
    diskette = count <= SCALE_DISKETTE_MOST
    size = 1024 if diskette else 100
    sources = [(f"SRC\\F{number:04d}.DAT", bytes((number + i) % 251 for i in range(size)))
               for number in range(1, count + 1)]
    entries = [diskimage.Entry(name, data, diskimage.ARCHIVE, *STAMP) for name, data in sources]
    entries += [diskimage.Entry(name, None, 0, *STAMP) for name in ("DST1", "DST2")]
    disk = diskimage.Disk("floppy2880" if diskette else "hd", entries, megabytes=40)
    drive = disk.drive
    mirrix = f"MIRRIX {drive}:\\SRC\\*.* {drive}:\\DST1"
    lines = [f"TICKS >{drive}:\\T0.TXT"]
    for number, step in enumerate([mirrix, f"COPY {drive}:\\SRC\\*.* {drive}:\\DST2", mirrix], 1):
        lines += [step + " >NUL", f"TICKS >{drive}:\\T{number}.TXT"]
    # Untimed: one more run shows that the timed last one found everything up to date.
    job = Job(mirrix, lines, disk=disk, seconds=4 * 3600)
    work = pathlib.Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    assemble_com(HERE / "TICKS.S", work / "TICKS.COM")
    result = freedos.run_jobs([job], args.dist, extra_programs=[work / "TICKS.COM"], icount=args.shift)[0]
    if result.problem:
        return f"{count} files: {result.problem}"
    files = result.files
    problems = [f"{name} not copied right into {folder}" for name, data in sources for folder in ("DST1", "DST2")
                if getattr(files.get(name.replace("SRC", folder)), "data", None) != data]
    copies = [files[name.replace("SRC", "DST1")] for name, _ in sources if name.replace("SRC", "DST1") in files]
    if any((copy.date, copy.time) != STAMP for copy in copies):
        problems.append("MIRRIX's copies do not carry the sources' stamps")
    if result.output or result.errorlevel != 0:
        problems.append(f"the last MIRRIX found work to do: ERRORLEVEL {result.errorlevel}, {result.output[:80]!r}")
    if problems:
        return f"{count} files: " + "; ".join(problems[:3])
    marks = [ticks(files[f"T{n}.TXT"].data.decode()) for n in range(4)]
    return [(b - a) % TICKS_PER_DAY for a, b in zip(marks, marks[1:])]


def scale(args):
    if args.machine != "freedos":
        sys.exit("measure: scale runs on freedos only (DOSBox's DOS costs no emulated time)")
    print(f"freedos (icount shift={args.shift}), BIOS ticks, one boot per row, each as its boot ends:")
    print("| files | MIRRIX | COPY | MIRRIX / COPY | MIRRIX, all up to date | up to date / COPY |")
    print("|---|---|---|---|---|---|", flush=True)

    def line(count, row):
        mirrix, shell, current = row
        where = "1 KB, 2.88 MB diskette" if count <= SCALE_DISKETTE_MOST else "100 bytes, hard disk"
        return (f"| {count:,} ({where}) | {mirrix:,} | {shell:,} | {mirrix / shell:.2f} | {current:,} | "
                f"{current / shell:.2f} |")
    table_rows(args.counts, lambda count: scale_row(args, count), line)


BACKUP_FILES = 100


def held_name(args, number):
    """The name of the n-th file a destination holds: apart from the new
    ones' (H0001.DAT), or under the one pattern that all the new ones' names
    fit (N0???.DAT, as N0ABC.DAT), so that a search by that pattern finds
    every one of them too."""
    if args.held_names == "other":
        return f"H{number:04d}.DAT"
    letters = "".join(chr(ord("A") + number // 26 ** place % 26) for place in (2, 1, 0))
    return f"N0{letters}.DAT"


def backup_row(args, held):
    """One boot: ticks of [MIRRIX, COPY, SAFECOPY, MIRRIX up to date] into
    directories of `held` files, or what went wrong."""
    sources = [(f"SRC\\N{number:04d}.DAT", bytes((number + i) % 251 for i in range(1024)))
               for number in range(1, BACKUP_FILES + 1)]
    entries = [diskimage.Entry(name, data, diskimage.ARCHIVE, *STAMP) for name, data in sources]
    for folder in ("DST1", "DST2", "DST3"):
        entries.append(diskimage.Entry(folder, None, 0, *STAMP))
        # Empty: only their directory entries count.
        entries += [diskimage.Entry(f"{folder}\\{held_name(args, number)}", b"", diskimage.ARCHIVE, *STAMP)
                    for number in range(1, held + 1)]
    disk = diskimage.Disk("hd", entries, megabytes=40)
    mirrix = "MIRRIX C:\\SRC\\*.* C:\\DST1"
    # FreeDOS counts a disk's free clusters at the first question of a boot
    # (some 50 ticks on this disk): asked here, so that no row pays for it.
    lines = ["DIR C:\\ >NUL", "TICKS >C:\\T0.TXT"]
    steps = [mirrix, "COPY C:\\SRC\\*.* C:\\DST2", "SAFECOPY C:\\SRC\\*.* C:\\DST3\\", mirrix]
    for number, step in enumerate(steps, 1):
        lines += [step + " >NUL", f"TICKS >C:\\T{number}.TXT"]
    # Untimed: one more run shows that the timed last one found everything up to date.
    job = Job(mirrix, lines, disk=disk, seconds=4 * 3600)
    work = pathlib.Path(args.work) / f"backup{held}"
    work.mkdir(parents=True, exist_ok=True)
    assemble_com(HERE / "TICKS.S", work / "TICKS.COM")
    assemble_com(HERE / "SAFECOPY.S", work / "SAFECOPY.COM")
    result = freedos.run_jobs([job], args.dist, extra_programs=[work / "TICKS.COM", work / "SAFECOPY.COM"],
                              icount=args.shift)[0]
    if result.problem:
        return f"{held} held: {result.problem}"
    files = result.files
    problems = [f"{name} not copied right into {folder}" for name, data in sources
                for folder in ("DST1", "DST2", "DST3")
                if getattr(files.get(name.replace("SRC", folder)), "data", None) != data]
    for folder in ("DST1", "DST3"):
        if any((files[name.replace("SRC", folder)].date, files[name.replace("SRC", folder)].time) != STAMP
               for name, _ in sources if name.replace("SRC", folder) in files):
            problems.append(f"the copies in {folder} do not carry the sources' stamps")
    if any(name.endswith(".$$$") for name in files if name):
        problems.append("a temporary file was left")
    if result.output or result.errorlevel != 0:
        problems.append(f"the last MIRRIX found work to do: ERRORLEVEL {result.errorlevel}, {result.output[:80]!r}")
    if problems:
        return f"{held} held: " + "; ".join(problems[:3])
    marks = [ticks(files[f"T{n}.TXT"].data.decode()) for n in range(len(steps) + 1)]
    return [(b - a) % TICKS_PER_DAY for a, b in zip(marks, marks[1:])]


def backup(args):
    if args.machine != "freedos":
        sys.exit("measure: backup runs on freedos only (DOSBox's DOS costs no emulated time)")
    print(f"freedos (icount shift={args.shift}), BIOS ticks, {BACKUP_FILES} new files of 1 KB into a hard-disk "
          "directory of k files, one boot per row, each as its boot ends:")
    print("| k | MIRRIX ticks a file | COPY ticks a file | SAFECOPY ticks a file | MIRRIX / COPY | "
          "SAFECOPY / COPY | MIRRIX / SAFECOPY | up to date / COPY |")
    print("|---|---|---|---|---|---|---|---|", flush=True)

    def line(held, row):
        mirrix, shell, safe, current = row
        per = lambda span: f"{span / BACKUP_FILES:.2f}"
        return (f"| {held:,} | {per(mirrix)} | {per(shell)} | {per(safe)} | {mirrix / shell:.2f} | "
                f"{safe / shell:.2f} | {mirrix / safe:.2f} | {current / shell:.2f} |")
    def least(held):
        """Each step's least ticks over --repeat boots: the disk's answers
        come back in the host's time, so a busy host adds ticks, never takes any."""
        rows = [backup_row(args, held) for _ in range(args.repeat)]
        problems = [row for row in rows if isinstance(row, str)]
        return problems[0] if problems else [min(ticks) for ticks in zip(*rows)]
    table_rows(args.held, least, line)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--machine", required=True, choices=("dosbox", "freedos"))
    parser.add_argument("--dist", required=True, type=pathlib.Path, help="directory with the tools' .EXE files")
    parser.add_argument("--cycles", default="fixed 3000", help='DOSBox cycles (default "fixed 3000")')
    parser.add_argument("--shift", default="8", help="QEMU's icount shift (default 8: about 4 million a second)")
    parser.add_argument("--work", default="build/bench", help="where TICKS.COM is assembled")
    parser.add_argument("--counts", type=lambda text: [int(n) for n in text.split(",")], default=[100, 500, 2000],
                        help="scale: the numbers of files, one boot each (default 100,500,2000)")
    parser.add_argument("--held", type=lambda text: [int(n) for n in text.split(",")], default=[0, 1000, 2000, 5000],
                        help="backup: the files each destination holds already, one boot each (default 0,1000,2000,5000)")
    parser.add_argument("--repeat", type=int, default=1, help="backup: boots per row, the least ticks kept (default 1)")
    parser.add_argument("--held-names", choices=("other", "alike"), default="other",
                        help="backup: the held files' names apart from the new ones' (default) or alike")
    parser.add_argument("--topics", type=lambda text: [int(n) for n in text.split(",")], default=[25, 50, 100],
                        help="vqguide: the help files' numbers of topics, one boot each (default 25,50,100)")
    parser.add_argument("--probes", type=pathlib.Path, default=pathlib.Path("build/host/dos/probes"),
                        help="explode: where WINPROBE.EXE is (default build/host/dos/probes)")
    parser.add_argument("--boxes", type=int, default=200, help="explode: how many boxes (default 200)")
    parser.add_argument("what", choices=("copy", "shred", "memory", "clokex", "scale", "backup", "explode", "vqguide"))
    args = parser.parse_args()
    {"copy": copy, "shred": shred, "memory": memory, "clokex": clokex_memory, "scale": scale, "backup": backup,
     "explode": explode, "vqguide": vqguide}[args.what](args)


if __name__ == "__main__":
    main()
