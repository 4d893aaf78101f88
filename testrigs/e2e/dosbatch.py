"""What the batch-driven machines (DOSBox, FreeDOS) share: the jobs they run,
the ERRORLEVEL recorder, the lines for a job's data drive, keys and FLAG,
and the assembling of our tiny .COM helpers."""
import atexit
import dataclasses
import datetime
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from keynames import command_tail

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "build-support"))
from dostext import dos_text  # noqa: E402,F401  (the rigs take it from here)

STANDINS = pathlib.Path(__file__).resolve().parent.parent / "standins"
BACKSTOP = 10  # times its limit a machine may take by the clock while the host is busy


@dataclasses.dataclass
class Job:
    run: str
    before: list = dataclasses.field(default_factory=list)
    dos: tuple = None               # (major, minor) DOS is to report
    date: datetime.date = None
    device: bool = False            # standard output to a character device
    disk: object = None             # a data disk of its own (diskimage.Disk), its drive current
    keys: list = dataclasses.field(default_factory=list)       # typed ahead: BIOS words
    late_keys: list = dataclasses.field(default_factory=list)  # typed when a program waits for a key
    flag: str = None                # where FLAG.EXE is found: "path", "tools", "current"; None: nowhere
    flag_exit: int = 0
    screen: bool = False            # the screen is cleared before the run and dumped after it
    seconds: int = None             # the time its machine may take, when longer than usual
    then: list = dataclasses.field(default_factory=list)  # run after the run, output discarded
    config: list = dataclasses.field(default_factory=list)  # lines added to CONFIG.SYS (FreeDOS)
    steps: list = dataclasses.field(default_factory=list)   # steps on the running machine (steps.Step)
    dosbox_machine: str = None      # DOSBox's machine type ("hercules", "cga", "ega", "vgaonly"); None: its default
    steady_clock: bool = False      # FreeDOS: guest time from the instructions run at a fixed rate, host or no host

    @property
    def alone(self):
        """Whether the job needs a machine of its own: a fresh disk, a
        resident LATEKEY that later jobs should not find below them, a boot
        of its own CONFIG.SYS, steps the host takes while it boots or runs,
        or a clock of its own."""
        return (self.disk is not None or bool(self.late_keys) or bool(self.config) or bool(self.steps)
                or self.steady_clock)


def time_limit(jobs):
    """Seconds of its own processor time a machine running `jobs` may take
    before it counts as hung (see Watchdog)."""
    return max([30 + 2 * len(jobs)] + [job.seconds or 0 for job in jobs])


def processor_seconds(process):
    """The processor time a running process has used, all its threads; 0 once it is gone."""
    try:
        with open(f"/proc/{process.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime, stime


class Watchdog:
    """Ends a machine once it has used `seconds` of processor time, or
    BACKSTOP times that by the clock: what the machine has done says that it
    hangs, not the clock, so a busy host slows a case down without failing
    it. `deadline` is the clock's limit, for the waits on the machine."""

    def __init__(self, process, seconds, backstop=BACKSTOP):
        self.process, self.seconds, self.backstop, self.why = process, seconds, backstop, ""
        self.deadline = time.monotonic() + seconds * backstop
        threading.Thread(target=self._watch, daemon=True).start()

    def _watch(self):
        while self.process.poll() is None:
            if processor_seconds(self.process) > self.seconds:
                self.why = f"within {self.seconds} s of its processor time"
            elif time.monotonic() > self.deadline:
                self.why = f"within {self.seconds * self.backstop} s"
            if self.why:
                self.process.kill()
                return
            time.sleep(0.1)


def run_watched(command, seconds, backstop=BACKSTOP, **options):
    """Runs a machine to its end under a Watchdog; (its status, why it was ended or "")."""
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, **options)
    watchdog = Watchdog(process, seconds, backstop)
    status = process.wait()
    return status, watchdog.why


