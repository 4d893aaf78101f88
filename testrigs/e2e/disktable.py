"""A case's data disk as its table gives it (`disk`, `files`) and what the
case expects on it afterwards (`after`). Mistakes are ValueErrors."""
import dataclasses
import fnmatch
import re

import diskimage
from diskimage import ATTRIBUTE_LETTERS, Disk, Entry

CODE_PAGE = "cp437"
DISK_KEYS = {"kind", "label", "serial", "free", "full", "root_full", "megabytes", "write_protected"}
FILE_KEYS = {"name", "dir", "text", "bytes", "size", "fill", "attr", "time", "count"}
AFTER_KEYS = {"name", "exists", "dir", "text", "bytes", "size", "fill", "same_as", "attr", "time"}
NAME_PART = re.compile(r"[A-Z0-9!#$%&'()@^_`{}~-]{1,8}(\.[A-Z0-9!#$%&'()@^_`{}~-]{1,3})?")
PATTERN_PART = re.compile(r"[A-Z0-9!#$%&'()@^_`{}~*?.-]{1,12}")
COUNTING = 251  # a size alone: bytes 0, 1 ... 250 over and over; a prime, so sectors differ


@dataclasses.dataclass
class Expected:
    name: str
    exists: bool = True
    directory: bool = None
    data: bytes = None        # exact content
    size: int = None
    fill: bytes = None        # content is this, repeated
    attr: int = None
    stamp: tuple = None       # (date, time)


def _unknown(raw, allowed, what):
    if not isinstance(raw, dict):
        raise ValueError(f"each of {what} must be a table")
    unknown = set(raw) - allowed
    if unknown:
        raise ValueError(f"{what}: unknown keys " + ", ".join(sorted(unknown)))


def _name(raw, what, pattern=False):
    name = raw.get("name")
    if not isinstance(name, str):
        raise ValueError(f"{what} needs a name")
    name = name.upper().strip("\\")
    parts = name.split("\\")
    check = PATTERN_PART if pattern else NAME_PART
    if not all(check.fullmatch(part) for part in parts):
        raise ValueError(f"{name!r} is no DOS name from the root (8.3 parts, backslashes between)")
    return name


def _names(raw, what):
    """The entry's name, or with `count` n the names its run of # stands for,
    1 to n with leading zeros."""
    if "count" not in raw:
        return [_name(raw, what)]
    count, pattern = raw["count"], raw.get("name")
    hashes = re.search(r"#+", pattern) if isinstance(pattern, str) else None
    if type(count) is not int or count < 1 or hashes is None or count >= 10 ** len(hashes[0]):
        raise ValueError(f"{what}: count needs a name with a run of # wide enough for it")
    return [_name({"name": pattern[:hashes.start()] + f"{n:0{len(hashes[0])}d}" + pattern[hashes.end():]}, what)
            for n in range(1, count + 1)]


def _text(value, key, line_ends):
    if not isinstance(value, str):
        raise ValueError(f"{key} must be a string")
    try:
        return (value.replace("\n", "\r\n") if line_ends else value).encode(CODE_PAGE)
    except UnicodeEncodeError as error:
        raise ValueError(f"{key} is not in code page 437: {error.object[error.start:error.end]!r}") from None


def _fill(raw):
    fill = raw["fill"]
    if type(fill) is int and 0 <= fill <= 255:
        return bytes([fill])
    if isinstance(fill, str) and fill:
        return _text(fill, "fill", False)
    raise ValueError("fill must be a byte 0-255 or a string")


def _size(raw):
    size = raw["size"]
    if type(size) is not int or size < 0:
        raise ValueError("size must be a number of bytes")
    return size


def _attr(raw):
    letters = raw["attr"]
    if not isinstance(letters, str) or set(letters) - set(ATTRIBUTE_LETTERS):
        raise ValueError('attr must be letters of "RHSA"')
    return sum(ATTRIBUTE_LETTERS[letter] for letter in set(letters))


def _stamp(raw):
    try:
        return diskimage.pack_time(str(raw["time"]))
    except ValueError as error:
        raise ValueError(f'time must read like "2024-05-01 10:20:30": {error}') from None


