#!/usr/bin/env python3
"""Runs the case tables (testrigs/cases/*.toml) on one machine.

    run_cases.py --machine vpc|dosbox|freedos --dist DIR [--vpcrun PATH] [--mouse] [TABLE.toml ...]

With --mouse, DOSBox runs the cases with steps alone, each on a virtual X
display of its own (xdisplay.py); without it, the cases without.

One line per failing case, then its differences; last "<machine>: N passed,
M failed". Status 0 when all pass, 1 on failures, 77 when the machine is not
available here (CTest's "skipped").
"""
import argparse
import concurrent.futures
import dataclasses
import datetime
import difflib
import pathlib
import os
import re
import subprocess
import sys
import tempfile
import tomllib

HERE = pathlib.Path(__file__).resolve().parent
CASES = HERE.parent / "cases"
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "freedos"))
import dosbox  # noqa: E402
import freedos  # noqa: E402
import vpc  # noqa: E402
import dosbatch  # noqa: E402
import xdisplay  # noqa: E402
import disktable  # noqa: E402
import screentable  # noqa: E402
import keynames  # noqa: E402
import steps as machine_steps  # noqa: E402
from dosbatch import Job  # noqa: E402

MACHINES = ("vpc", "dosbox", "freedos")
SKIP_STATUS = 77
VPC_EMS_ON = "64/128"  # 1024 KB free of 2048 KB
KEYS = {"name", "run", "before", "machines", "dos", "date", "ems", "ems_pages", "stdout", "vpc_args",
        "exit", "output", "disk", "files", "after", "keys", "late_keys", "flag", "flag_exit", "flag_log",
        "screen", "screen_attr", "seconds", "then", "config", "steps",
        "dosbox_machine", "steady_clock"}
# In the order a step takes them: pressed at one cell, moved on, let go at another is a drag.
MOUSE_KEYS = {"press_mouse": "press", "move": "move", "click": "click", "right_click": "right_click",
              "release_mouse": "release"}
STEP_KEYS = {"mark", "still", "wait", "until", "cursor", "cursor_lines", "screen", "screen_attr", "any", "changed", "press",
             "release", "keys"} | set(MOUSE_KEYS)
DOSBOX_MARK = 8     # characters of a mark's name, which names a DOS file there
# The vpc has no command interpreter: it runs the tools, the probes it knows and FLAG only;
# of the tools not HOLDBOOT, which is assembly on DOS and the BIOS with no side on the host.
VPC_PROGRAMS = ({p.name.upper() for p in (HERE.parent.parent / "tools").iterdir() if p.is_dir()}
                - {"HOLDBOOT"}) | {"SCRPROBE", "WINPROBE", "KEYPROBE", "DISKNEXT"}
SHELL_SIGNS = "<>|"  # redirection and pipes, which only a command interpreter follows
TYPE_AHEAD = 15     # keys the BIOS buffer holds
LATE_KEYS = 32      # keys LATEKEY holds
DOSBOX_MACHINES = ("hercules", "cga", "ega", "vgaonly")  # besides its default, an S3 SVGA
FLAG_PLACES = ("path", "tools", "current")
CTRL_C = 0x03
REQUIRED = ("name", "run", "exit", "output")
CODE_PAGE = "cp437"  # how the tables' text stands for DOS bytes
# A place in a program's code ("Runtime error 200 at 0000:0267."): it moves
# with every change to the code, so a table names it and any place matches.
CODE_PLACE = "{code_place}"
sys.path.insert(0, str(HERE.parent.parent / "release"))
import make_release  # noqa: E402
# What every table may name, from the one place the suite keeps it.
BUILT_IN = {"version": make_release.version()}


class TableError(Exception):
    pass


@dataclasses.dataclass
class Case:
    where: str          # "snapkey.toml #3"
    name: str
    job: Job
    machines: list
    ems: str            # "off", or "FREE/TOTAL" pages for the vpc
    vpc_args: list
    exit: int
    output: bytes
    pattern: re.Pattern = None  # when the output holds {code_place}
    dosbox_output: bytes = None  # where DOSBox's differs ({dosbox_unmade:NAME})
    after: list = dataclasses.field(default_factory=list)  # disktable.Expected
    flag_log: bytes = None
    screen: bytes = None  # the text screen expected afterwards, as video memory holds it
    steps: list = None  # Step, one for each of job.steps; None without steps


