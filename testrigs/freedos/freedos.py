"""FreeDOS (a real DOS kernel and FreeCOM) under QEMU as a machine for the tools.

All jobs run in one boot of a temporary copy of the boot floppy: the tools go
to A:\\VQ (with KEYS, LATEKEY, DISKNEXT, BREAKAT and IDLE; FLAG.EXE in A:\\FLAG),
AUTOEXEC.BAT runs the jobs, redirected output lands in A:\\OUT and output
sent to COM1 in a host file through QEMU's serial port; QEXIT.COM ends the
machine. A job with a data disk boots alone, the disk in drive B: (a
diskette) or as C: (the first hard disk); otherwise B: is a drive without a
diskette. A job with a screen is followed by SCRSNAP.COM with the job's tag,
which holds the batch while the host dumps the screen through QEMU's monitor
(monitor.py) and keeps the dump under that tag. A job with CONFIG.SYS lines
of its own, or steps the host takes at its marks (MARK, in A:\\VQ with
MEMFREE), boots alone. The image: $VELQUOR_FREEDOS_IMAGE, else
../shared/freedos/FD144.IMG beside the repository. Without it the tier is skipped (status SKIP_STATUS).
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))
import diskimage  # noqa: E402
import monitor  # noqa: E402
from dosbatch import (Places, Result, Watchdog, assemble_com, batch_line, dist_programs, dos_text,  # noqa: E402
                      errlvl_bat, job_lines, read_errlvl, run_watched, standin_programs, then_problem, time_limit)

SKIP_STATUS = 77  # CTest's "skipped"
QEMU = os.environ.get("VELQUOR_QEMU", "qemu-system-i386")
STEADY_SHIFT = "8"  # -icount: 256 ns an instruction, about 4 million a second
MARKER = re.compile(rb"##(C\d{3})##\r\n")  # ECHOed to COM1 ahead of each device job
PLACES = Places(rig="A:\\VQ\\", out="A:\\OUT\\", tools="A:\\VQ", flag="A:\\FLAG", path="A:\\VQ")


def image_path():
    configured = os.environ.get("VELQUOR_FREEDOS_IMAGE")
    return pathlib.Path(configured) if configured else HERE.parents[2] / "shared" / "freedos" / "FD144.IMG"


def skip_reason():
    """Why the tier cannot run here, as one line, or None."""
    image = image_path()
    if not image.is_file():
        return (f"freedos: skipped, no FreeDOS boot floppy image at {image} "
                f"(point VELQUOR_FREEDOS_IMAGE at any FreeDOS boot floppy image)")
    for program in (QEMU, "mcopy", "mmd", "mformat", "mattrib", "as", "ld", "objcopy"):
        if shutil.which(program) is None:
            return f"freedos: skipped, {program} is not installed"
    return None


def _autoexec(jobs):
    lines = ["@ECHO OFF", f"SET PATH={PLACES.path}"]
    for number, job in enumerate(jobs, 1):
        tag = f"C{number:03d}"
        if job.dos:
            raise ValueError("FreeDOS cannot report another DOS version")
        if job.date:
            # FreeCOM takes mm-dd-yyyy only; it prompts on anything else, so
            # input comes from NUL lest a bad date hang the machine.
            lines.append(f"DATE {job.date:%m-%d-%Y} <NUL >NUL")
        if job.device:
            lines.append(f"ECHO ##{tag}##>COM1")
            run = batch_line(job.run) + " >COM1"
        else:
            run = batch_line(job.run) + f" >{PLACES.out}{tag}.OUT"
        lines += job_lines(job, tag, PLACES, run)
        if job.screen:
            lines.append(f"{PLACES.rig}SCRSNAP {tag}")
    lines.append("A:\\VQ\\QEXIT")
    return dos_text(lines)


def run_jobs(jobs, dist, extra_programs=(), icount="auto", diskette=None):
    """Runs every job in one boot; returns one Result per job. A job with a
    disk must be the only one. `extra_programs`: test-only programs, put
    beside the tools. `icount`, QEMU's shift: for timing runs (../bench).
    `diskette`: a diskette image of the host's for drive B: beside a job's
    hard disk, as a user's own diskette (a copy of it is used)."""
    disk = next((job.disk for job in jobs if job.disk is not None), None)
    if disk is not None and len(jobs) > 1:
        raise ValueError("a job with a data disk boots alone")
    if disk is not None and disk.kind == "folder":
        raise ValueError("FreeDOS has no host folder as a drive")
    with tempfile.TemporaryDirectory(prefix="velquor-freedos-") as work:
        work = pathlib.Path(work)
        floppy, serial, rig, back = work / "boot.img", work / "com1.bin", work / "vq", work / "back"
        rig.mkdir()
        back.mkdir()
        shutil.copyfile(image_path(), floppy)
        floppy.chmod(0o644)
        (rig / "ERRLVL.BAT").write_bytes(errlvl_bat())
        assemble_com(HERE / "qexit.S", rig / "QEXIT.COM")
        screens_wanted = sum(1 for job in jobs if job.screen)
        if screens_wanted:
            assemble_com(HERE / "scrsnap.S", rig / "SCRSNAP.COM")
        standins = standin_programs()
        (work / "AUTOEXEC.BAT").write_bytes(_autoexec(jobs))
        mtools = ["-i", str(floppy)]
        config = [line for job in jobs for line in job.config]
        if config:
            if len(jobs) > 1:
                raise ValueError("a job with CONFIG.SYS lines of its own boots alone")
            (work / "CONFIG.SYS").write_bytes(_config_sys(mtools, config))
            subprocess.run(["mcopy", "-o", *mtools, str(work / "CONFIG.SYS"), "::CONFIG.SYS"],
                           check=True, capture_output=True)
        steps = [step for job in jobs for step in job.steps]
        if steps and len(jobs) > 1:
            raise ValueError("a job with steps on the running machine boots alone")
        subprocess.run(["mmd", *mtools, "::VQ", "::OUT", "::FLAG"], check=True, capture_output=True)
        subprocess.run(["mcopy", "-o", *mtools, *map(str, dist_programs(dist)), *map(str, extra_programs),
                        *map(str, rig.iterdir()), str(standins["KEYS.COM"]), str(standins["LATEKEY.COM"]),
                        str(standins["DISKNEXT.COM"]), str(standins["BREAKAT.COM"]), str(standins["MARK.COM"]),
                        str(standins["MARK.SYS"]), str(standins["MEMFREE.COM"]), str(standins["DEVCALL.COM"]),
                        str(standins["SHIFTS.COM"]), str(standins["IDLE.COM"]), str(standins["LOWMEM.COM"]), "::VQ"],
                       check=True, capture_output=True)
        subprocess.run(["mcopy", "-o", *mtools, str(standins["FLAG.EXE"]), "::FLAG"], check=True, capture_output=True)
        subprocess.run(["mcopy", "-o", *mtools, str(work / "AUTOEXEC.BAT"), "::AUTOEXEC.BAT"],
                       check=True, capture_output=True)
        limit = time_limit(jobs)
        # Guest time from the instructions run: with the host's clock, a boot
        # with a hard disk now and then hangs in the BIOS when the host is busy.
        # "auto" still paces that time by the host's clock, so a busy host can
        # drop a guest tick or run out a BIOS's wait for the hard disk; where
        # time is what is tested, and for a hard disk's boot without steps
        # (whose waits follow the host's), the rate is fixed.
        hard_disk = disk is not None and disk.kind in ("hd", "fat32")
        if any(job.steady_clock for job in jobs) or (hard_disk and not steps):
            icount = STEADY_SHIFT
        command = [QEMU, "-display", "none", "-m", "16", "-boot", "a", "-icount", f"shift={icount}",
                   "-drive", f"file={floppy},format=raw,if=floppy",
                   "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04", "-serial", f"file:{serial}"]
        data = None
        if disk is not None:
            data = work / "data.img"
            diskimage.build(disk, data)
        if diskette is not None and (disk is None or disk.kind != "hd"):
            raise ValueError("a diskette of one's own goes beside a hard disk")
        if disk is not None and disk.kind == "hd":
            cylinders = disk.hd_cylinders()
            command += ["-drive", f"file={data},format=raw,if=none,id=data",
                        "-device", f"ide-hd,drive=data,cyls={cylinders},heads={diskimage.HD_HEADS},"
                                   f"secs={diskimage.HD_SECTORS}"]
        if disk is not None and disk.kind == "fat32":  # LBA, QEMU's own geometry
            command += ["-drive", f"file={data},format=raw,if=none,id=data", "-device", "ide-hd,drive=data"]
        # Without a data diskette, drive B: is empty: a real critical error on demand.
        media = f",file={data},format=raw" if data and disk.kind in diskimage.FLOPPY_KB else ""
        if media and disk.write_protected:
            media += ",readonly=on"  # the drive reports the diskette write-protected
        if diskette is not None:
            shutil.copyfile(diskette, work / "own.img")
            media = f",file={work / 'own.img'},format=raw"
        command += ["-drive", "if=floppy,index=1" + media]
        screens, held = {}, None
        if screens_wanted or steps:
            status, ended, screens, held = _boot_taking_screens(command, work, screens_wanted, limit, steps)
        else:
            status, ended = run_watched(command, limit)
        trouble = "" if status == 1 else f"FreeDOS did not reach the end of its batch (QEMU status {status})"
        if ended:
            trouble = f"FreeDOS did not finish {ended}"
        subprocess.run(["mcopy", "-n", "-s", *mtools, "::OUT", str(back)], capture_output=True)
        found = {p.name.upper(): p for p in back.rglob("*") if p.is_file()}
        pieces = MARKER.split(serial.read_bytes() if serial.exists() else b"")  # [lead, tag, text, tag, text...]
        device = dict(zip(pieces[1::2], pieces[2::2]))
        results = []
        for number, (job, screen) in enumerate(zip(jobs, screens_by_job(jobs, screens)), 1):
            tag = f"C{number:03d}"
            out = device.get(tag.encode()) if job.device else found.get(f"{tag}.OUT")
            rc = found.get(f"{tag}.RC")
            level = read_errlvl(rc.read_bytes()) if rc else None
            if out is None or level is None:
                results.append(Result(problem=trouble or "FreeDOS recorded nothing for this case"))
                continue
            flag_log = found.get(f"{tag}.FLG")
            results.append(Result(out if job.device else out.read_bytes(), level,
                                  problem=then_problem(job, tag, found, trouble),
                                  flag_log=flag_log.read_bytes() if flag_log else b"",
                                  screen=screen))
            if job.steps and held is not None:
                results[-1].step_screens, results[-1].step_trouble = held.screens, held.trouble
                results[-1].step_ticks, results[-1].step_cursors = held.ticks, held.cursors
        if data is not None and results and not results[0].problem:
            results[0].files = diskimage.read(disk, data)
        return results