@dataclasses.dataclass
class Result:
    output: bytes = None
    errorlevel: int = None
    problem: str = ""               # trouble of the rig itself, not of the tool
    files: dict = None              # the data disk afterwards (diskimage.read)
    flag_log: bytes = b""           # what FLAG.EXE logged
    screen: bytes = None            # the 80x25 text screen after the run: character, attribute...
    step_screens: list = None       # the screens the steps took (None where a step takes none)
    step_trouble: str = ""          # where the machine did not follow those steps
    step_ticks: list = None         # the BIOS ticks as each step looked (FreeDOS)
    step_cursors: list = None       # the BIOS's cursor where a step read it (FreeDOS)


def batch_line(command):
    # A batch file expands %...%; the command line is meant literally.
    return command.replace("%", "%%")


def before_line(command):
    """A `before` command: its output is discarded, unless it sends it to a
    file of its own ("ECHO hello> T.TXT" makes a file for the case)."""
    return batch_line(command) + ("" if ">" in command else " >NUL")


def _ladder(lo, hi, node):
    if lo == hi:
        return [f"ECHO {lo} >%1", "GOTO END"]
    mid = (lo + hi + 1) // 2
    upper = f"N{2 * node + 1}"  # heap numbering keeps labels short: old shells compare 8 characters
    return ([f"IF ERRORLEVEL {mid} GOTO {upper}"] + _ladder(lo, mid - 1, 2 * node)
            + [f":{upper}"] + _ladder(mid, hi, 2 * node + 1))


def errlvl_bat():
    """ERRLVL.BAT FILE: writes the exact ERRORLEVEL (0-255) into FILE.
    IF ERRORLEVEL n only tells "at least n", so a binary tree of them is walked."""
    return dos_text(["@ECHO OFF"] + _ladder(0, 255, 1) + [":END"])


def read_errlvl(data):
    text = data.decode("ascii", "replace").strip()
    return int(text) if text.isdigit() else None


def assemble_com(source, target, driver=False, define=None):
    """Assembles a .code16 source into a flat .COM file with the host binutils,
    placed at offset 100h where DOS loads it, so its data labels hold. With
    `driver`, a device driver instead: at offset 0, with DRIVER defined.
    `define`: another symbol to define, for a variant of the source."""
    source = pathlib.Path(source)
    origin, defines = ("0", ["--defsym", "DRIVER=1"]) if driver else ("0x100", [])
    if define:
        defines += ["--defsym", f"{define}=1"]
    with tempfile.TemporaryDirectory() as work:
        obj, linked = pathlib.Path(work, "prog.o"), pathlib.Path(work, "prog.elf")
        subprocess.run(["as", "--32", *defines, "-I", str(source.parent), "-o", str(obj), str(source)],
                       check=True, capture_output=True)
        subprocess.run(["ld", "-m", "elf_i386", f"-Ttext={origin}", "-e", origin, "-o", str(linked), str(obj)],
                       check=True, capture_output=True)
        subprocess.run(["objcopy", "-O", "binary", "-j", ".text", str(linked), str(target)],
                       check=True, capture_output=True)


def dist_programs(dist):
    """The programs of a dist directory, and the help file VQGUIDE reads beside them."""
    programs = sorted(p for p in pathlib.Path(dist).iterdir() if p.suffix.upper() in (".EXE", ".COM", ".HLP"))
    if not programs:
        raise FileNotFoundError(f"no .EXE files in {dist}")
    return programs


@dataclasses.dataclass
class Places:
    """Where a batch machine keeps things, as DOS names."""
    rig: str        # the helpers, ending in a backslash
    out: str        # the results, ending in a backslash
    tools: str      # the tools' directory
    flag: str       # FLAG.EXE's own directory, on no PATH
    path: str       # the PATH