@dataclasses.dataclass
class Step:
    """What a step on the running machine expects of the screen."""
    screen: bytes = None     # None: not compared
    ignore: frozenset = frozenset()   # cells not compared
    changed: frozenset = frozenset()  # cells whose characters differ from the look before
    cursor: tuple = None     # (column, row, start line, end line), None in what is not compared


def _strings(value, key):
    if not isinstance(value, list) or not all(isinstance(v, str) for v in value):
        raise TableError(f"{key} must be a list of strings")
    return value


# {dosbox_unmade:NAME}: on DOSBox the tools' line for a change its DOS answered
# done to and did not make (a time stamp, an attribute), on the others nothing.
DOSBOX_UNMADE = re.compile(r"\{dosbox_unmade:([^{}]*)\}")
UNMADE_LINE = "DOS did not make the change it reported on {}\n"


def _expand(text, tables, key="output", machine=None):
    text = DOSBOX_UNMADE.sub(lambda found: UNMADE_LINE.format(found[1]) if machine == "dosbox" else "", text)
    # File expansions first: their values may name common ones, and those the built-in ones.
    for table in [*tables, BUILT_IN]:
        for name, value in table.items():
            text = text.replace("{" + name + "}", value)
    left = re.search(r"\{(?!code_place\})[A-Za-z_]\w*\}", text)
    if left:
        raise TableError(f"{key} names {left.group()}, which no [expand] table defines")
    return text


def _screen_keys_expanded(raw, tables, attributes):
    """The keys of a case or a step that describe a screen, with {name}
    expanded and a named attribute map (a table's [attributes]) put in."""
    raw = dict(raw)
    for key in ("screen", "until"):
        if isinstance(raw.get(key), str):
            raw[key] = _expand(raw[key], tables, key)
    if "screen_attr" in raw:
        try:
            raw["screen_attr"] = screentable.attribute_map(raw["screen_attr"], attributes)
        except ValueError as error:
            raise TableError(str(error)) from None
    return raw


