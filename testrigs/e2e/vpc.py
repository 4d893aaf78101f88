"""The virtual PC as a machine for the tools, through its runner (testrigs/vpcrun,
a host executable):

    vpcrun [--dos 2.01] [--date 2026-12-21] [--ems FREE/TOTAL | --ems off]
           [--stdout file|device] [--fixture FILE.json] [--dump FILE.json]
           [--keys WORDS] [--late-keys WORDS] [--flag PLACE] [--flag-exit N]
           [--flag-log FILE] [raw options] --run "TOOL ARGS" [--run ...] [--then "TOOL ARGS" ...]
runs the command lines in turn on one virtual PC; stdout carries the last
run's standard output, the exit status its ERRORLEVEL (the --then lines come
after it and only have to get through); 125 with a message on stderr is
trouble of the rig itself.

A case's data disk goes to the vpc as the image the batch machines would
get, built with diskimage.py and read back: its geometry, free clusters,
label and entries (fixture()). The dump afterwards is read into what
diskimage.read gives for an image.
"""
import json
import pathlib
import subprocess
import tempfile

import diskimage
from dosbatch import Result
from keynames import command_tail

RIG_PROBLEM = 125
CODE_PAGE = "cp437"  # of names on a disk


def _text(name):
    # The vpc's JSON carries each byte as one character 00-FF.
    return name.encode(CODE_PAGE).decode("latin-1")


def fixture(disk):
    """The vpc's --fixture for a disk: the image built as for the batch machines, read back."""
    if disk.kind == "folder":
        raise ValueError("the vpc mounts no host folder")
    with tempfile.TemporaryDirectory() as work:
        image = pathlib.Path(work, "disk.img")
        diskimage.build(disk, image)
        volume = diskimage.volume(disk, image)
        found = volume.tree()
        label_stamp = volume.label_stamp()
    label = found.pop(None)
    entries = [{"name": _text(entry.name), "attr": entry.attr, "time": entry.date << 16 | entry.time,
                "bytes": None if entry.data is None else entry.data.hex()} for entry in found.values()]
    return {"drive": disk.drive, "removable": disk.kind != "hd", "write_protected": disk.write_protected,
            "bytes_per_sector": volume.sector,
            "sectors_per_cluster": volume.per_cluster, "total_clusters": volume.clusters,
            "free_clusters": volume.free_clusters(), "root_entries": volume.root_entries,
            "label": None if label is None else _text(label),
            "label_time": 0 if label_stamp is None else label_stamp[0] << 16 | label_stamp[1],
            "entries": entries}


def read_dump(data):
    """The vpc's --dump as diskimage.read gives an image: {name: Entry}, the label under None."""
    dump = json.loads(data)
    found = {None: None if dump["label"] is None else dump["label"].encode("latin-1").decode(CODE_PAGE)}
    for entry in dump["entries"]:
        name = entry["name"].encode("latin-1").decode(CODE_PAGE)
        found[name] = diskimage.Entry(name, None if entry["bytes"] is None else bytes.fromhex(entry["bytes"]),
                                      entry["attr"] & ~diskimage.DIRECTORY, entry["time"] >> 16, entry["time"] & 0xFFFF)
    return found


def run_job(runner, job, ems="off", raw_options=()):
    with tempfile.TemporaryDirectory(prefix="velquor-vpc-") as work:
        work = pathlib.Path(work)
        command = [str(runner)]
        if job.dos:
            command += ["--dos", "%d.%02d" % job.dos]
        if job.date:
            command += ["--date", job.date.isoformat()]
        command += ["--ems", ems, "--stdout", "device" if job.device else "file"]
        if job.disk is not None:
            try:
                (work / "fixture.json").write_text(json.dumps(fixture(job.disk)))
            except (OSError, ValueError, subprocess.CalledProcessError) as error:
                return Result(problem=f"the disk could not be made: {error}")
            command += ["--fixture", str(work / "fixture.json"), "--dump", str(work / "dump.json")]
        if job.keys:
            command += ["--keys", command_tail(job.keys)]
        if job.late_keys:
            command += ["--late-keys", command_tail(job.late_keys)]
        if job.flag:
            command += ["--flag", job.flag, "--flag-exit", str(job.flag_exit), "--flag-log", str(work / "flag.log")]
        command += raw_options
        for line in [*job.before, job.run]:
            command += ["--run", line]
        for line in job.then:
            command += ["--then", line]
        try:
            done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        except subprocess.TimeoutExpired:
            return Result(problem="vpcrun did not finish within 60 s")
        except OSError as error:
            return Result(problem=f"vpcrun could not be started: {error}")
        if done.returncode == RIG_PROBLEM or not 0 <= done.returncode <= 255:
            message = done.stderr.decode("utf-8", "replace").strip() or "(nothing on stderr)"
            return Result(problem=f"vpcrun status {done.returncode}: {message}")
        result = Result(done.stdout, done.returncode)
        if job.disk is not None:
            result.files = read_dump((work / "dump.json").read_text())
        if job.flag:
            result.flag_log = (work / "flag.log").read_bytes()
        return result
