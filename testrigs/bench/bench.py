#!/usr/bin/env python3
"""Times one command line in headless DOSBox on a folder of test files.

    python3 testrigs/bench/bench.py --dist dist [--files 100] [--big-kb 2048]
            [--cycles "fixed 3000"] [--keep DIR] -- MIRRIX C:\\SRC\\*.* C:\\DST

C: is a host folder holding C:\\SRC: FILE001.DAT... of 1-100 KB each and one
BIG.DAT, their sizes and bytes the same on every run; C:\\DST is empty. The
tools are on the PATH (E:) and C: is current. TICKS.COM reads the BIOS tick
count before and after the command, so the time is DOSBox's own: with a
fixed cycle count it is the time on a machine of that speed, whatever the
host, while disk access on a host folder costs next to nothing (and DOSBox's
own COPY, run on the host, nothing at all). Ticks are 55 ms. Prints the
command's output, its ERRORLEVEL and the time; `--keep DIR` leaves the
folder there afterwards.
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
from dosbatch import assemble_com, batch_line, dos_text, errlvl_bat, read_errlvl  # noqa: E402
from dosbox import CONF  # noqa: E402

DOSBOX = os.environ.get("VELQUOR_DOSBOX", "dosbox")
TICKS_PER_SECOND = 1193182 / 65536
TICKS_PER_DAY = 0x1800B0



def make_files(folder, count, big_kb):
    source = folder / "SRC"
    source.mkdir(parents=True)
    (folder / "DST").mkdir()
    for number in range(1, count + 1):
        size = (number * 37 % 100 + 1) * 1024
        (source / f"FILE{number:03d}.DAT").write_bytes(bytes((number + i) % 251 for i in range(size)))
    if big_kb:
        (source / "BIG.DAT").write_bytes(bytes(range(256)) * (big_kb * 4))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dist", required=True, type=pathlib.Path, help="directory with the tools' .EXE files")
    parser.add_argument("--files", type=int, default=100, help="small files in C:\\SRC (default 100)")
    parser.add_argument("--big-kb", type=int, default=2048, help="size of C:\\SRC\\BIG.DAT, 0 for none")
    parser.add_argument("--cycles", default="fixed 3000", help='DOSBox cycles (default "fixed 3000")')
    parser.add_argument("--keep", type=pathlib.Path, help="leave drive C: in this new directory")
    parser.add_argument("command", nargs=argparse.REMAINDER, help="-- TOOL ARGS...")
    args = parser.parse_args()
    words = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not words:
        parser.error("no command line given")
    if shutil.which(DOSBOX) is None:
        print(f"bench: {DOSBOX} is not installed", file=sys.stderr)
        return 125
    with tempfile.TemporaryDirectory(prefix="velquor-bench-") as work:
        work = pathlib.Path(work)
        drive_c, rig = (args.keep or work / "c"), work / "rig"
        rig.mkdir()
        make_files(drive_c, args.files, args.big_kb)
        assemble_com(HERE / "TICKS.S", rig / "TICKS.COM")
        (rig / "ERRLVL.BAT").write_bytes(errlvl_bat())
        (rig / "TEST.BAT").write_bytes(dos_text([
            "@ECHO OFF", "SET PATH=E:\\;D:\\;Z:\\",
            "D:\\TICKS >D:\\START.TXT",
            batch_line(" ".join(words)) + " >D:\\OUT.TXT",
            "CALL D:\\ERRLVL.BAT D:\\RC.TXT",
            "D:\\TICKS >D:\\END.TXT"]))
        conf = work / "bench.conf"
        conf.write_text(CONF.format(cycles=args.cycles, ems="false", c=f'mount c "{drive_c.resolve()}"', d=rig,
                                      e=args.dist.resolve()))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        began = time.monotonic()
        subprocess.run([DOSBOX, "-conf", str(conf), "-noconsole", "-exit"], env=env, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=3600)
        wall = time.monotonic() - began
        found = {p.name.upper(): p for p in rig.iterdir()}
        try:
            start, end = (int(found[name].read_text().strip(), 16) for name in ("START.TXT", "END.TXT"))
            level = read_errlvl(found["RC.TXT"].read_bytes())
            output = found["OUT.TXT"].read_bytes()
        except (KeyError, ValueError):
            print("bench: DOSBox recorded no time (the command hung, or a tool is missing?)", file=sys.stderr)
            return 125
    ticks = (end - start) % TICKS_PER_DAY
    sys.stdout.buffer.write(output)
    print(f"[ERRORLEVEL {level}] {ticks} ticks = {ticks / TICKS_PER_SECOND:.2f} s in DOSBox "
          f"(cycles {args.cycles}); {wall:.1f} s on the host for the whole start")
    return 0


if __name__ == "__main__":
    sys.exit(main())
