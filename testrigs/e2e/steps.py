"""A case's steps on a running machine, carried out the same way on every
machine that takes them; each machine gives an adapter (FreeDOS under QEMU:
../freedos/monitor.py, DOSBox on a display: xdisplay.py) with these:

    next_line(deadline)  the next line the machine sends ("mark NAME"), None at its end
    early()              a line that came already, without waiting; or None
    answer()             the key that lets a mark go on
    look(cursor)         the screen now (a Look); the machine may stand still from here
    go_on()              ... until this
    ticks()              the BIOS's tick count now, None where it cannot be read
    worked()             the processor time the machine has used, in seconds
    picture(path)        a PNG of the display
    hold_key(key, down), type_key(key), mouse(action, column, row), let_go()

A step goes: its mark, the seconds the machine is to stand still, then its
looks at the screen until the screen is what the step expects (its text
`until`, its `expect` test) or the machine has worked PATIENCE seconds
meanwhile (its processor time, so that a busy host slows a step without
failing it), so a program is looked at once it has drawn and never after a
guessed time; then the keys it holds,
the mouse, the keys it lets go and types, and the answer to its mark.
"""
import dataclasses
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "build-support"))
from dostext import screen_rows, screen_text  # noqa: E402

PATIENCE = 20.0        # seconds of the machine's processor time a step looks for the screen it expects
LOOK_SECONDS = 0.02    # between looks


class MachineError(Exception):
    """The rig could not drive the machine (its monitor, its display)."""


@dataclasses.dataclass
class Look:
    screen: bytes            # 80x25 cells, character and attribute
    cursor: tuple = None     # (column, row, start line, end line), when asked for


@dataclasses.dataclass
class Step:
    mark: str = None         # upper case, as FreeDOS hands a DEVICE line over
    still: float = 0         # seconds the machine is to stand still: where time is what is tested
    until: str = None        # text the screen is to show, within a row
    cursor: bool = False     # read the BIOS's cursor with the screen
    screen: bool = False     # keep the screen of the step
    picture: str = None      # a PNG of the display to write, with the screen
    press: list = dataclasses.field(default_factory=list)    # QEMU qcodes
    release: list = dataclasses.field(default_factory=list)
    keys: list = dataclasses.field(default_factory=list)     # typed: pressed and let go at once
    mouse: list = dataclasses.field(default_factory=list)    # (action, column, row)
    expect: object = None    # expect(look, screen of the step before): whether the look is the one wanted

    def looks(self):
        return bool(self.screen or self.until or self.expect or self.cursor or self.picture)


@dataclasses.dataclass
class StepResult:
    screens: list = dataclasses.field(default_factory=list)  # a screen per step, None where it keeps none
    ticks: list = dataclasses.field(default_factory=list)    # the BIOS ticks as each step looked
    cursors: list = dataclasses.field(default_factory=list)  # (column, row, start line, end line), None unread
    trouble: str = ""        # where the machine did not follow the steps


def shown(screen):
    """A screen as the lines of a failure: its rows, trailing blanks and blank rows at the end left off."""
    rows = screen_text(screen)
    return "\n".join(f"  |{row}" for row in rows) if rows else "  (blank)"


def _fits(step, look, before):
    if step.until is not None and not any(step.until in row for row in screen_rows(look.screen)):
        return False
    return step.expect is None or step.expect(look, before)


def _watch(machine, step, before, deadline):
    """Looks until the screen fits the step, the machine has worked PATIENCE
    seconds or the deadline passes; (the last look, whether it fits), the
    machine standing still at that look."""
    patience = machine.worked() + PATIENCE
    while True:
        look = machine.look(step.cursor)
        if _fits(step, look, before) or machine.worked() > patience or time.monotonic() > deadline:
            return look, _fits(step, look, before)
        machine.go_on()
        time.sleep(LOOK_SECONDS)


def run_steps(machine, steps, deadline):
    """Carries out `steps` in order; a StepResult. Whatever happens, every
    key and button held is let go and a mark that came out of turn is
    answered, so that the machine can go on to its end."""
    result, down, line, before = StepResult(), [], None, None
    number = 0
    try:
        for number, step in enumerate(steps, 1):
            line = None
            if step.mark:
                line = machine.next_line(deadline)
                if line is None or line.upper() != f"MARK {step.mark.upper()}":
                    result.trouble = (f"step {number}: the machine " + (f"sent {line!r}" if line else "sent nothing more")
                                      + f" where it was to reach mark {step.mark}")
                    break
            if step.still:
                time.sleep(step.still)
                line = machine.early()
                if line:
                    result.trouble = (f"step {number}: the machine sent {line!r} during the {step.still} s "
                                      "it was to stand still")
                    break
            look = None
            if step.looks():
                look, fits = _watch(machine, step, before, deadline)
                if not fits and step.until is not None:
                    result.trouble = (f"step {number}: the screen never showed {step.until!r}; it showed:\n"
                                      + shown(look.screen))
            result.ticks.append(machine.ticks())
            result.cursors.append(look.cursor if look is not None else None)
            result.screens.append(look.screen if look is not None and step.screen else None)
            if look is not None and step.picture:
                machine.picture(step.picture)
            if look is not None:
                before = look.screen
                machine.go_on()
            if result.trouble:
                break
            for key in step.press:
                machine.hold_key(key, True)
                down.append(key)
            for action, column, row in step.mouse:
                machine.mouse(action, column, row)
            for key in step.release:
                machine.hold_key(key, False)
                down = [k for k in down if k != key]
            for key in step.keys:
                machine.type_key(key)
            if step.mark:
                machine.answer()
    except MachineError as error:
        result.trouble = result.trouble or f"step {number}: {error}"
    try:
        for key in down:
            machine.hold_key(key, False)
        machine.let_go()
        if result.trouble and line:
            machine.answer()
    except MachineError as error:
        result.trouble = result.trouble or str(error)
    for kept in (result.screens, result.ticks, result.cursors):
        kept += [None] * (len(steps) - len(kept))
    return result
