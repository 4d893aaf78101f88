"""QEMU's monitor (QMP on a unix socket), for the screen dumps of the cases
with a `screen`: the batch runs SCRSNAP.COM with the case's tag after each
such case, which writes the tag and a line feed to the debug console port
(E9h, a unix socket here) and waits for a key; the host then dumps the text
screen with `xp /4000bx 0xb8000` under that tag and types the key. Nothing
polls the machine while it runs."""
import json
import re
import socket
import time

SCREEN = 0xB8000
SCREEN_BYTES = 80 * 25 * 2
POLL_SECONDS = 0.01  # between tries to connect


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

    def type_key(self, qcode="spc"):
        self._command("send-key", keys=[{"type": "qcode", "data": qcode}])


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


def take_screens(snap_path, monitor_path, process, wanted, deadline, plans=None):
    """The screens of `wanted` signals in a starting QEMU, by the tag each
    sent; fewer when the machine ends or the deadline passes first. QEMU
    waits for us on `snap_path` (its debug console) before it runs the
    machine. A SCRSNAP wait ("C003") gets one dump and a key; a SIGNAL
    ("+C003", a run starting) gets the steps `plans` has for its tag: for
    each (seconds, keys), a wait of that long, a dump under "C003.1",
    "C003.2"..., then the keys (QEMU's names: "esc", "ret", "a"...) typed
    while the program runs."""
    plans = plans or {}
    screens = {}
    try:
        signals = _connect(snap_path)
    except MonitorError:
        return screens
    try:
        monitor = Monitor(monitor_path)
    except (MonitorError, OSError):
        signals.close()
        return screens
    reader = Signals()
    try:
        taken = 0
        while taken < wanted and process.poll() is None:
            left = deadline - time.monotonic()
            if left <= 0:
                break
            signals.settimeout(min(left, 1.0))
            try:
                data = signals.recv(64)
            except socket.timeout:
                continue
            if not data:
                break
            for tag in reader.feed(data):
                taken += 1
                if tag.startswith("+"):
                    for step, (seconds, keys) in enumerate(plans.get(tag[1:], []), 1):
                        time.sleep(seconds)
                        screens[f"{tag[1:]}.{step}"] = monitor.read_memory(SCREEN, SCREEN_BYTES)
                        for key in keys:
                            monitor.type_key(key)
                    continue
                screens[tag] = monitor.read_memory(SCREEN, SCREEN_BYTES)
                monitor.type_key()
    except (MonitorError, OSError):
        pass
    finally:
        monitor.close()
        signals.close()
    return screens
