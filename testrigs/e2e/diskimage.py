"""Data disks for the cases: built on the host with mtools before a machine
starts, read back afterwards.

A disk is a list of entries, each a name from the root, its bytes (None for a
directory), DOS attribute bits and a packed DOS date and time: what any
machine needs to put the files on its own drive.
"""
import calendar
import dataclasses
import datetime
import os
import pathlib
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "build-support"))
from dostext import MTOOLS_ENV  # noqa: E402

READ_ONLY, HIDDEN, SYSTEM, LABEL, DIRECTORY, ARCHIVE = 0x01, 0x02, 0x04, 0x08, 0x10, 0x20
ATTRIBUTE_LETTERS = {"R": READ_ONLY, "H": HIDDEN, "S": SYSTEM, "A": ARCHIVE}
FLOPPY_KB = {"floppy360": 360, "floppy720": 720, "floppy1200": 1200, "floppy1440": 1440, "floppy2880": 2880}
KINDS = (*FLOPPY_KB, "hd", "fat32", "folder")
HD_HEADS, HD_SECTORS = 16, 63          # the usual translated geometry
HD_START = HD_SECTORS                  # the partition begins on head 1
SECTOR = 512
FILLER = "FILL{:04d}"                  # the empty files of a full root directory
DEFAULT_TIME = "2024-01-01 12:00:00"   # of entries without one, the label and the fillers
FAT32_START = 2048                     # sectors before a FAT32 disk's partition, 1 MB
BIG = 16 << 20                         # bytes of a file held as a count, not as bytes


class Zeros:
    """A file's content of `size` zero bytes, held as the count: a sparse host
    file on the way in (so that a file of gigabytes copies in seconds)."""

    def __init__(self, size):
        self.size = size

    def __len__(self):
        return self.size

    def __eq__(self, other):
        return isinstance(other, Zeros) and other.size == self.size


class Unread(Zeros):
    """A big file read back: its size only."""

    def __eq__(self, other):
        return False


@dataclasses.dataclass
class Entry:
    name: str                 # "DATA\\A.TXT"
    data: bytes = None        # None: a directory
    attr: int = ARCHIVE
    date: int = 0             # packed DOS date and time
    time: int = 0


