#!/usr/bin/env python3
"""Headless DOSBox as a machine for the tools.

Drives: C: a host directory (the current one for `run`, an empty one for the
cases), D: the rig (batch files, outputs, test-only programs), E: the dist
directory; D: and E: are on the PATH.
All jobs given together run in one DOSBox start.

    python3 dosbox.py run --dist DIST [--cwd DIR] [--ems on|off] -- TOOL ARGS...
prints the tool's standard output and exits with its ERRORLEVEL (125: the
rig itself failed, said on stderr).

    python3 dosbox.py session --dist DIST [--cwd DIR] [--ems on|off] "LINE" ...
runs the command lines one after another on one machine and prints each
with what it wrote and its ERRORLEVEL.
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from dosbatch import Job, Result, assemble_com, batch_line, before_line, dos_text, errlvl_bat, read_errlvl

HERE = pathlib.Path(__file__).resolve().parent
DOSBOX = os.environ.get("VELQUOR_DOSBOX", "dosbox")
DEFAULT_DOS = (5, 0)  # what DOSBox 0.74 reports unless told otherwise

CONF = """\
[dosbox]
memsize=16
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[dos]
ems={ems}
xms=true
[autoexec]
mount c "{c}"
mount d "{d}"
mount e "{e}"
c:
call d:\\test.bat
exit
"""


def available():
    return shutil.which(DOSBOX) is not None


def _batch(jobs):
    lines = ["@ECHO OFF", "SET PATH=E:\\;D:\\;Z:\\"]
    for number, job in enumerate(jobs, 1):
        if job.device:
            raise ValueError("DOSBox cannot capture output sent to a device")
        out = f"D:\\OUT\\C{number:03d}"
        if job.dos:
            lines.append("VER SET %d %d" % job.dos)
        if job.date:
            lines.append(f"D:\\SETDATE {job.date.year} {job.date.month} {job.date.day}")
        lines += [before_line(command) for command in job.before]
        lines.append(batch_line(job.run) + f" >{out}.OUT")
        lines.append(f"CALL D:\\ERRLVL.BAT {out}.RC")
        if job.dos:
            lines.append("VER SET %d %d" % DEFAULT_DOS)
    return dos_text(lines)


def run_jobs(jobs, dist, ems=False, cwd=None, extra_programs=()):
    """Runs every job in one DOSBox start; returns one Result per job.
    `extra_programs`: test-only programs, put on the rig drive."""
    with tempfile.TemporaryDirectory(prefix="velquor-dosbox-") as work:
        work = pathlib.Path(work)
        rig, drive_c = work / "rig", pathlib.Path(cwd) if cwd else work / "c"
        (rig / "OUT").mkdir(parents=True)
        drive_c.mkdir(exist_ok=True)
        (rig / "TEST.BAT").write_bytes(_batch(jobs))
        (rig / "ERRLVL.BAT").write_bytes(errlvl_bat())
        for program in extra_programs:
            shutil.copyfile(program, rig / program.name)
        if any(job.date for job in jobs):
            assemble_com(HERE / "setdate.S", rig / "SETDATE.COM")
        conf = work / "run.conf"
        conf.write_text(CONF.format(ems="true" if ems else "false", c=drive_c.resolve(), d=rig,
                                    e=pathlib.Path(dist).resolve()))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        limit = 30 + 2 * len(jobs)
        try:
            subprocess.run([DOSBOX, "-conf", str(conf), "-noconsole", "-exit"], env=env,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=limit)
            trouble = "DOSBox recorded nothing for this case"
        except subprocess.TimeoutExpired:
            trouble = f"DOSBox did not finish within {limit} s"
        # DOSBox keeps the case of the names the batch used; look them up regardless.
        found = {p.name.upper(): p for p in (rig / "OUT").iterdir()}
        results = []
        for number in range(1, len(jobs) + 1):
            out, rc = found.get(f"C{number:03d}.OUT"), found.get(f"C{number:03d}.RC")
            level = read_errlvl(rc.read_bytes()) if rc else None
            if out is None or level is None:
                results.append(Result(problem=trouble))
            else:
                results.append(Result(out.read_bytes(), level))
        return results


def run_one(command, dist, cwd, ems=False):
    """One command line with `cwd` as C:; returns (stdout bytes, ERRORLEVEL)."""
    result = run_jobs([Job(command)], dist, ems=ems, cwd=cwd)[0]
    if result.problem:
        raise RuntimeError(result.problem)
    return result.output, result.errorlevel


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
        output, level = run_one(" ".join(words), args.dist, args.cwd, ems=args.ems == "on")
    except (RuntimeError, OSError, ValueError) as problem:
        print(f"dosbox: {problem}", file=sys.stderr)
        return 125
    sys.stdout.buffer.write(output)
    return level


if __name__ == "__main__":
    sys.exit(main())