def screens_by_job(jobs, screens):
    """Each job's screen dump from the dumps taken by tag ({"C001": dump}):
    None for a job without a screen, and for one whose dump never came, so
    that a missing dump fails its own case and no other."""
    return [screens.get(f"C{number:03d}") if job.screen else None for number, job in enumerate(jobs, 1)]


def _config_sys(mtools, lines):
    """The image's own CONFIG.SYS with a job's lines after it."""
    own = subprocess.run(["mtype", *mtools, "::CONFIG.SYS"], check=True, capture_output=True).stdout
    own = own.rstrip(b"\r\n\x1a")
    return (own + b"\r\n" if own else b"") + dos_text(lines)


def _boot_taking_screens(command, work, wanted, limit, steps=()):
    """Runs QEMU with its monitor and the debug console that SCRSNAP and
    MARK signal on, carrying out the case's steps and dumping the screen at
    each SCRSNAP; (QEMU's status, why the Watchdog ended it or "", the
    screens by tag, the HoldResult or None)."""
    snap, qmp = work / "snap.sock", work / "qmp.sock"
    process = subprocess.Popen([*command, "-qmp", f"unix:{qmp},server=on,wait=off",
                                "-chardev", f"socket,id=snap,path={snap},server=on,wait=on",
                                "-device", "isa-debugcon,iobase=0xe9,chardev=snap"],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    watchdog = Watchdog(process, limit)
    try:
        screens, held = monitor.take_screens(snap, qmp, process, wanted, watchdog.deadline, steps)
    finally:
        if process.poll() is None and time.monotonic() > watchdog.deadline:
            process.kill()
        status = process.wait()
    return status, watchdog.why, screens, held