@dataclasses.dataclass
class Disk:
    kind: str                 # one of KINDS
    entries: list
    label: str = None
    serial: int = 0x12345678
    free: int = None          # bytes left free; None: whatever the files leave
    root_full: bool = False
    megabytes: int = 20       # hd and fat32 only
    write_protected: bool = False  # a diskette with its tab open: every write meets a critical error

    def __post_init__(self):
        if self.kind == "fat32" and self.megabytes == 20:
            self.megabytes = 4200

    @property
    def drive(self):
        return "B" if self.kind in FLOPPY_KB else "C"

    def hd_cylinders(self):
        return max(1, self.megabytes * 1024 * 1024 // (HD_HEADS * HD_SECTORS * SECTOR))


def pack_time(stamp):
    """'YYYY-MM-DD HH:MM:SS' into (date, time) words; ValueError if DOS cannot hold it."""
    moment = datetime.datetime.strptime(stamp, "%Y-%m-%d %H:%M:%S")
    if not 1980 <= moment.year <= 2107 or moment.second % 2:
        raise ValueError("DOS keeps years 1980-2107 and even seconds only")
    return ((moment.year - 1980) << 9 | moment.month << 5 | moment.day,
            moment.hour << 11 | moment.minute << 5 | moment.second // 2)


def show_time(date, time):
    return (f"{(date >> 9) + 1980:04d}-{date >> 5 & 15:02d}-{date & 31:02d} "
            f"{time >> 11:02d}:{time >> 5 & 63:02d}:{(time & 31) * 2:02d}")


def show_attr(attr):
    return "".join(letter for letter, bit in ATTRIBUTE_LETTERS.items() if attr & bit)


def _host_seconds(date, time):
    moment = datetime.datetime.strptime(show_time(date, time), "%Y-%m-%d %H:%M:%S")
    return calendar.timegm(moment.timetuple())


def _mtools(*command):
    subprocess.run(command, check=True, capture_output=True, env=MTOOLS_ENV)


def _stage(entries, root):
    """The entries as a host tree whose modification times mcopy -m carries over."""
    for entry in entries:
        path = root.joinpath(*entry.name.split("\\"))
        path.parent.mkdir(parents=True, exist_ok=True)
        if entry.data is None:
            path.mkdir(exist_ok=True)
        elif isinstance(entry.data, Zeros):
            with open(path, "wb") as file:
                file.truncate(entry.data.size)
        else:
            path.write_bytes(entry.data)
    # Deepest first: filling a directory changes its time.
    for entry in sorted(entries, key=lambda e: -e.name.count("\\")):
        path = root.joinpath(*entry.name.split("\\"))
        os.utime(path, (_host_seconds(entry.date, entry.time),) * 2)


def _all_entries(disk):
    """The entries with the directories that only their files name."""
    named = {entry.name for entry in disk.entries}
    added = []
    for entry in disk.entries:
        parts = entry.name.split("\\")
        for depth in range(1, len(parts)):
            parent = "\\".join(parts[:depth])
            if parent not in named:
                named.add(parent)
                added.append(Entry(parent, None, 0, entry.date, entry.time))
    return added + disk.entries


def _table_order(disk):
    """Every name of the disk, a directory where the table first names it or a file in it."""
    order = {}
    for entry in disk.entries:
        parts = entry.name.split("\\")
        for depth in range(1, len(parts) + 1):
            order.setdefault("\\".join(parts[:depth]), len(order))
    return order


def build(disk, target):
    """The disk as an image file (or, for a folder, a host directory) at `target`."""
    target = pathlib.Path(target)
    entries = _all_entries(disk)
    if disk.kind == "folder":
        target.mkdir()
        _stage(entries, target)
        return
    if disk.kind == "fat32":
        _build_fat32(disk, target, entries)
        return
    image = str(target)
    labelled = ["-v", disk.label] if disk.label else []
    if disk.kind == "hd":
        cylinders = disk.hd_cylinders()
        with open(target, "wb") as file:
            file.truncate(cylinders * HD_HEADS * HD_SECTORS * SECTOR)
        image = f"{target}@@{HD_START * SECTOR}"
        _mtools("mformat", "-i", image, "-T", str(cylinders * HD_HEADS * HD_SECTORS - HD_START),
                "-h", str(HD_HEADS), "-s", str(HD_SECTORS), "-H", str(HD_START),
                "-N", f"{disk.serial:08X}", *labelled, "::")
    else:
        _mtools("mformat", "-C", "-i", image, "-f", str(FLOPPY_KB[disk.kind]),
                "-N", f"{disk.serial:08X}", *labelled, "::")
    _copy_in(entries, image)
    base = HD_START * SECTOR if disk.kind == "hd" else 0
    # mcopy takes a directory's files in the host's order; the table's is meant.
    ordered = Volume(target, base)
    ordered.put_in_order(_table_order(disk))
    ordered.save(target)
    default = _host_seconds(*pack_time(DEFAULT_TIME))
    if disk.root_full:
        volume = Volume(target, base)
        left = volume.root_entries - len(volume.directory(None))
        with tempfile.TemporaryDirectory() as work:
            fillers = [pathlib.Path(work, FILLER.format(n)) for n in range(1, left + 1)]
            for path in fillers:
                path.touch()
                os.utime(path, (default, default))
            if fillers:
                _mtools("mcopy", "-m", "-i", image, *map(str, fillers), "::")
    volume = Volume(target, base)
    if disk.kind == "hd":
        volume.write_partition_table()
    volume.stamp_label(*pack_time(DEFAULT_TIME))
    if disk.free is not None:
        volume.take_free_space(disk.free)
    volume.save(target)


def _build_fat32(disk, target, entries):
    """A partitioned disk, sparse on the host, with one FAT32 partition from
    its second megabyte: sfdisk, mkfs.fat and mtools at the offset."""
    with open(target, "wb") as file:
        file.truncate(disk.megabytes << 20)
    subprocess.run(["sfdisk", "--quiet", str(target)], input=f"start={FAT32_START}, type=c, bootable\n",
                   text=True, check=True, capture_output=True)
    labelled = ["-n", disk.label] if disk.label else []
    subprocess.run(["mkfs.fat", "-F", "32", f"--offset={FAT32_START}", "-i", f"{disk.serial:08X}", *labelled,
                    str(target), str(((disk.megabytes << 20) - FAT32_START * SECTOR) // 1024)],
                   check=True, capture_output=True, env=MTOOLS_ENV)
    _copy_in(entries, f"{target}@@{FAT32_START * SECTOR}")


def _copy_in(entries, image):
    """The entries onto a formatted image (mtools' name, with @@offset), with
    their stamps and attributes."""
    with tempfile.TemporaryDirectory() as work:
        stage = pathlib.Path(work)
        _stage(entries, stage)
        tops = sorted(str(p) for p in stage.iterdir())
        if tops:
            _mtools("mcopy", "-s", "-m", "-i", image, *tops, "::")
    by_attr = {}
    for entry in entries:
        by_attr.setdefault(entry.attr, []).append("::" + entry.name.replace("\\", "/"))
    for attr, names in by_attr.items():
        flags = [("+" if attr & bit else "-") + letter.lower() for letter, bit in ATTRIBUTE_LETTERS.items()]
        _mtools("mattrib", "-i", image, *flags, *names)


def read(disk, target):
    """What is on the disk now: {name: Entry} and, under None, the volume label's
    name (or None)."""
    target = pathlib.Path(target)
    if disk.kind == "folder":
        found = {None: None}
        for path in sorted(target.rglob("*")):
            name = "\\".join(path.relative_to(target).parts).upper()
            moment = datetime.datetime.fromtimestamp(int(path.stat().st_mtime), datetime.timezone.utc)
            date, time = pack_time(moment.strftime("%Y-%m-%d %H:%M:") + f"{moment.second & ~1:02d}")
            found[name] = Entry(name, None if path.is_dir() else path.read_bytes(),
                                0 if path.is_dir() else ARCHIVE, date, time)
        return found
    if disk.kind == "fat32":
        return Fat32(target, FAT32_START * SECTOR).tree()
    return volume(disk, target).tree()


def volume(disk, target):
    """The file system of the disk's image at `target`."""
    return Volume(target, HD_START * SECTOR if disk.kind == "hd" else 0)


class Volume:
    """A FAT12 or FAT16 file system in an image, partitioned (hd) or not."""

    def __init__(self, image, base):
        self.image = bytearray(pathlib.Path(image).read_bytes())
        self.base = base
        (self.sector, self.per_cluster, reserved, self.fats, self.root_entries, total16, _, self.fat_sectors,
         ) = struct.unpack_from("<HBHBHHBH", self.image, self.base + 11)
        total = total16 or struct.unpack_from("<I", self.image, self.base + 32)[0]
        self.fat_at = self.base + reserved * self.sector
        self.root_at = self.fat_at + self.fats * self.fat_sectors * self.sector
        self.data_at = self.root_at + self.root_entries * 32
        self.sectors = total
        self.clusters = (total - (self.data_at - self.base) // self.sector) // self.per_cluster
        self.fat16 = self.clusters >= 4085

    def save(self, image):
        pathlib.Path(image).write_bytes(self.image)

    def fat(self, cluster):
        if self.fat16:
            return struct.unpack_from("<H", self.image, self.fat_at + 2 * cluster)[0]
        pair = struct.unpack_from("<H", self.image, self.fat_at + cluster * 3 // 2)[0]
        return pair >> 4 if cluster & 1 else pair & 0xFFF

    def set_fat(self, cluster, value):
        for copy in range(self.fats):
            at = self.fat_at + copy * self.fat_sectors * self.sector
            if self.fat16:
                struct.pack_into("<H", self.image, at + 2 * cluster, value)
                continue
            at += cluster * 3 // 2
            pair = struct.unpack_from("<H", self.image, at)[0]
            pair = (pair & 0x000F) | value << 4 if cluster & 1 else (pair & 0xF000) | value
            struct.pack_into("<H", self.image, at, pair)

    def chain(self, cluster):
        end = 0xFFF8 if self.fat16 else 0xFF8
        while 2 <= cluster < end:
            yield cluster
            cluster = self.fat(cluster)

    def free_clusters(self):
        return sum(1 for cluster in range(2, self.clusters + 2) if self.fat(cluster) == 0)

    def label_stamp(self):
        """(date, time) of the volume label, or None."""
        for _, _, attr, time, date, *_ in self.directory(None):
            if attr & LABEL and attr != 0x0F:
                return date, time
        return None

    def cluster_bytes(self):
        return self.per_cluster * self.sector

    def _places(self, cluster):
        """Offsets of a directory's entries: the root's (cluster None) or a chain's."""
        if cluster is None:
            return [self.root_at + 32 * n for n in range(self.root_entries)]
        size = self.cluster_bytes()
        return [self.data_at + (c - 2) * size + at for c in self.chain(cluster) for at in range(0, size, 32)]

    def directory(self, cluster):
        """(offset, name, attr, time, date, start, size) of each entry in use."""
        found = []
        for at in self._places(cluster):
            first = self.image[at]
            if first == 0:
                break
            if first == 0xE5:
                continue
            raw = bytes(self.image[at:at + 11])
            attr, time, date, start, size = struct.unpack_from("<B10xHHHI", self.image, at + 11)
            stem, extension = raw[:8].decode("cp437").rstrip(), raw[8:].decode("cp437").rstrip()
            if first == 0x05:
                stem = "\xe5" + stem[1:]
            name = stem + ("." + extension if extension else "")
            found.append((at, name if not attr & LABEL else raw.decode("cp437").rstrip(), attr, time, date, start,
                          size))
        return found

    def tree(self):
        found = {None: None}

        def walk(cluster, prefix):
            for _, name, attr, time, date, start, size in self.directory(cluster):
                if attr & LABEL and attr != 0x0F:
                    found[None] = name
                    continue
                if attr == 0x0F or name in (".", ".."):
                    continue
                path = prefix + name
                if attr & DIRECTORY:
                    found[path] = Entry(path, None, attr & ~DIRECTORY, date, time)
                    walk(start, path + "\\")
                else:
                    size_of = self.cluster_bytes()
                    data = b"".join(self.image[self.data_at + (c - 2) * size_of:self.data_at + (c - 1) * size_of]
                                    for c in self.chain(start))
                    found[path] = Entry(path, bytes(data[:size]), attr, date, time)

        walk(None, "")
        return found

    def put_in_order(self, rank):
        """Each directory's entries rearranged in their slots by `rank` {name from the root: n}."""
        def walk(cluster, prefix):
            found = [e for e in self.directory(cluster) if not e[2] & LABEL and e[1] not in (".", "..")]
            records = [bytes(self.image[e[0]:e[0] + 32]) for e in found]
            order = sorted(range(len(found)), key=lambda n: rank.get(prefix + found[n][1], len(rank)))
            for place, n in zip((e[0] for e in found), order):
                self.image[place:place + 32] = records[n]
            for _, name, attr, _, _, start, _ in found:
                if attr & DIRECTORY:
                    walk(start, prefix + name + "\\")

        walk(None, "")

    def stamp_label(self, date, time):
        for at, _, attr, *_ in self.directory(None):
            if attr & LABEL and attr != 0x0F:
                struct.pack_into("<HH", self.image, at + 22, time, date)

    def take_free_space(self, keep_bytes):
        """Leaves `keep_bytes` free (in whole clusters): the other free clusters
        become lost ones, each its own chain's end that no file points to."""
        keep = keep_bytes // self.cluster_bytes()
        end = 0xFFFF if self.fat16 else 0xFFF
        for cluster in range(2, self.clusters + 2):
            if self.fat(cluster) == 0:
                if keep:
                    keep -= 1
                else:
                    self.set_fat(cluster, end)

    def write_partition_table(self):
        """One primary partition over the whole disk after the first track."""
        heads_sectors = HD_HEADS * HD_SECTORS
        last = len(self.image) // SECTOR - 1
        cylinder, rest = divmod(last, heads_sectors)
        head, sector = divmod(rest, HD_SECTORS)
        kind = 0x01 if not self.fat16 else 0x04 if self.sectors < 65536 else 0x06

        def chs(c, h, s):
            return bytes([h, (s + 1) | (c >> 2 & 0xC0), c & 0xFF])

        entry = (b"\x80" + chs(0, 1, 0) + bytes([kind]) + chs(min(cylinder, 1023), head, sector)
                 + struct.pack("<II", HD_START, last + 1 - HD_START))
        self.image[0x1BE:0x1CE] = entry
        self.image[510:512] = b"\x55\xaa"


class Fat32:
    """A FAT32 partition of an image read back in place: the image may be
    gigabytes, so only the sectors looked at are read."""

    def __init__(self, image, base):
        self.file = open(image, "rb")
        self.base = base
        boot = self._read(base, 512)
        self.sector, self.per_cluster, reserved, self.fats = struct.unpack_from("<HBHB", boot, 11)
        self.fat_sectors, self.root = struct.unpack_from("<I4xI", boot, 36)
        self.fat_at = base + reserved * self.sector
        self.data_at = self.fat_at + self.fats * self.fat_sectors * self.sector

    def _read(self, at, count):
        self.file.seek(at)
        return self.file.read(count)

    def chain(self, cluster):
        while 2 <= cluster < 0x0FFFFFF8:
            yield cluster
            cluster = struct.unpack("<I", self._read(self.fat_at + 4 * cluster, 4))[0] & 0x0FFFFFFF

    def _cluster(self, cluster):
        size = self.per_cluster * self.sector
        return self._read(self.data_at + (cluster - 2) * size, size)

    def tree(self):
        found = {None: None}

        def walk(cluster, prefix):
            data = b"".join(self._cluster(c) for c in self.chain(cluster))
            for at in range(0, len(data), 32):
                raw = data[at:at + 32]
                if raw[0] == 0:
                    break
                attr = raw[11]
                if raw[0] == 0xE5 or attr == 0x0F:
                    continue
                stem, extension = raw[:8].decode("cp437").rstrip(), raw[8:11].decode("cp437").rstrip()
                high, time, date, low, size = struct.unpack_from("<HHHHI", raw, 20)
                if attr & LABEL:
                    found[None] = raw[:11].decode("cp437").rstrip()
                    continue
                name = stem + ("." + extension if extension else "")
                if name in (".", ".."):
                    continue
                path, start = prefix + name, high << 16 | low
                if attr & DIRECTORY:
                    found[path] = Entry(path, None, attr & ~DIRECTORY, date, time)
                    walk(start, path + "\\")
                elif size > BIG:
                    found[path] = Entry(path, Unread(size), attr, date, time)
                else:
                    content = b"".join(self._cluster(c) for c in self.chain(start))
                    found[path] = Entry(path, content[:size], attr, date, time)

        walk(self.root, "")
        self.file.close()
        return found
