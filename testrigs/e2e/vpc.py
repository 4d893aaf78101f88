"""The virtual PC (a host executable) as a machine for the tools.

    vpc [--dos 2.01] [--date 2026-12-21] [--ems FREE/TOTAL | --ems off]
        [--stdout file|device] [raw options] --run "TOOL ARGS" [--run ...]
runs the command lines in turn on one virtual PC; stdout carries the last
run's standard output, the exit status its ERRORLEVEL; 125 with a message on
stderr is trouble of the rig itself.
"""
import subprocess

from dosbatch import Result

RIG_PROBLEM = 125


def run_job(vpc, job, ems="off", raw_options=()):
    command = [str(vpc)]
    if job.dos:
        command += ["--dos", "%d.%02d" % job.dos]
    if job.date:
        command += ["--date", job.date.isoformat()]
    command += ["--ems", ems, "--stdout", "device" if job.device else "file", *raw_options]
    for line in [*job.before, job.run]:
        command += ["--run", line]
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return Result(problem="vpc did not finish within 60 s")
    except OSError as error:
        return Result(problem=f"vpc could not be started: {error}")
    if done.returncode == RIG_PROBLEM or not 0 <= done.returncode <= 255:
        message = done.stderr.decode("utf-8", "replace").strip() or "(nothing on stderr)"
        return Result(problem=f"vpc status {done.returncode}: {message}")
    return Result(done.stdout, done.returncode)