def make_case(where, raw, tables, attributes=None):
    unknown = set(raw) - KEYS
    if unknown:
        raise TableError("unknown keys: " + ", ".join(sorted(unknown)))
    raw = _screen_keys_expanded(raw, tables, attributes or {})
    if isinstance(raw.get("steps"), list):
        raw["steps"] = [_screen_keys_expanded(step, tables, attributes or {}) if isinstance(step, dict) else step
                        for step in raw["steps"]]
    missing = [key for key in REQUIRED if key not in raw]
    if missing:
        raise TableError("missing keys: " + ", ".join(missing))
    if not all(isinstance(raw[key], str) for key in ("name", "run", "output")):
        raise TableError("name, run and output must be strings")
    code = raw["exit"]
    if type(code) is not int or not 0 <= code <= 255:
        raise TableError("exit must be a number 0-255")
    default = list(MACHINES)
    if isinstance(raw.get("disk"), dict) and raw["disk"].get("kind") == "folder":
        default = ["dosbox"]
    if isinstance(raw.get("disk"), dict) and raw["disk"].get("kind") == "fat32":
        default = ["freedos"]
    if "screen" in raw:
        default = [m for m in default if m != "dosbox"]
    if "config" in raw or "steps" in raw:
        default = ["freedos"]
    if isinstance(raw.get("steps"), list) and any(set(step) & set(MOUSE_KEYS) for step in raw["steps"]
                                                  if isinstance(step, dict)):
        default = ["dosbox"]
    machines = _strings(raw.get("machines", default), "machines")
    if not machines or set(machines) - set(MACHINES):
        raise TableError(f"machines must be some of {', '.join(MACHINES)}")
    job = Job(raw["run"], _strings(raw.get("before", []), "before"))
    job.then = _strings(raw.get("then", []), "then")
    if "seconds" in raw:
        if type(raw["seconds"]) is not int or raw["seconds"] < 1:
            raise TableError("seconds must be a whole number of seconds")
        job.seconds = raw["seconds"]

    def refuse(machine, why):
        if machine in machines:
            raise TableError(f"runs on {machine}, which cannot {why} (see machines)")

    if "dos" in raw:
        found = re.fullmatch(r"(\d+)\.(\d\d)", str(raw["dos"]))
        if not found:
            raise TableError('dos must read like "2.01" or "3.00"')
        job.dos = (int(found[1]), int(found[2]))
        refuse("freedos", "report another DOS version")
    if "date" in raw:
        try:
            job.date = datetime.date.fromisoformat(str(raw["date"]))
        except ValueError:
            raise TableError('date must read like "2026-12-21"') from None
        if not 1980 <= job.date.year <= 2099:
            raise TableError("DOS dates run from 1980 to 2099")
    ems = raw.get("ems", "off")
    if ems not in ("on", "off"):
        raise TableError('ems must be "on" or "off"')
    if ems == "on":
        refuse("freedos", "have expanded memory")
    pages = "off" if ems == "off" else VPC_EMS_ON
    if "ems_pages" in raw:
        if ems != "on" or not re.fullmatch(r"\d+/\d+", str(raw["ems_pages"])):
            raise TableError('ems_pages needs ems = "on" and reads like "4/8" (free/total)')
        pages = raw["ems_pages"]
        refuse("dosbox", "set its page counts")
    if "steady_clock" in raw:
        if type(raw["steady_clock"]) is not bool:
            raise TableError("steady_clock must be true or false")
        job.steady_clock = raw["steady_clock"]
    if "dosbox_machine" in raw:
        if raw["dosbox_machine"] not in DOSBOX_MACHINES:
            raise TableError(f"dosbox_machine must be one of {', '.join(DOSBOX_MACHINES)}")
        job.dosbox_machine = raw["dosbox_machine"]
        refuse("vpc", "be another DOSBox machine type")
        refuse("freedos", "be another DOSBox machine type")
    stdout = raw.get("stdout", "file")
    if stdout not in ("file", "device"):
        raise TableError('stdout must be "file" or "device"')
    job.device = stdout == "device"
    if job.device:
        refuse("dosbox", "capture output sent to a device")
    after, flag_log = _rig_keys(raw, job, refuse)
    screen = _screen_keys(raw, job, refuse)
    steps = _boot_keys(raw, job, refuse)
    for command in [*job.before, job.run, *job.then]:
        program = _program(command)
        if program not in VPC_PROGRAMS and not (program == "FLAG" and job.flag):
            refuse("vpc", f"run {program or command!r}: it has no command interpreter, only the tools and FLAG")
        if any(sign in command for sign in SHELL_SIGNS):
            refuse("vpc", f"follow {SHELL_SIGNS} in {command!r}: it has no command interpreter")
    try:
        output = _expand(raw["output"], tables).replace("\n", "\r\n").encode(CODE_PAGE)
        dosbox_output = _expand(raw["output"], tables, machine="dosbox").replace("\n", "\r\n").encode(CODE_PAGE)
        raw["run"].encode(CODE_PAGE)
    except UnicodeEncodeError as error:
        raise TableError(f"not in code page 437: {error.object[error.start:error.end]!r}") from None
    pattern = None
    if CODE_PLACE.encode() in output:
        pattern = re.compile(b"[0-9A-F]{4}:[0-9A-F]{4}".join(map(re.escape, output.split(CODE_PLACE.encode()))),
                             re.DOTALL)
    return Case(where, raw["name"], job, machines, pages, _strings(raw.get("vpc_args", []), "vpc_args"),
                code, output, pattern, dosbox_output if dosbox_output != output else None, after, flag_log, screen,
                steps)


def _program(command):
    """The program a command line starts, as a name: "A:\\VQ\\HIDE.EXE /L" is HIDE."""
    words = command.split()
    name = re.split(r"[\\:]", words[0])[-1].upper() if words else ""
    return re.sub(r"\.(EXE|COM)$", "", name)


