"""QEMU's monitor (QMP on a unix socket), for the screen dumps of the cases
with a `screen`: the batch runs SCRSNAP.COM with the case's tag after each
such case, which writes the tag and a line feed to the debug console port
(E9h, a unix socket here) and waits for a key; the host then dumps the text
screen with `xp /4000bx 0xb8000` under that tag and types the key. Nothing
polls the machine while it runs.

A case's `steps` (HoldStep) are carried out there too, before the
screens: MARK (../standins/MARK.S), in a DEVICE line of CONFIG.SYS or a
batch line, sends "mark NAME" and waits for a key in the same way, and the
host holds or lets go of keys through QMP's input-send-event and types
keys with send-key at those marks or after a wait, while a boot or a
program goes on, dumping the screen where a step says so. A mark that comes
before its step, while the host still waits, is the machine going on where
it ought to wait."""
import dataclasses
import json
import re
import socket
import time

SCREEN = 0xB8000
SCREEN_BYTES = 80 * 25 * 2
BIOS_TICKS = 0x46C  # the BIOS's tick count since midnight, a dword
BIOS_CURSOR_AT = 0x450  # page 0's cursor: column, row (from 0)
BIOS_CURSOR_LINES = 0x460  # the cursor's shape: end line, start line
POLL_SECONDS = 0.01  # between tries to connect
LOOK_SECONDS = 0.02  # between looks at the screen for an `until`


class MonitorError(Exception):
    pass


def _connect(path, wait_seconds=10):
    deadline = time.monotonic() + wait_seconds
    while True:
        connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            connection.connect(str(path))
            return connection
        except OSError:
            connection.close()
            if time.monotonic() > deadline:
                raise MonitorError(f"nothing listens at {path}") from None
            time.sleep(POLL_SECONDS)


class Monitor:
    def __init__(self, path):
        self._socket = _connect(path)
        self._lines = self._socket.makefile("rb")
        self._reply()  # the greeting
        self._command("qmp_capabilities")

    def close(self):
        self._lines.close()
        self._socket.close()

    def _reply(self):
        while True:
            line = self._lines.readline()
            if not line:
                raise MonitorError("QEMU closed its monitor")
            message = json.loads(line)
            if "event" not in message:
                return message

    def _command(self, name, **arguments):
        self._socket.sendall(json.dumps({"execute": name, "arguments": arguments}).encode() + b"\n")
        reply = self._reply()
        if "error" in reply:
            raise MonitorError(f"{name}: {reply['error'].get('desc', reply)}")
        return reply.get("return")

    def read_memory(self, address, count):
        """`count` bytes of physical memory, through the monitor's xp."""
        text = self._command("human-monitor-command", **{"command-line": f"xp /{count}bx {address:#x}"})
        data = bytes(int(byte, 16) for line in text.splitlines() for byte in re.findall(r"0x([0-9a-f]{2})\b",
                                                                                      line.partition(":")[2]))
        if len(data) != count:
            raise MonitorError(f"xp gave {len(data)} bytes of {count}")
        return data

    def ticks(self):
        """The BIOS's tick count now."""
        return int.from_bytes(self.read_memory(BIOS_TICKS, 4), "little")

    def stop(self):
        self._command("stop")

    def go_on(self):
        self._command("cont")

    def screendump(self, path):
        """The screen as the machine's display shows it, a PNG file."""
        self._command("screendump", filename=str(path), format="png")

    def type_key(self, qcode="spc"):
        self._command("send-key", keys=[{"type": "qcode", "data": qcode}])

    def hold_key(self, qcode, down):
        """Holds a key down, or lets it go: the keyboard sends its make or break code."""
        self._command("input-send-event", events=[{"type": "key", "data": {
            "down": down, "key": {"type": "qcode", "data": qcode}}}])


@dataclasses.dataclass
class HoldStep:
    """One of a case's `steps`: first the mark it waits for, then the
    seconds; then the screen dump and picture; then the keys held, let go and typed;
    then the mark's answer."""
    mark: str = None         # upper case, as FreeDOS hands a DEVICE line over
    wait: float = 0
    until: str = None        # text to look for on the screen, the machine stopped at each look
    cursor: bool = False     # read the BIOS's cursor with the screen
    screen: bool = False
    picture: str = None      # a PNG of the display to write, with the dump
    press: list = dataclasses.field(default_factory=list)    # QEMU qcodes
    release: list = dataclasses.field(default_factory=list)
    keys: list = dataclasses.field(default_factory=list)     # typed: pressed and let go at once
    # DOSBox on a display only (../e2e/xdisplay.py): the pointer's actions,
    # (action, column, row), and a test the screen passes once it shows what
    # the step expects, which the rig waits for.
    mouse: list = dataclasses.field(default_factory=list)
    settled: object = None


@dataclasses.dataclass
class HoldResult:
    screens: list = dataclasses.field(default_factory=list)  # a dump per step, None where it takes none
    ticks: list = dataclasses.field(default_factory=list)    # the BIOS ticks as each step looked
    cursors: list = dataclasses.field(default_factory=list)  # (column, row, start line, end line), None unread
    trouble: str = ""        # where the machine did not follow the steps

