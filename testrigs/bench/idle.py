#!/usr/bin/env python3
"""Host CPU while a machine waits: the emulator's own processor time (user
and system, all its threads, from /proc) over --seconds of wall time, as a
share of one host processor.

    python3 testrigs/bench/idle.py --dist dist [--before DIR] [--seconds 30]
            [--machines freedos,dosbox] [--waits prompt,clokex,vqguide,shredix]

One boot a row, each waiting in one place:
  prompt   the shell's prompt, AUTOEXEC.BAT done: the reference
  clokex   CLOKEX waiting in its box for a time hours away
  vqguide  VQGUIDE ERRORLEVEL waiting for a key on its first page
  shredix  SHREDIX's question, a wait in the BIOS's own key read
each with IDLE.COM resident (../standins/IDLE.S: a DOS power manager's
hooks on DOS's idle call and the release call, halting until the next
interrupt) and without it.

FreeDOS runs under QEMU without -icount, so the guest's time is the host's
and a halted processor lets QEMU sleep; the count starts once QEMU's monitor
shows the wait on the screen. DOSBox runs with cycles=auto (real mode: a
fixed 3,000 cycles a millisecond, the rest of each millisecond slept); it
has no screen to read headless, so its count starts --settle seconds after
the batch has written D:\\READY.TXT just before the wait. `--before DIR`
adds the same rows for the programs in DIR (a build of the version before),
side by side. Rows run --parallel at a time.
"""
import argparse
import concurrent.futures
import datetime
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
sys.path.insert(0, str(HERE.parent / "freedos"))
import freedos  # noqa: E402
import monitor  # noqa: E402
import steps  # noqa: E402
from dosbatch import dos_text, standin_programs  # noqa: E402

DOSBOX = os.environ.get("VELQUOR_DOSBOX", "dosbox")
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
WAITS = ("prompt", "clokex", "vqguide", "shredix")

DOSBOX_CONF = """\
[dosbox]
memsize=16
[cpu]
core=normal
cycles=auto
[mixer]
nosound=true
[dos]
ems=false
xms=true
[autoexec]
mount c "{c}"
mount d "{d}"
mount e "{e}"
c:
{lines}
"""


def later_time():
    """A run time for CLOKEX hours away, on the guests' clocks (the host's)."""
    then = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(hours=6)
    return f"{then:%H:%M}"


def wait_lines(wait, tools):
    """The batch lines that bring the machine to `wait`, and the text its
    screen shows there (None: the prompt)."""
    return {
        "prompt": ([], None),
        "clokex": ([f"{tools}CLOKEX {later_time()} ECHO never"], "Time now is"),
        "vqguide": ([f"{tools}VQGUIDE ERRORLEVEL"], "[More...]"),
        "shredix": ([f"{tools}SHREDIX {tools}WIPE.ME"], "Shredix file"),
    }[wait]


def cpu_seconds(pid):
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime


def measure(process, seconds):
    """The share of one host processor `process` used over `seconds`."""
    start_cpu, start = cpu_seconds(process.pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(process.pid) - start_cpu) / (time.monotonic() - start)


def stop(process):
    if process.poll() is None:
        process.kill()
    process.wait()