def _rig_keys(raw, job, refuse):
    """The data disk, keys and FLAG of a case into its job; (after, flag_log)."""
    after = []
    if "disk" in raw:
        try:
            job.disk = disktable.make_disk(raw["disk"], raw.get("files", []))
            after = disktable.make_after(raw.get("after", []), job.disk)
        except ValueError as error:
            raise TableError(str(error)) from None
        if job.disk.kind == "folder":
            refuse("freedos", "mount a host folder")
            refuse("vpc", "mount a host folder")
        if job.disk.kind == "fat32":
            refuse("dosbox", "mount a FAT32 disk")
            refuse("vpc", "take a FAT32 disk (the host tests model one)")
        if "serial" in raw["disk"]:
            refuse("vpc", "give a disk a serial number")
        if job.disk.write_protected:
            refuse("dosbox", "write-protect a diskette: its DOS never raises a critical error")
    elif "files" in raw or "after" in raw:
        raise TableError("files and after need a disk")
    for key, room in (("keys", TYPE_AHEAD), ("late_keys", LATE_KEYS)):
        if key in raw:
            if not isinstance(raw[key], str) or not raw[key]:
                raise TableError(f"{key} must be a string of keys")
            try:
                words = keynames.key_words(raw[key])
            except ValueError as error:
                raise TableError(f"{key}: {error}") from None
            if len(words) > room:
                raise TableError(f"{key}: at most {room} keys")
            setattr(job, key, words)
    if any(word & 0xFF == CTRL_C for word in job.keys):
        refuse("freedos", "type Ctrl-C ahead: FreeCOM takes it and stops the batch (give it as late_keys)")
    flag_log = None
    if "flag" in raw:
        if raw["flag"] not in FLAG_PLACES:
            raise TableError("flag must be one of " + ", ".join(FLAG_PLACES))
        job.flag = raw["flag"]
        code = raw.get("flag_exit", 0)
        if type(code) is not int or not 0 <= code <= 255:
            raise TableError("flag_exit must be a number 0-255")
        job.flag_exit = code
        if "flag_log" in raw:
            if not isinstance(raw["flag_log"], str):
                raise TableError("flag_log must be a string")
            flag_log = raw["flag_log"].replace("\n", "\r\n").encode(CODE_PAGE)
    elif "flag_exit" in raw or "flag_log" in raw:
        raise TableError("flag_exit and flag_log need a flag")
    return after, flag_log


def _screen_keys(raw, job, refuse):
    """The screen a case expects afterwards (screentable.py); None without one."""
    if "screen" in raw:
        refuse("dosbox", "dump its screen (it has no monitor)")
        job.screen = True
    try:
        return screentable.make_screen(raw)
    except ValueError as error:
        raise TableError(str(error)) from None


