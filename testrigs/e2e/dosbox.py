#!/usr/bin/env python3
"""Headless DOSBox as a machine for the tools.

Drives: C: a host directory (the current one for `run`, an empty one for the
cases) or a job's hard-disk image or folder, B: a job's diskette image, D:
the rig (batch files, outputs, test-only programs, KEYS, LATEKEY; FLAG.EXE in
D:\FLAG), E: a copy of the dist directory; D: and E: are on the PATH.
All jobs given together run in one DOSBox start; a job with a disk runs alone.

    python3 dosbox.py run --dist DIST [--cwd DIR] [--ems on|off] [--keys KEYS] -- TOOL ARGS...
prints the tool's standard output, then the screen it left when it drew
there, and exits with its ERRORLEVEL (125: the rig itself failed, said on
stderr). KEYS (keynames.py: "Y", "<Esc>", "<PgDn><Esc>"; at most 32) are
typed as a user would: each once the tool waits for one (PACEKEY).
A run that has not ended within WAIT_SECONDS by the clock is taken as
waiting for a key: it is stopped, with the screen as it waits (WAITSHOT)
and a line that says so (status 124).

    python3 dosbox.py session --dist DIST [--cwd DIR] [--ems on|off] "LINE" ...
runs the command lines one after another on one machine and prints each
with what it wrote and its ERRORLEVEL.

A job with `steps` runs in a DOSBox of its own on a virtual X display
(xdisplay.py), where the host clicks, types and looks at the screen.
"""
import argparse
import os
import pathlib
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import diskimage  # noqa: E402
import xdisplay  # noqa: E402
from keynames import command_tail, key_words  # noqa: E402
from dosbatch import (BACKSTOP, Job, Places, Result, Watchdog, assemble_com, batch_line, dos_text, errlvl_bat,  # noqa: E402
                      job_lines, read_errlvl, run_watched, standin_programs, then_problem, time_limit)
from dostext import screen_text  # noqa: E402  (on the path dosbatch gives)

HERE = pathlib.Path(__file__).resolve().parent
DOSBOX = os.environ.get("VELQUOR_DOSBOX", "dosbox")
DEFAULT_DOS = (5, 0)  # what DOSBox 0.74 reports unless told otherwise
PLACES = Places(rig="D:\\", out="D:\\OUT\\", tools="E:", flag="D:\\FLAG", path="E:\\;D:\\;Z:\\")

CONF = """\
{display}[dosbox]
machine={machine}
memsize=16
[cpu]
core=normal
cycles={cycles}
[mixer]
nosound=true
[dos]
ems={ems}
xms=true
[autoexec]
{c}
mount d "{d}"
mount e "{e}"
c:
call d:\\test.bat
exit
"""


# On a display: a window of the text screen's own pixels at 0,0, and the
# pointer's every move handed to the mouse driver without a capture.
DISPLAY_CONF = """\
[sdl]
fullscreen=false
output=surface
windowresolution=original
autolock=false
[render]
scaler=none
aspect=false
"""


def available():
    return shutil.which(DOSBOX) is not None


def _batch(jobs):
    lines = ["@ECHO OFF", f"SET PATH={PLACES.path}"]
    if any(job.steps for job in jobs):
        lines.append(f"{PLACES.rig}SCRWATCH {PLACES.out}")
    for number, job in enumerate(jobs, 1):
        if job.device:
            raise ValueError("DOSBox cannot capture output sent to a device")
        tag = f"C{number:03d}"
        if job.dos:
            lines.append("VER SET %d %d" % job.dos)
        if job.date:
            lines.append(f"D:\\SETDATE {job.date.year} {job.date.month} {job.date.day}")
        lines += job_lines(job, tag, PLACES, batch_line(job.run) + f" >{PLACES.out}{tag}.OUT")
        if job.dos:
            lines.append("VER SET %d %d" % DEFAULT_DOS)
        if job.screen:
            lines.append(f"{PLACES.rig}SCRDUMP {PLACES.out}{tag}.SCR")
    return dos_text(lines)


def _mount_data_disk(disk, work, cwd):
    """The autoexec lines that give C: (and B: for a diskette) their media."""
    if disk is None:
        drive_c = pathlib.Path(cwd) if cwd else work / "c"
        drive_c.mkdir(exist_ok=True)
        return [f'mount c "{drive_c.resolve()}"'], None
    target = work / ("data" if disk.kind == "folder" else "data.img")
    diskimage.build(disk, target)
    if disk.kind == "folder":
        return [f'mount c "{target}"'], target
    empty = work / "c"
    empty.mkdir()
    if disk.kind == "hd":
        geometry = f"{diskimage.SECTOR},{diskimage.HD_SECTORS},{diskimage.HD_HEADS},{disk.hd_cylinders()}"
        return [f'imgmount c "{target}" -t hdd -size {geometry}'], target
    return [f'mount c "{empty}"', f'imgmount b "{target}" -t floppy'], target