def freedos_row(dist, wait, idle, seconds):
    with tempfile.TemporaryDirectory(prefix="velquor-idle-") as work:
        work = pathlib.Path(work)
        floppy, qmp = work / "boot.img", work / "qmp.sock"
        shutil.copyfile(freedos.image_path(), floppy)
        floppy.chmod(0o644)
        mtools = ["-i", str(floppy)]
        lines, shown = wait_lines(wait, "A:\\VQ\\")
        (work / "WIPE.ME").write_bytes(b"x" * 512)
        batch = ["@ECHO OFF", "SET PATH=A:\\VQ"] + (["A:\\VQ\\IDLE"] if idle else []) + lines
        (work / "AUTOEXEC.BAT").write_bytes(dos_text(batch + ["ECHO READY"] if wait == "prompt" else batch))
        programs = [dist / name for name in ("CLOKEX.EXE", "VQGUIDE.EXE", "SHREDIX.EXE")]
        help_file = dist / "VQGUIDE.HLP"
        subprocess.run(["mmd", *mtools, "::VQ"], check=True, capture_output=True)
        subprocess.run(["mcopy", "-o", *mtools, *map(str, programs), str(help_file), str(work / "WIPE.ME"),
                        str(standin_programs()["IDLE.COM"]), "::VQ"], check=True, capture_output=True)
        subprocess.run(["mcopy", "-o", *mtools, str(work / "AUTOEXEC.BAT"), "::AUTOEXEC.BAT"],
                       check=True, capture_output=True)
        process = subprocess.Popen([freedos.QEMU, "-display", "none", "-m", "16", "-boot", "a",
                                    "-drive", f"file={floppy},format=raw,if=floppy",
                                    "-qmp", f"unix:{qmp},server=on,wait=off"],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            watch = monitor.Monitor(qmp)
            try:
                looked = [shown] if shown else ["READY", "A:\\>"]
                deadline = time.monotonic() + 120
                while True:
                    screen = "\n".join(steps.screen_rows(watch.read_memory(monitor.SCREEN, monitor.SCREEN_BYTES)))
                    if all(text in screen for text in looked):
                        break
                    if time.monotonic() > deadline:
                        return f"the screen never showed {looked}"
                    time.sleep(0.2)
                return measure(process, seconds)
            finally:
                watch.close()
        finally:
            stop(process)


def dosbox_row(dist, wait, idle, seconds, settle):
    with tempfile.TemporaryDirectory(prefix="velquor-idle-") as work:
        work = pathlib.Path(work)
        drive_c, rig, tools = work / "c", work / "rig", work / "dist"
        for folder in (drive_c, rig, tools):
            folder.mkdir()
        for name in ("CLOKEX.EXE", "VQGUIDE.EXE", "SHREDIX.EXE", "VQGUIDE.HLP"):
            shutil.copyfile(dist / name, tools / name)
        (tools / "WIPE.ME").write_bytes(b"x" * 512)
        shutil.copyfile(standin_programs()["IDLE.COM"], rig / "IDLE.COM")
        lines, _ = wait_lines(wait, "E:\\")
        batch = ["SET PATH=E:\\;D:\\;Z:\\"] + (["D:\\IDLE"] if idle else []) + ["ECHO.>D:\\READY.TXT"] + lines
        conf = work / "idle.conf"
        conf.write_text(DOSBOX_CONF.format(c=drive_c, d=rig, e=tools, lines="\n".join(batch)))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        process = subprocess.Popen([DOSBOX, "-conf", str(conf), "-noconsole"], env=env, cwd=work,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 60
            while not any(p.name.upper() == "READY.TXT" for p in rig.iterdir()):
                if process.poll() is not None or time.monotonic() > deadline:
                    return "the batch never reached its wait"
                time.sleep(0.1)
            time.sleep(settle)
            return measure(process, seconds)
        finally:
            stop(process)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dist", required=True, type=pathlib.Path, help="directory with the tools' .EXE files")
    parser.add_argument("--before", type=pathlib.Path, help="the same programs of the version before, to compare")
    parser.add_argument("--seconds", type=float, default=30, help="the time measured a row (default 30)")
    parser.add_argument("--settle", type=float, default=5, help="DOSBox: seconds from READY.TXT to the count")
    parser.add_argument("--machines", default="freedos,dosbox", help="freedos, dosbox or both (the default)")
    parser.add_argument("--waits", default=",".join(WAITS), help=f"some of {','.join(WAITS)} (default all)")
    parser.add_argument("--parallel", type=int, default=4, help="rows at a time (default 4)")
    args = parser.parse_args()
    machines, waits = args.machines.split(","), args.waits.split(",")
    if "freedos" in machines and freedos.skip_reason():
        sys.exit(f"idle: {freedos.skip_reason()}")
    if "dosbox" in machines and shutil.which(DOSBOX) is None:
        sys.exit(f"idle: {DOSBOX} is not installed")
    builds = [("after", args.dist)] + ([("before", args.before)] if args.before else [])
    rows = [(machine, wait, idle) for machine in machines for wait in waits for idle in (True, False)]

    def figure(machine, wait, idle, dist):
        if machine == "freedos":
            return freedos_row(dist, wait, idle, args.seconds)
        return dosbox_row(dist, wait, idle, args.seconds, args.settle)

    with concurrent.futures.ThreadPoolExecutor(args.parallel) as pool:
        futures = {(row, name): pool.submit(figure, *row, dist) for row in rows for name, dist in builds}
        print(f"Host CPU, share of one processor, over {args.seconds:g} s (QEMU without -icount; DOSBox cycles=auto):")
        print("| machine | waiting in | IDLE.COM | " + " | ".join(name for name, _ in builds) + " |")
        print("|---|---|---|" + "---|" * len(builds), flush=True)
        failed = False
        for row in rows:
            cells = []
            for name, _ in builds:
                value = futures[(row, name)].result()
                if isinstance(value, str):
                    failed = True
                    cells.append(value)
                else:
                    cells.append(f"{value * 100:.1f}%")
            machine, wait, idle = row
            print(f"| {machine} | {wait} | {'yes' if idle else 'no'} | " + " | ".join(cells) + " |", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