def _boot_keys(raw, job, refuse):
    """A case's own CONFIG.SYS lines and its steps on the running machine
    into its job; the Steps expected, or None without steps."""
    if "config" in raw:
        job.config = _strings(raw["config"], "config")
        refuse("vpc", "boot with a CONFIG.SYS")
        refuse("dosbox", "process CONFIG.SYS")
    if "steps" not in raw:
        return None
    refuse("vpc", "take steps on the running machine (its host tests watch a waiting program)")
    steps = raw["steps"]
    if not isinstance(steps, list) or not steps or not all(isinstance(step, dict) for step in steps):
        raise TableError("steps must be a list of steps, like [{ mark = \"press\", press = \"<Shift>\" }]")
    expected = []
    for number, raw_step in enumerate(steps, 1):
        unknown = set(raw_step) - STEP_KEYS
        if unknown:
            raise TableError(f"step {number}: unknown keys: " + ", ".join(sorted(unknown)))
        step = machine_steps.Step()
        if "mark" in raw_step:
            if not isinstance(raw_step["mark"], str) or not re.fullmatch(r"[A-Za-z0-9_-]+", raw_step["mark"]):
                raise TableError(f"step {number}: mark must be a word, the last one of a MARK line")
            step.mark = raw_step["mark"].upper()
            if len(step.mark) > DOSBOX_MARK:
                refuse("dosbox", f"name a mark of more than {DOSBOX_MARK} characters (step {number})")
        for key, action in MOUSE_KEYS.items():
            if key in raw_step:
                found = re.fullmatch(r"(\d+):(\d+)", str(raw_step[key]))
                if not isinstance(raw_step[key], str) or not found or not (
                        1 <= int(found[1]) <= screentable.COLUMNS and 1 <= int(found[2]) <= screentable.ROWS):
                    raise TableError(f'step {number}: {key} must be a cell "COLUMN:ROW", like "40:12"')
                step.mouse.append((action, int(found[1]), int(found[2])))
                refuse("freedos", f"{key.replace('_', ' ')}: it has no mouse driver (step {number})")
        # `wait` is the older name of `still`, from before screens were waited for.
        for key in ("still", "wait"):
            if key in raw_step:
                if type(raw_step[key]) not in (int, float) or not 0 < raw_step[key] <= 60 or step.still:
                    raise TableError(f"step {number}: {key} must be seconds, more than 0 and at most 60, once")
                step.still = raw_step[key]
        if "until" in raw_step:
            if not isinstance(raw_step["until"], str) or not raw_step["until"] or "\n" in raw_step["until"]:
                raise TableError(f"step {number}: until must be text of one screen row")
            step.until = raw_step["until"]
        try:
            for key, read in (("press", keynames.held_keys), ("release", keynames.held_keys),
                              ("keys", keynames.typed_keys)):
                if key in raw_step:
                    if not isinstance(raw_step[key], str):
                        raise ValueError(f"{key} must be a string of keys")
                    setattr(step, key, read(raw_step[key]))
            want = Step(screentable.make_screen(raw_step), screentable.cells(raw_step.get("any", [])),
                        screentable.cells(raw_step.get("changed", [])))
        except ValueError as error:
            raise TableError(f"step {number}: {error}") from None
        if "cursor" in raw_step or "cursor_lines" in raw_step:
            want.cursor = _cursor(number, raw_step)
            step.cursor = True
            refuse("dosbox", f"read the cursor (step {number}): its screens hold none")
        if "scroll_lock" in step.press + step.release:
            refuse("dosbox", f"hold <ScrollLock>: its changes ask for the screens there (step {number})")
        if want.screen is not None or want.changed or want.cursor is not None:
            step.expect = _expected(want)
        if want.changed:
            if number == 1:
                raise TableError("step 1: changed needs a screen before it")
            job.steps[-1].screen = True  # the look it is compared with
        step.screen = want.screen is not None or bool(want.changed)
        job.steps.append(step)
        expected.append(want)
    job.seconds = max(job.seconds or 0, 30 + int(sum(step.still for step in job.steps)))
    return expected


def _cursor(number, raw_step):
    """(column, row, start line, end line) a step expects, None in each part not given."""
    at, lines = raw_step.get("cursor"), raw_step.get("cursor_lines")
    found_at = re.fullmatch(r"(\d+):(\d+)", at) if isinstance(at, str) else None
    found_lines = re.fullmatch(r"(\d+)-(\d+)", lines) if isinstance(lines, str) else None
    if at is not None and not found_at:
        raise TableError(f'step {number}: cursor must be a cell "COLUMN:ROW", like "1:1"')
    if lines is not None and not found_lines:
        raise TableError(f'step {number}: cursor_lines must be its start and end scan lines, like "6-7"')
    return tuple(int(n) if n is not None else None for n in (
        *(found_at.groups() if found_at else (None, None)), *(found_lines.groups() if found_lines else (None, None))))


def _expected(want):
    """Whether a look at the machine is the one a step expects, for the rig
    that looks until it is."""
    def expect(look, before):
        return ((want.screen is None or not screentable.differences(want.screen, look.screen, want.ignore))
                and (not want.changed or not screentable.unchanged(want.changed, before, look.screen))
                and (want.cursor is None or look.cursor is not None
                     and all(w is None or w == g for w, g in zip(want.cursor, look.cursor))))
    return expect


def load_cases(paths):
    """All cases of the tables, and the table errors found on the way."""
    common = tomllib.loads((CASES / "common.toml").read_text()).get("expand", {})
    cases, errors = [], []
    for path in paths:
        try:
            table = tomllib.loads(pathlib.Path(path).read_text())
        except (OSError, tomllib.TOMLDecodeError) as error:
            errors.append(f"{path.name}: {error}")
            continue
        tables = [table.get("expand", {}), common]
        attributes = table.get("attributes", {})
        for number, raw in enumerate(table.get("case", []), 1):
            where = f"{path.name} #{number}"
            try:
                cases.append(make_case(where, raw, tables, attributes))
            except TableError as error:
                errors.append(f"{where} ({raw.get('name', '?')}): {error}")
    return cases, errors


