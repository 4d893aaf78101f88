"""QEMU's monitor (QMP on a unix socket), for the screen dumps of the cases
with a `screen`: the batch runs SCRSNAP.COM with the case's tag after each
such case, which writes the tag and a line feed to the debug console port
(E9h, a unix socket here) and waits for a key; the host then dumps the text
screen with `xp /4000bx 0xb8000` under that tag and types the key.

A case's `steps` are carried out there too, before the screens, by
../e2e/steps.py with QemuMachine as the machine's side: MARK
(../standins/MARK.S), in a DEVICE line of CONFIG.SYS or a batch line, sends
"mark NAME" and waits for a key in the same way; the host holds or lets go
of keys through QMP's input-send-event, types keys with send-key, and looks
at the screen with the machine stopped for each look."""
import json
import pathlib
import re
import socket
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "e2e"))
import steps  # noqa: E402
from dosbatch import processor_seconds  # noqa: E402

SCREEN = 0xB8000
SCREEN_BYTES = 80 * 25 * 2
BIOS_TICKS = 0x46C  # the BIOS's tick count since midnight, a dword
BIOS_CURSOR_AT = 0x450  # page 0's cursor: column, row (from 0)
BIOS_CURSOR_LINES = 0x460  # the cursor's shape: end line, start line
POLL_SECONDS = 0.01  # between tries to connect
HoldStep, HoldResult = steps.Step, steps.StepResult  # the names the FreeDOS callers know


class MonitorError(steps.MachineError):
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
        self._connection, self.process = connection, process
        self._reader, self._ready = Signals(), []

    def next(self, deadline):
        """The next line; None when the machine ends or the deadline passes first."""
        while not self._ready:
            left = deadline - time.monotonic()
            if left <= 0 or self.process.poll() is not None:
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
        return self.next(time.monotonic() + 0.05) if self._ready or self.process.poll() is None else None


class QemuMachine:
    """The running QEMU as the steps see it (../e2e/steps.py): the lines of
    its debug console, its memory through the monitor, with the machine
    stopped at each look so that what is read then is that moment's."""

    def __init__(self, monitor, lines):
        self._monitor, self._lines, self._stopped = monitor, lines, False

    def next_line(self, deadline):
        return self._lines.next(deadline)

    def early(self):
        return self._lines.early()

    def answer(self):
        self._monitor.type_key()

    def look(self, cursor):
        self._monitor.stop()
        self._stopped = True
        screen = self._monitor.read_memory(SCREEN, SCREEN_BYTES)
        if not cursor:
            return steps.Look(screen)
        column, row = self._monitor.read_memory(BIOS_CURSOR_AT, 2)
        end, start = self._monitor.read_memory(BIOS_CURSOR_LINES, 2)
        return steps.Look(screen, (column + 1, row + 1, start, end))

    def go_on(self):
        if self._stopped:
            self._monitor.go_on()
            self._stopped = False

    def ticks(self):
        return self._monitor.ticks()

    def worked(self):
        return processor_seconds(self._lines.process)

    def picture(self, path):
        self._monitor.screendump(path)

    def hold_key(self, key, down):
        self._monitor.hold_key(key, down)

    def type_key(self, key):
        self._monitor.type_key(key)

    def mouse(self, action, column, row):
        raise MonitorError("FreeDOS has no mouse driver")

    def let_go(self):
        pass


def take_screens(snap_path, monitor_path, process, wanted, deadline, case_steps=()):
    """The screens of `wanted` SCRSNAP waits in a starting QEMU, by the tag
    each wait sent; fewer when the machine ends or the deadline passes first.
    Before them, a case's `steps` (HoldResult, None without steps). QEMU
    waits for us on `snap_path` (its debug console) before it runs the
    machine."""
    screens, held = {}, (HoldResult(trouble="the machine's monitor could not be reached") if case_steps else None)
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
    held = HoldResult() if case_steps else None  # reached: any trouble from here on is the monitor's own
    try:
        if case_steps:
            held = steps.run_steps(QemuMachine(monitor, lines), case_steps, deadline)
        taken = 0
        while taken < wanted or case_steps:  # with steps, on to the machine's end: a mark waits for its key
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
