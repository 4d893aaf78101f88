"""DOSBox on a virtual X display (Xvfb), for the cases with `steps`: the
host moves the real pointer and presses its buttons with xdotool, so clicks
reach DOSBox's own mouse driver as a user's would, and types keys the same
way.

One Xvfb per DOSBox start, since the pointer is one per display; its screen
is exactly DOSBox's window (640x400: 80x25 text cells of 8x16 pixels, no
scaler, window at 0,0), so the pointer never leaves the window and the
keyboard focus stays on it. With `autolock=false` DOSBox hands the driver
every motion inside the window as an absolute position, without capturing
the pointer (a capture would take the first click for itself).

The machine tells the host what it does through files in the rig's OUT
folder, which the host polls:
- MARK (../standins/MARK.S as MARKFILE.COM) makes NAME.MRK and waits for a
  key; the host takes its step and types Space.
- SCRWATCH (../standins/SCRWATCH.S), resident from the batch's start, writes
  the text screen to Snnnn.SCR each time Scroll Lock changes, at the next
  BIOS keyboard call. A step that looks at the screen asks again and again
  until the screen is the one expected (steps.py): it waits for the program
  rather than for a time.

A click is the button pressed at the cell, held until the program has made
two more keyboard calls (each one such screen asked and written), and let
go: GetInput looks at the buttons held when it takes the press, as a user's
click of a tenth of a second lets it. A program that polls no keys while a
button is down (a pick list's drag) gets HOLD_PATIENCE instead, of DOSBox's
processor time: by the clock, a busy host let the button up before DOSBox
had run far enough to see it down.
"""
import os
import pathlib
import shutil
import subprocess
import time

import steps
from dosbatch import processor_seconds

COLUMNS, ROWS = 80, 25
WIDTH, HEIGHT = 640, 400  # DOSBox's window in 80x25 text, unscaled
TEXT_DOTS, VIRTUAL_HEIGHT = 720, 200  # what DOSBox's driver scales the window to (cell_pixel)
HOLD_PATIENCE = 0.5       # seconds of DOSBox's processor time a held button waits for the program's keyboard calls
POLL = 0.005
XDOTOOL = "xdotool"
XVFB = "Xvfb"

# The keys of the steps, as QEMU names them (keynames.py), to X's key names.
_TYPED = {"esc": "Escape", "ret": "Return", "spc": "space", "tab": "Tab", "backspace": "BackSpace",
          "up": "Up", "down": "Down", "left": "Left", "right": "Right",
          "pgup": "Prior", "pgdn": "Next", "home": "Home", "end": "End"}
_TYPED.update({f"f{n}": f"F{n}" for n in range(1, 13)})
_HELD = {"shift": "Shift_L", "shift_r": "Shift_R", "ctrl": "Control_L", "alt": "Alt_L",
         "caps_lock": "Caps_Lock", "num_lock": "Num_Lock"}  # Scroll Lock asks SCRWATCH for a screen


def skip_reason():
    for program, package in ((XVFB, "xvfb"), (XDOTOOL, "xdotool")):
        if shutil.which(program) is None:
            return f"{program} is not installed (Debian package {package})"
    return None


def cell_pixel(column, row, width=WIDTH, height=HEIGHT):
    """The window pixel that DOSBox's mouse driver takes for the middle of
    text cell (column, row), 1-based, in its virtual screen of 640x200 (8x8
    a cell). It scales the window's width to the text mode's 720 dots (nine
    a character, as a VGA shows them) and its height to 200, over the last
    pixel: seen on DOSBox 0.74, a move to x 60 of 640 gives the driver 67."""
    x, y = (column - 1) * 8 + 4, (row - 1) * 8 + 4
    return round(x * (width - 1) / TEXT_DOTS), round(y * (height - 1) / VIRTUAL_HEIGHT)


def held_key(qcode):
    return _HELD[qcode]


def typed_key(qcode):
    return _TYPED.get(qcode, qcode)


class DisplayError(steps.MachineError):
    pass