def visible(data):
    return "".join({13: "\\r", 10: "\\n", 9: "\\t", 92: "\\\\"}.get(b, chr(b) if 32 <= b < 127 else f"\\x{b:02x}")
                   for b in data)


def differences(case, result):
    """Lines telling how the result departs from the case; none when it passes."""
    if result.problem:
        first, *rest = [visible(line.encode(CODE_PAGE, "replace")) for line in result.problem.splitlines()]
        return [f"rig problem: {first}"] + ["  " + line for line in rest]
    lines = []
    if case.after:
        lines += disktable.differences(case.after, result.files or {})
    if case.screen is not None:
        lines += screentable.differences(case.screen, result.screen)
    if case.steps is not None:
        if result.step_trouble:
            first, *rest = result.step_trouble.splitlines()
            lines += [f"steps: {first}", *rest]
        taken = result.step_screens or [None] * len(case.steps)
        for number, (want, got) in enumerate(zip(case.steps, taken), 1):
            if result.step_trouble and got is None:
                continue  # the trouble says why
            found = []
            if want.screen is not None:
                found += screentable.differences(want.screen, got, want.ignore)
            if want.changed:
                found += screentable.unchanged(want.changed, taken[number - 2], got)
            if found and got is not None:
                found += ["the screen it showed last:", *machine_steps.shown(got).splitlines()]
            if want.cursor is not None:
                got_cursor = (result.step_cursors or [None] * len(case.steps))[number - 1]
                shown = lambda c: f"{c[0]}:{c[1]} lines {c[2]}-{c[3]}"
                if got_cursor is None or any(w is not None and w != g for w, g in zip(want.cursor, got_cursor)):
                    found.append(f"cursor {shown(got_cursor) if got_cursor else 'not read'}, expected "
                                 + shown(tuple('?' if w is None else w for w in want.cursor)))
            lines += [f"step {number}: {line}" for line in found]
    if case.flag_log is not None and result.flag_log != case.flag_log:
        lines.append(f"FLAG logged {visible(result.flag_log)!r}, expected {visible(case.flag_log)!r}")
    if result.errorlevel != case.exit:
        lines.append(f"ERRORLEVEL {result.errorlevel}, expected {case.exit}")
    matches = case.pattern.fullmatch(result.output) if case.pattern else result.output == case.output
    if not matches:
        at = next((i for i, (a, b) in enumerate(zip(case.output, result.output)) if a != b),
                  min(len(case.output), len(result.output)))
        lines.append(f"output differs from byte {at} on ({len(result.output)} bytes, expected {len(case.output)}); "
                     "- expected, + actual:")
        split = re.compile(rb"[^\n]*\n|[^\n]+")
        diff = difflib.unified_diff([visible(x) for x in split.findall(case.output)],
                                    [visible(x) for x in split.findall(result.output)], n=1, lineterm="")
        hunks = list(diff)[3:]  # past the file names and the first hunk's head
        lines += ["  ..." if line.startswith("@@") else f"  {line[0]} {line[1:]}" for line in hunks]
    return lines


def run_machine(machine, cases, args):
    """Results in the order of `cases`. A batch machine runs the cases that
    can share it in one start, each case with a disk or late keys in a start
    of its own, all side by side."""
    if not cases:
        return []
    if machine == "vpc":
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
            return list(pool.map(lambda case: run_vpc(args.vpcrun, case), cases))
    groups = [[i] for i, case in enumerate(cases) if case.job.alone]
    shared = [i for i, case in enumerate(cases) if not case.job.alone]
    if machine == "dosbox":
        # One start per EMS setting and machine type: DOSBox fixes them at start-up.
        settings = sorted({(cases[i].ems != "off", cases[i].job.dosbox_machine or "") for i in shared})
        groups += [[i for i in shared if (cases[i].ems != "off", cases[i].job.dosbox_machine or "") == setting]
                   for setting in settings]
    elif shared:
        groups.append(shared)

    def start(group):
        jobs = [cases[i].job for i in group]
        try:
            if machine == "dosbox":
                return dosbox.run_jobs(jobs, args.dist, ems=cases[group[0]].ems != "off",
                                       extra_programs=probes(args), machine=jobs[0].dosbox_machine)
            return freedos.run_jobs(jobs, args.dist, extra_programs=probes(args))
        except subprocess.CalledProcessError as error:
            said = (error.stderr or b"").decode("utf-8", "replace").strip()
            return [dosbatch.Result(problem=f"{' '.join(map(str, error.cmd))} failed: {said}")] * len(group)

    results = [None] * len(cases)
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        # The long shared starts first, so the single ones fill in beside them.
        for group, ran in zip(groups[::-1], pool.map(start, groups[::-1])):
            for i, result in zip(group, ran):
                results[i] = result
    return results