def run_jobs(jobs, dist, ems=False, cwd=None, extra_programs=(), cycles="max", machine=None, limit=None,
             by_clock=False):
    """Runs every job in one DOSBox start; returns one Result per job.
    A job with a disk must be the only one. `extra_programs`: test-only
    programs, put on the rig drive. `cycles`: for timing runs (../bench).
    `machine`: DOSBox's machine type, its S3 SVGA by default. `limit`: the
    seconds DOSBox may take, where not the usual; `by_clock`, those seconds
    by the clock, for a user who waits, rather than by its processor time."""
    disk = next((job.disk for job in jobs if job.disk is not None), None)
    if disk is not None and len(jobs) > 1:
        raise ValueError("a job with a data disk runs alone")
    steps = [step for job in jobs for step in job.steps]
    if steps and len(jobs) > 1:
        raise ValueError("a job with steps on the running machine runs alone")
    with tempfile.TemporaryDirectory(prefix="velquor-dosbox-") as work:
        work = pathlib.Path(work)
        rig, tools = work / "rig", work / "dist"
        (rig / "OUT").mkdir(parents=True)
        (rig / "FLAG").mkdir()
        # FLAG.EXE may be put beside the tools; dist's folders (the release) stay behind.
        tools.mkdir()
        for program in pathlib.Path(dist).iterdir():
            if program.is_file():
                shutil.copy2(program, tools / program.name)
        (rig / "TEST.BAT").write_bytes(_batch(jobs))
        (rig / "ERRLVL.BAT").write_bytes(errlvl_bat())
        for program in extra_programs:
            shutil.copyfile(program, rig / program.name)
        for name, program in standin_programs().items():
            shutil.copyfile(program, rig / ("FLAG" if name == "FLAG.EXE" else "") / name)
        if steps:
            shutil.copyfile(standin_programs()["MARKFILE.COM"], rig / "MARK.COM")
        if any(job.screen for job in jobs):
            shutil.copyfile(standin_programs()["SCRDUMP.COM"], rig / "SCRDUMP.COM")
        if any(job.date for job in jobs):
            assemble_com(HERE / "setdate.S", rig / "SETDATE.COM")
        mounts, data = _mount_data_disk(disk, work, cwd)
        conf = work / "run.conf"
        conf.write_text(CONF.format(machine=machine or "svga_s3", ems="true" if ems else "false", cycles=cycles,
                                    c="\n".join(mounts), d=rig, e=tools, display=DISPLAY_CONF if steps else ""))
        # DOSBox shows host times as local ones; UTC makes them the tables' times.
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", TZ="UTC0")
        limit = limit or time_limit(jobs)
        command = [DOSBOX, "-conf", str(conf), "-noconsole", "-exit"]
        held = None
        if steps:
            trouble, held = _run_on_display(command, env, limit, steps, rig / "OUT")
        else:
            _, ended = run_watched(command, limit, backstop=1 if by_clock else BACKSTOP, env=env)
            trouble = f"DOSBox did not finish {ended}" if ended else "DOSBox recorded nothing for this case"
        # DOSBox keeps the case of the names the batch used; look them up regardless.
        found = {p.name.upper(): p for p in (rig / "OUT").iterdir()}
        results = []
        for number in range(1, len(jobs) + 1):
            out, rc = found.get(f"C{number:03d}.OUT"), found.get(f"C{number:03d}.RC")
            level = read_errlvl(rc.read_bytes()) if rc else None
            if out is None or level is None:
                # What a machine that was stopped had written, and the last
                # screen WAITSHOT took of its wait, if it ran.
                shots = sorted(name for name in found if name.startswith("S") and name.endswith(".SCR"))
                results.append(Result(problem=trouble, output=out.read_bytes() if out else None,
                                      screen=found[shots[-1]].read_bytes() if shots else None))
                continue
            flag_log, screen = found.get(f"C{number:03d}.FLG"), found.get(f"C{number:03d}.SCR")
            results.append(Result(out.read_bytes(), level, flag_log=flag_log.read_bytes() if flag_log else b"",
                                  problem=then_problem(jobs[number - 1], f"C{number:03d}", found, trouble),
                                  screen=screen.read_bytes() if screen else None))
        if data is not None and results and not results[0].problem:
            results[0].files = diskimage.read(disk, data)
        if held is not None:
            results[0].step_screens, results[0].step_trouble = held.screens, held.trouble
        return results