class Display:
    """An Xvfb of its own; `env` for the programs that are to use it."""

    def __init__(self):
        read, write = os.pipe()
        self._process = subprocess.Popen([XVFB, "-displayfd", str(write), "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
                                          "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as answer:
            number = answer.readline().strip()  # Xvfb writes it once it accepts clients
        if not number.isdigit():
            self.close()
            raise DisplayError("Xvfb did not start")
        self.name = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)

    def close(self):
        self._process.terminate()
        try:
            self._process.wait(5)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()


class Machine:
    """The running DOSBox as the steps see it: its window, its marks and its screens."""

    def __init__(self, display, process, out, deadline):
        self._env, self._process, self._out, self.deadline = display.env, process, pathlib.Path(out), deadline
        self._asked = self._got = 0  # screens asked of SCRWATCH, and written by it
        self._marks = set()          # mark files answered
        self.window = None
        self.buttons = set()         # mouse buttons held down
        self.size = (WIDTH, HEIGHT)

    def _xdotool(self, *words):
        done = subprocess.run([XDOTOOL, *map(str, words)], env=self._env, capture_output=True, text=True)
        if done.returncode != 0:
            raise DisplayError(f"xdotool {' '.join(map(str, words))}: {done.stderr.strip()}")
        return done.stdout

    def running(self):
        return self._process.poll() is None

    def find_window(self):
        while self.window is None:
            found = subprocess.run([XDOTOOL, "search", "--onlyvisible", "--class", "dosbox"], env=self._env,
                                   capture_output=True, text=True).stdout.split()
            if found:
                self.window = found[0]
                break
            if not self.running() or time.monotonic() > self.deadline:
                raise DisplayError("DOSBox's window never showed")
            time.sleep(0.02)
        # The keys go where the pointer is, which is always in the window; the
        # focus is for a screen larger than the window.
        subprocess.run([XDOTOOL, "windowfocus", self.window], env=self._env, capture_output=True)

    def _geometry(self):
        text = self._xdotool("getwindowgeometry", self.window)
        for line in text.splitlines():
            if "Geometry:" in line:
                width, height = line.split()[-1].split("x")
                return int(width), int(height)
        raise DisplayError(f"no geometry in {text!r}")

    def next_mark(self, deadline):
        """The name of the next mark the machine reached (upper case); None
        when it ends or the deadline passes first."""
        while True:
            for path in sorted(self._out.glob("*.[Mm][Rr][Kk]")):
                name = path.stem.upper()
                path.unlink()
                return name
            if not self.running() or time.monotonic() > deadline:
                return None
            time.sleep(POLL)

    def answer_mark(self):
        self._xdotool("key", "space")

    # What the steps ask of a machine (steps.py).
    def next_line(self, deadline):
        name = self.next_mark(deadline)
        return f"mark {name}" if name else None

    def early(self):
        return self.next_line(time.monotonic())

    def answer(self):
        self.answer_mark()

    def look(self, cursor):
        screen = self.screen()
        if screen is None:
            raise DisplayError("no screen came (the program made no keyboard call)")
        return steps.Look(screen)

    def go_on(self):
        pass

    def ticks(self):
        return None

    def worked(self):
        return processor_seconds(self._process)

    def picture(self, path):
        raise DisplayError("the display rig takes no pictures")

    def type_key(self, qcode):
        self.key(qcode)

    def _wait_screen(self, number, deadline, worked_limit=None):
        path = self._out / f"S{number:04d}.SCR"
        while not path.exists():
            if not self.running() or time.monotonic() > deadline:
                return None
            if worked_limit is not None and self.worked() > worked_limit:
                return None
            time.sleep(POLL)
        self._got = number
        return path.read_bytes()

    def screen(self, worked_limit=None):
        """The screen now, as SCRWATCH writes it at the program's next
        keyboard call; None when none comes by the machine's deadline, or
        before DOSBox has used `worked_limit` seconds of processor time."""
        if self._asked > self._got and self._wait_screen(self._asked, self.deadline, worked_limit) is None:
            return None  # an answer still owed: another Scroll Lock now would undo the last
        self._xdotool("key", "Scroll_Lock")
        self._asked += 1
        return self._wait_screen(self._asked, self.deadline, worked_limit)

    def point(self, column, row):
        """The pointer to the middle of a cell, from a pixel beside it, so that
        the driver hears of the move even where the pointer was already."""
        self.size = self._geometry()
        x, y = cell_pixel(column, row, *self.size)
        self._xdotool("mousemove", "--window", self.window, x + 1, y)
        self._xdotool("mousemove", "--window", self.window, x, y)

    def _hold(self):
        patience = self.worked() + HOLD_PATIENCE
        for _ in range(2):
            if self.screen(patience) is None:
                return

    def mouse(self, action, column, row):
        button = 3 if action == "right_click" else 1
        self.point(column, row)
        if action in ("press", "click", "right_click"):
            self._xdotool("mousedown", button)
            self.buttons.add(button)
            self._hold()
        if action in ("release", "click", "right_click"):
            if action == "release":
                self._hold()  # the move there taken before the button comes up
            self._xdotool("mouseup", button)
            self.buttons.discard(button)

    def let_go(self):
        """Every button still held up, so that the program can go on to its end."""
        for button in sorted(self.buttons):
            self._xdotool("mouseup", button)
        self.buttons.clear()

    def key(self, qcode):
        self._xdotool("key", typed_key(qcode))

    def hold_key(self, qcode, down):
        self._xdotool("keydown" if down else "keyup", held_key(qcode))


def take_steps(machine, case_steps):
    """Carries out a case's steps (steps.Step) on the running machine, then
    answers the marks no step is on until the machine ends."""
    try:
        machine.find_window()
    except DisplayError as error:
        return steps.StepResult(screens=[None] * len(case_steps), trouble=str(error))
    result = steps.run_steps(machine, case_steps, machine.deadline)
    try:
        while machine.running():
            if machine.next_mark(machine.deadline):
                machine.answer_mark()
            elif time.monotonic() > machine.deadline:
                break
    except DisplayError as error:
        result.trouble = result.trouble or str(error)
    return result