class Signals:
    """The tags SCRSNAP sends, a line each, whole lines only: the socket may
    cut them anywhere."""

    def __init__(self):
        self._pending = b""

    def feed(self, data):
        """The tags completed by `data`, in order."""
        self._pending += data
        *lines, self._pending = self._pending.split(b"\n")
        return [line.decode("ascii", "replace").strip() for line in lines]


class _Lines:
    """The lines the machine sends on its debug console, one at a time."""

    def __init__(self, connection, process):
        self._connection, self._process = connection, process
        self._reader, self._ready = Signals(), []

    def next(self, deadline):
        """The next line; None when the machine ends or the deadline passes first."""
        while not self._ready:
            left = deadline - time.monotonic()
            if left <= 0 or self._process.poll() is not None:
                return None
            self._connection.settimeout(min(left, 1.0))
            try:
                data = self._connection.recv(64)
            except socket.timeout:
                continue
            if not data:
                return None
            self._ready += self._reader.feed(data)
        return self._ready.pop(0)

    def early(self):
        """A line that came already, without waiting for one; or None."""
        return self.next(time.monotonic() + 0.05) if self._ready or self._process.poll() is None else None


def screen_text(dump):
    """The characters of a text-screen dump, a line a row."""
    chars = dump[0::2].decode("cp437")
    return "\n".join(chars[row:row + 80] for row in range(0, len(chars), 80))


def _look_until(monitor, text, deadline):
    """Looks at the screen until it shows `text`, the machine stopped at each
    look so that the tick count read then is the moment it was seen; returns
    with the machine stopped, or False when the deadline passes first."""
    while True:
        monitor.stop()
        if text in screen_text(monitor.read_memory(SCREEN, SCREEN_BYTES)):
            return True
        monitor.go_on()
        if time.monotonic() > deadline:
            return False
        time.sleep(LOOK_SECONDS)


def _hold(steps, lines, monitor, deadline):
    result, down = HoldResult(), []
    for number, step in enumerate(steps, 1):
        line = None
        if step.mark:
            line = lines.next(deadline)
            if line is None or line.upper() != f"MARK {step.mark.upper()}":
                result.trouble = (f"step {number}: the machine " + (f"sent {line!r}" if line else "sent nothing more")
                                  + f" where it was to reach mark {step.mark}")
                break
        if step.wait:
            time.sleep(step.wait)
            line = lines.early()
            if line:
                result.trouble = f"step {number}: the machine sent {line!r} during the {step.wait} s wait"
                break
        if step.until:
            if not _look_until(monitor, step.until, deadline):
                result.trouble = f"step {number}: the screen never showed {step.until!r}"
                break
        result.ticks.append(monitor.ticks())
        if step.cursor:
            column, row = monitor.read_memory(BIOS_CURSOR_AT, 2)
            end, start = monitor.read_memory(BIOS_CURSOR_LINES, 2)
            result.cursors.append((column + 1, row + 1, start, end))
        else:
            result.cursors.append(None)
        result.screens.append(monitor.read_memory(SCREEN, SCREEN_BYTES) if step.screen else None)
        if step.picture:
            monitor.screendump(step.picture)
        if step.until:
            monitor.go_on()
        for key in step.press:
            monitor.hold_key(key, True)
            down.append(key)
        for key in step.release:
            monitor.hold_key(key, False)
            down = [k for k in down if k != key]
        for key in step.keys:
            monitor.type_key(key)
        if step.mark:
            monitor.type_key()
    if result.trouble:
        # Let the machine go on to its end: every key up, and the answer to
        # the line that came out of turn, which waits for one.
        for key in down:
            monitor.hold_key(key, False)
        if line:
            monitor.type_key()
    result.screens += [None] * (len(steps) - len(result.screens))
    return result


def take_screens(snap_path, monitor_path, process, wanted, deadline, steps=()):
    """The screens of `wanted` SCRSNAP waits in a starting QEMU, by the tag
    each wait sent; fewer when the machine ends or the deadline passes first.
    Before them, a case's `steps` (HoldResult, None without steps). QEMU
    waits for us on `snap_path` (its debug console) before it runs the
    machine."""
    screens, held = {}, (HoldResult(trouble="the machine's monitor could not be reached") if steps else None)
    try:
        signals = _connect(snap_path)
    except MonitorError:
        return screens, held
    try:
        monitor = Monitor(monitor_path)
    except (MonitorError, OSError):
        signals.close()
        return screens, held
    lines = _Lines(signals, process)
    held = HoldResult() if steps else None  # reached: any trouble from here on is the monitor's own
    try:
        if steps:
            held = _hold(steps, lines, monitor, deadline)
        taken = 0
        while taken < wanted or steps:  # with steps, on to the machine's end: a mark waits for its key
            tag = lines.next(deadline)
            if tag is None:
                break
            if tag.startswith("mark "):
                monitor.type_key()  # a mark no step waits for holds nothing up
                continue
            screens[tag] = monitor.read_memory(SCREEN, SCREEN_BYTES)
            taken += 1
            monitor.type_key()
    except (MonitorError, OSError) as error:
        if held is not None and not held.trouble:
            held.trouble = f"the monitor failed: {error}"
    finally:
        monitor.close()
        signals.close()
    return screens, held
