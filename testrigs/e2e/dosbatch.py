"""What the batch-driven machines (DOSBox, FreeDOS) share: the jobs they run,
the ERRORLEVEL recorder and the assembling of our tiny .COM helpers."""
import dataclasses
import datetime
import pathlib
import subprocess
import tempfile


@dataclasses.dataclass
class Job:
    run: str
    before: list = dataclasses.field(default_factory=list)
    dos: tuple = None               # (major, minor) DOS is to report
    date: datetime.date = None
    device: bool = False            # standard output to a character device


@dataclasses.dataclass
class Result:
    output: bytes = None
    errorlevel: int = None
    problem: str = ""               # trouble of the rig itself, not of the tool


def batch_line(command):
    # A batch file expands %...%; the command line is meant literally.
    return command.replace("%", "%%")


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


def dos_text(lines):
    return ("\r\n".join(lines) + "\r\n").encode("cp437")


def assemble_com(source, target):
    """Assembles a .code16 source into a flat .COM file with the host binutils,
    placed at offset 100h where DOS loads it, so its data labels hold."""
    source = pathlib.Path(source)
    with tempfile.TemporaryDirectory() as work:
        obj, linked = pathlib.Path(work, "prog.o"), pathlib.Path(work, "prog.elf")
        subprocess.run(["as", "--32", "-I", str(source.parent), "-o", str(obj), str(source)],
                       check=True, capture_output=True)
        subprocess.run(["ld", "-m", "elf_i386", "-Ttext=0x100", "-e", "0x100", "-o", str(linked), str(obj)],
                       check=True, capture_output=True)
        subprocess.run(["objcopy", "-O", "binary", "-j", ".text", str(linked), str(target)],
                       check=True, capture_output=True)


def dist_programs(dist):
    programs = sorted(p for p in pathlib.Path(dist).iterdir() if p.suffix.upper() in (".EXE", ".COM"))
    if not programs:
        raise FileNotFoundError(f"no .EXE files in {dist}")
    return programs