def run_vpc(program, case):
    """One case on the vpc; with a screen, the dump it takes after the run."""
    if case.screen is None:
        return vpc.run_job(program, case.job, case.ems, case.vpc_args)
    with tempfile.TemporaryDirectory(prefix="velquor-vpc-") as work:
        dump = pathlib.Path(work, "screen.bin")
        result = vpc.run_job(program, case.job, case.ems, [*case.vpc_args, "--screen", str(dump)])
        if dump.is_file():
            result.screen = dump.read_bytes()
    return result


def probes(args):
    """The test-only programs (RTPROBE...) that the batch machines get as well."""
    return dosbatch.dist_programs(args.probes) if args.probes else []


def skip_reason(machine, args):
    if machine == "vpc":
        if args.vpcrun is None or not pathlib.Path(args.vpcrun).is_file():
            return f"vpc: skipped, no vpcrun executable at {args.vpcrun} (give it with --vpcrun)"
    elif machine == "dosbox":
        if not dosbox.available():
            return f"{label(args)}: skipped, {dosbox.DOSBOX} is not installed"
        if args.mouse and xdisplay.skip_reason():
            return f"{label(args)}: skipped, {xdisplay.skip_reason()}"
    else:
        return freedos.skip_reason()
    return None


def label(args):
    """The tier's name in the tally: the DOSBox cases with steps are a tier of their own."""
    return "dosbox-mouse" if args.machine == "dosbox" and args.mouse else args.machine


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--machine", required=True, choices=MACHINES)
    parser.add_argument("--dist", required=True, type=pathlib.Path, help="directory with the tools' .EXE files")
    parser.add_argument("--vpcrun", type=pathlib.Path, help="the virtual PC's runner, testrigs/vpcrun (machine vpc)")
    parser.add_argument("--probes", type=pathlib.Path, help="directory with the test-only DOS programs")
    parser.add_argument("--mouse", action="store_true",
                        help="DOSBox: the cases with steps, on a virtual X display with a real pointer")
    parser.add_argument("tables", nargs="*", type=pathlib.Path,
                        help="case tables (default: all of testrigs/cases but common.toml)")
    args = parser.parse_args()
    machine = args.machine
    if args.mouse and machine != "dosbox":
        parser.error("--mouse is for DOSBox")
    if not any(p.suffix.upper() == ".EXE" for p in args.dist.glob("*")):
        parser.error(f"no .EXE files in {args.dist}")

    reason = skip_reason(machine, args)
    if reason:
        print(reason)
        return SKIP_STATUS
    paths = args.tables or sorted(p for p in CASES.glob("*.toml") if p.name != "common.toml")
    cases, errors = load_cases(paths)
    for error in errors:
        print(f"TABLE ERROR {error}")
    cases = [case for case in cases if machine in case.machines]
    if machine == "dosbox":
        cases = [case for case in cases if bool(case.job.steps) == args.mouse]
        cases = [dataclasses.replace(case, output=case.dosbox_output) if case.dosbox_output else case
                 for case in cases]
    machine = label(args)

    try:
        results = run_machine(args.machine, cases, args)
    except (OSError, subprocess.CalledProcessError) as error:
        print(f"{machine}: the rig failed: {error}")
        return 1
    failed = len(errors)
    for case, result in zip(cases, results):
        lines = differences(case, result)
        if lines:
            failed += 1
            print(f"FAIL {machine} {case.where} {case.name} [{visible(case.job.run.encode(CODE_PAGE))}]")
            print("\n".join("    " + line for line in lines))
    print(f"{machine}: {len(cases) + len(errors) - failed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