def _content(raw):
    given = [key for key in ("text", "bytes", "size") if key in raw]
    if len(given) > 1:
        raise ValueError("give one of text, bytes and size")
    if "fill" in raw and "size" not in raw:
        raise ValueError("fill needs a size")
    if "text" in raw:
        return _text(raw["text"], "text", True)
    if "bytes" in raw:
        return _text(raw["bytes"], "bytes", False)
    if "size" in raw:
        size = _size(raw)
        if size > diskimage.BIG:
            if raw.get("fill") != 0:
                raise ValueError("a file of more than 16 MB is all zeros: give fill = 0")
            return diskimage.Zeros(size)
        pattern = _fill(raw) if "fill" in raw else bytes(range(COUNTING))
        return (pattern * (size // len(pattern) + 1))[:size]
    return b""


def make_disk(raw, raw_files):
    _unknown(raw, DISK_KEYS, "disk")
    kind = raw.get("kind")
    if kind not in diskimage.KINDS:
        raise ValueError("disk kind must be one of " + ", ".join(diskimage.KINDS))
    disk = Disk(kind, [])
    if kind == "folder" and set(raw) - {"kind"}:
        raise ValueError("a folder has no " + ", ".join(sorted(set(raw) - {"kind"})))
    if "label" in raw:
        label = raw["label"]
        if not isinstance(label, str) or not re.fullmatch(r"[A-Z0-9 !#$%&'()@^_`{}~-]{1,11}", label):
            raise ValueError("label must be 1-11 upper-case DOS name characters")
        disk.label = label
    if "serial" in raw:
        found = re.fullmatch(r"([0-9A-F]{4})-([0-9A-F]{4})", str(raw["serial"]))
        if not found:
            raise ValueError('serial must read like "1234-ABCD"')
        disk.serial = int(found[1] + found[2], 16)
    if "full" in raw and "free" in raw:
        raise ValueError("give full or free, not both")
    if raw.get("full") is True:
        disk.free = 0
    if "free" in raw:
        if type(raw["free"]) is not int or raw["free"] < 0:
            raise ValueError("free must be a number of bytes")
        disk.free = raw["free"]
    disk.root_full = raw.get("root_full") is True
    if "megabytes" in raw:
        most = {"hd": (1, 500), "fat32": (300, 65536)}.get(kind)
        if most is None or type(raw["megabytes"]) is not int or not most[0] <= raw["megabytes"] <= most[1]:
            raise ValueError("megabytes (1-500) is for an hd, (300-65536) for a fat32 disk")
        disk.megabytes = raw["megabytes"]
    if kind == "fat32" and set(raw) & {"free", "full", "root_full"}:
        raise ValueError("a fat32 disk has no " + ", ".join(sorted(set(raw) & {"free", "full", "root_full"})))
    if "write_protected" in raw:
        if kind not in diskimage.FLOPPY_KB or type(raw["write_protected"]) is not bool:
            raise ValueError("write_protected (true or false) is for a diskette")
        disk.write_protected = raw["write_protected"]
    if not isinstance(raw_files, list):
        raise ValueError("files must be a list of tables")
    default = diskimage.pack_time(diskimage.DEFAULT_TIME)
    for number, file in enumerate(raw_files, 1):
        what = f"files #{number}"
        _unknown(file, FILE_KEYS, what)
        directory = file.get("dir") is True
        if directory and set(file) & {"text", "bytes", "size", "fill"}:
            raise ValueError(f"{what}: a directory has no content")
        attr = _attr(file) if "attr" in file else 0 if directory else diskimage.ARCHIVE
        if kind == "folder" and attr != (0 if directory else diskimage.ARCHIVE):
            raise ValueError(f"{what}: a host folder keeps no attributes")
        data, stamp = None if directory else _content(file), _stamp(file) if "time" in file else default
        disk.entries += [Entry(name, data, attr, *stamp) for name in _names(file, what)]
    names = [entry.name for entry in disk.entries]
    if len(set(names)) != len(names):
        raise ValueError("files names an entry twice")
    return disk


def make_after(raw_after, disk):
    if not isinstance(raw_after, list):
        raise ValueError("after must be a list of tables")
    before = {entry.name: entry for entry in disk.entries}
    expected = []
    for number, raw in enumerate(raw_after, 1):
        what = f"after #{number}"
        _unknown(raw, AFTER_KEYS, what)
        exists = raw.get("exists", True)
        if not isinstance(exists, bool):
            raise ValueError(f"{what}: exists must be true or false")
        name = _name(raw, what, pattern=not exists)
        if not exists and set(raw) - {"name", "exists"}:
            raise ValueError(f"{what}: an absent entry has nothing more to check")
        if exists and ("*" in name or "?" in name):
            raise ValueError(f"{what}: a name with * or ? is for exists = false")
        check = Expected(name, exists)
        given = [key for key in ("text", "bytes", "same_as") if key in raw]
        if len(given) > 1:
            raise ValueError(f"{what}: give one of text, bytes and same_as")
        if "text" in raw:
            check.data = _text(raw["text"], "text", True)
        if "bytes" in raw:
            check.data = _text(raw["bytes"], "bytes", False)
        if "same_as" in raw:
            source = before.get(str(raw["same_as"]).upper())
            if source is None or source.data is None:
                raise ValueError(f"{what}: same_as names no file of files")
            check.data = source.data
        if "size" in raw:
            check.size = _size(raw)
        if "fill" in raw:
            check.fill = _fill(raw)
        if "dir" in raw:
            check.directory = raw["dir"] is True
        if "attr" in raw:
            check.attr = _attr(raw)
        if "time" in raw:
            check.stamp = _stamp(raw)
        expected.append(check)
    return expected


def _show(data):
    shown = data[:40].decode(CODE_PAGE).encode("unicode_escape").decode("ascii")
    return f'"{shown}"' + (f"... ({len(data)} bytes)" if len(data) > 40 else "")


def differences(expected, found):
    """Lines telling how the disk afterwards departs from `expected`."""
    lines = []
    for check in expected:
        if not check.exists:
            matches = [name for name in found if name and fnmatch.fnmatchcase(name, check.name)]
            if matches:
                lines.append(f"{check.name} should not be there: " + ", ".join(sorted(matches)))
            continue
        entry = found.get(check.name)
        if entry is None:
            lines.append(f"{check.name} is not there")
            continue
        problems = []
        is_directory = entry.data is None
        if check.directory is not None and check.directory != is_directory:
            problems.append("is a directory" if is_directory else "is a file")
        if not is_directory and isinstance(entry.data, diskimage.Zeros):
            if check.size is not None and len(entry.data) != check.size:
                problems.append(f"{len(entry.data)} bytes, expected {check.size}")
            if check.data is not None or check.fill is not None:
                problems.append("a file of more than 16 MB: only its size is looked at")
        elif not is_directory:
            if check.data is not None and entry.data != check.data:
                at = next((i for i, (a, b) in enumerate(zip(entry.data, check.data)) if a != b),
                          min(len(entry.data), len(check.data)))
                problems.append(f"bytes differ from byte {at} on: {_show(entry.data)}, expected {_show(check.data)}")
            if check.size is not None and len(entry.data) != check.size:
                problems.append(f"{len(entry.data)} bytes, expected {check.size}")
            if check.fill is not None:
                pattern = (check.fill * (len(entry.data) // len(check.fill) + 1))[:len(entry.data)]
                if entry.data != pattern:
                    problems.append(f"not filled with {_show(check.fill)}: {_show(entry.data)}")
        if check.attr is not None and entry.attr & 0x27 != check.attr:
            problems.append(f'attr "{diskimage.show_attr(entry.attr)}", expected "{diskimage.show_attr(check.attr)}"')
        if check.stamp is not None and (entry.date, entry.time) != check.stamp:
            problems.append(f"time {diskimage.show_time(entry.date, entry.time)}, "
                            f"expected {diskimage.show_time(*check.stamp)}")
        lines += [f"{check.name}: {problem}" for problem in problems]
    return lines