def _run_on_display(command, env, limit, steps, out):
    """DOSBox on a display of its own, taking the steps while it runs;
    (the trouble to report when it recorded nothing, steps.StepResult)."""
    display = xdisplay.Display()
    try:
        env = dict(display.env, SDL_AUDIODRIVER="dummy", TZ="UTC0")
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        watchdog = Watchdog(process, limit)
        try:
            held = xdisplay.take_steps(xdisplay.Machine(display, process, out, watchdog.deadline), steps)
        finally:
            if process.poll() is None and time.monotonic() > watchdog.deadline:
                process.kill()
            process.wait()
        return (f"DOSBox did not finish {watchdog.why}" if watchdog.why else "DOSBox recorded nothing for this case"), held
    finally:
        display.close()


WAIT_SECONDS = 12  # by the clock: DOSBox's start and a tool's usual work, on a busy host


def run_one(command, dist, cwd, ems=False, keys=""):
    """One command line with `cwd` as C:, `keys` typed as it waits for them;
    returns the Result (its screen as the tool left it, or as it waits)."""
    words = key_words(keys) if keys else []
    if len(words) > 32:
        raise ValueError("at most 32 keys")
    before = [f"{PLACES.rig}WAITSHOT {PLACES.out}"] + ([f"{PLACES.rig}PACEKEY {command_tail(words)}"] if words else [])
    job = Job(command, screen=True, before=before)
    programs = standin_programs()
    return run_jobs([job], dist, ems=ems, cwd=cwd, limit=WAIT_SECONDS + len(words) // 4, by_clock=True,
                    extra_programs=[programs["WAITSHOT.COM"], programs["PACEKEY.COM"]])[0]


def show_run(command, dist, cwd, ems=False, keys=""):
    """`run`: the tool's output, the screen it drew (as it waits, for one that
    waits for a key), its ERRORLEVEL as the status."""
    tool = command.split()[0]
    result = run_one(command, dist, cwd, ems=ems, keys=keys)
    if result.problem and result.problem.startswith("DOSBox did not finish"):
        sys.stdout.buffer.write(result.output or b"")
        rows = screen_text(result.screen or b"")
        if rows:
            print(f"--- the screen as {tool} waits ---")
            print("\n".join(rows))
        sys.stdout.flush()
        given = "after the keys given" if keys else "and no keys were given"
        print(f"velquor run: {tool} has not ended {given}: it waits for a key. Give the keys it should get\n"
              f"with --keys, for example:\n"
              f"    ./velquor run --keys '{keys}<Esc>' {' '.join(map(shlex.quote, command.split()))}\n"
              f"(a character for its key, or a name: <Enter>, <Esc>, <PgDn>, <F1>, <Ctrl-C>...)", file=sys.stderr)
        return 124
    if result.problem:
        print(f"dosbox: {result.problem}", file=sys.stderr)
        return 125
    sys.stdout.buffer.write(result.output)
    rows = screen_text(result.screen or b"")
    if rows:
        print(f"--- the screen as {tool} left it ---")
        print("\n".join(rows))
    sys.stdout.flush()
    return result.errorlevel


def run_session(lines, dist, cwd, ems=True):
    results = run_jobs([Job(line) for line in lines], dist, ems=ems, cwd=cwd)
    for line, result in zip(lines, results):
        print(f"\nC:\\> {line}", flush=True)
        if result.problem:
            print(f"dosbox: {result.problem}", file=sys.stderr)
            return 125
        sys.stdout.buffer.write(result.output)
        sys.stdout.flush()
        print(f"[ERRORLEVEL {result.errorlevel}]")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="action", required=True)
    run = sub.add_parser("run", help="run one command line")
    run.add_argument("--dist", required=True, help="directory with the tools' .EXE files")
    run.add_argument("--cwd", default=".", help="host directory to be drive C: (default: here)")
    run.add_argument("--ems", choices=["on", "off"], default="on", help="DOSBox's expanded memory")
    run.add_argument("--keys", default="", help="keys typed as the tool waits for them (keynames.py)")
    run.add_argument("command", nargs=argparse.REMAINDER, help="-- TOOL ARGS...")
    session = sub.add_parser("session", help="run command lines in turn on one machine")
    session.add_argument("--dist", required=True, help="directory with the tools' .EXE files")
    session.add_argument("--cwd", default=".", help="host directory to be drive C: (default: here)")
    session.add_argument("--ems", choices=["on", "off"], default="on", help="DOSBox's expanded memory")
    session.add_argument("lines", nargs="+", help="command lines")
    args = parser.parse_args()
    if args.action == "session":
        return run_session(args.lines, args.dist, args.cwd, ems=args.ems == "on")
    words = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not words:
        parser.error("no command line given")
    try:
        return show_run(" ".join(words), args.dist, args.cwd, ems=args.ems == "on", keys=args.keys)
    except (OSError, ValueError) as problem:
        print(f"dosbox: {problem}", file=sys.stderr)
        return 125


if __name__ == "__main__":
    sys.exit(main())