def job_lines(job, tag, places, run_line):
    """A job's batch lines from its `before` commands to its ERRORLEVEL, with
    its data drive, keys and FLAG around them; `run_line` is the run with
    its redirection."""
    first, last = [], []
    if job.disk is not None:
        first.append(job.disk.drive + ":")
    if job.flag:
        first.append(f"SET FLAGLOG={places.out}{tag}.FLG")
        if job.flag_exit:
            first.append(f"SET FLAGRC={job.flag_exit}")
        last += ["SET FLAGLOG=", "SET FLAGRC="]
    if job.flag == "path":
        # First: DOSBox 0.74 finds nothing in a directory after a drive's root.
        first.append(f"SET PATH={places.flag};{places.path}")
        last.append(f"SET PATH={places.path}")
    elif job.flag == "tools":
        first.append(f"COPY {places.flag}\\FLAG.EXE {places.tools}\\FLAG.EXE >NUL")
        last.append(f"DEL {places.tools}\\FLAG.EXE")
    lines = first + [before_line(command) for command in job.before]
    if job.flag == "current":
        lines.append(f"COPY {places.flag}\\FLAG.EXE FLAG.EXE >NUL")
        last.insert(0, "DEL FLAG.EXE")
    if job.screen:
        lines.append("CLS")
    if job.late_keys:
        lines.append(f"{places.rig}LATEKEY {command_tail(job.late_keys)}")
    if job.keys:
        lines.append(f"{places.rig}KEYS {command_tail(job.keys)}")
    lines += [run_line, f"CALL {places.rig}ERRLVL.BAT {places.out}{tag}.RC"]
    if job.then:
        lines += [before_line(command) for command in job.then] + [f"ECHO then> {places.out}{tag}.END"]
    return lines + last


def then_problem(job, tag, found, trouble):
    """Why a job's `then` lines did not all run (the machine hung in one), or ""."""
    if not job.then or f"{tag}.END" in found:
        return ""
    return "the lines after the run did not get through: " + (trouble or "the batch stopped in them")


_built = None
_building = threading.Lock()


def standin_programs():
    """KEYS.COM, LATEKEY.COM, FLAG.EXE, DISKNEXT.COM, BREAKAT.COM, MARK.COM,
    MARK.SYS, MEMFREE.COM, DEVCALL.COM, SHIFTS.COM, IDLE.COM and LOWMEM.COM (testrigs/standins),
    assembled once; besides them, for DOSBox, SCRDUMP.COM (its screen into a
    file), WAITSHOT.COM (SCRWATCH taking the screens of a wait), PACEKEY.COM
    (LATEKEY typing at a user's pace) and on a display SCRWATCH.COM and MARKFILE.COM (MARK.COM that makes
    a file where the other uses the debug port; it goes there as MARK.COM)."""
    global _built
    with _building:
        if _built is not None:
            return _built
        folder = pathlib.Path(tempfile.mkdtemp(prefix="velquor-standins-"))
        atexit.register(shutil.rmtree, folder, True)
        built = {}
        for stem, name in (("KEYS", "KEYS.COM"), ("LATEKEY", "LATEKEY.COM"), ("FLAG", "FLAG.EXE"),
                           ("DISKNEXT", "DISKNEXT.COM"), ("BREAKAT", "BREAKAT.COM"), ("MARK", "MARK.COM"),
                           ("MARK", "MARK.SYS"), ("MEMFREE", "MEMFREE.COM"), ("DEVCALL", "DEVCALL.COM"),
                           ("SHIFTS", "SHIFTS.COM"), ("IDLE", "IDLE.COM"), ("LOWMEM", "LOWMEM.COM"),
                           ("SCRWATCH", "SCRWATCH.COM"),
                           ("MARK", "MARKFILE.COM"), ("SCRDUMP", "SCRDUMP.COM"), ("SCRWATCH", "WAITSHOT.COM"),
                           ("LATEKEY", "PACEKEY.COM")):
            assemble_com(STANDINS / f"{stem}.S", folder / name, driver=name.endswith(".SYS"),
                         define={"MARKFILE.COM": "MARK_FILE", "WAITSHOT.COM": "WAIT_SHOTS",
                                 "PACEKEY.COM": "PACED"}.get(name))
            built[name] = folder / name
        _built = built
        return built
