#!/usr/bin/env python3
"""Makes the release a user downloads from the built programs in dist/:

    VELQUOR.ZIP      a FreeDOS package: APPINFO\\VELQUOR.LSM, BIN\\ (the programs
                     and VQGUIDE.HLP, which VQGUIDE finds along the PATH),
                     DOC\\VELQUOR\\ (README.TXT, LICENSE.TXT) and
                     SOURCE\\VELQUOR\\SOURCES.ZIP
    VELQUOR.IMG      a 1.44 MB FAT12 diskette: the programs, VQGUIDE.HLP,
                     README.TXT, LICENSE.TXT, INSTALL.BAT and its helper
                     VQINST.EXE (dist/installer/)
    VELQUOR-V.zip    for DOSBox: the programs, VQGUIDE.HLP, README.TXT and
                     LICENSE.TXT at the top

    python3 release/make_release.py --dist dist [--out dist/release]

Refuses (status 1) when any of the suite's programs is missing from dist/.
The version comes from base/Version.h; the date and the files' time stamps
from the last commit, so that the same tree makes the same files.
"""
import argparse
import datetime
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
HERE = ROOT / "release"
sys.path.insert(0, str(ROOT / "build-support"))
from dostext import MTOOLS_ENV, dos_text  # noqa: E402
from toollist import PROGRAMS  # noqa: E402
HELP_FILE = "VQGUIDE.HLP"
INSTALL_HELPER = "installer/VQINST.EXE"
PACKAGE = "VELQUOR"

# The package's record. Fields with an empty value are left for a maintainer
# who gives the suite a home on the network.
LSM_FIELDS = (
    ("Title", "Velquor"),
    ("Version", None),
    ("Entered-date", None),
    ("Description", "Eleven small tools for DOS batch files, with a help viewer"),
    ("Summary", "Small DOS tools for batch files, with a full-screen help viewer"),
    ("Keywords", "batch, errorlevel, copy, backup, timer, disk, wipe, hide, EMS"),
    ("Author", "The Velquor developers"),
    ("Maintained-by", "The Velquor developers"),
    ("Primary-site", ""),
    ("Alternate-site", ""),
    ("Original-site", ""),
    ("Platforms", "DOS, FreeDOS"),
    ("Copying-policy", "MIT"),
)


def version():
    text = (ROOT / "base" / "Version.h").read_text()
    found = re.search(r'^#define VELQUOR_VERSION "([^"]+)"$', text, re.MULTILINE)
    if not found:
        raise SystemExit("velquor release: no VELQUOR_VERSION line in base/Version.h")
    return found.group(1)


def release_time():
    """The last commit's time, else now; in whole even seconds, as DOS keeps them."""
    try:
        stamp = subprocess.run(["git", "-C", str(ROOT), "log", "-1", "--format=%ct"], check=True,
                               capture_output=True, text=True).stdout.strip()
        moment = datetime.datetime.fromtimestamp(int(stamp), datetime.timezone.utc)
    except (OSError, subprocess.CalledProcessError, ValueError):
        moment = datetime.datetime.now(datetime.timezone.utc)
    return moment.replace(second=moment.second & ~1, microsecond=0)


def source_files():
    """The tracked files of the tree as they are now; without git, the tree
    less what a build makes."""
    try:
        names = subprocess.run(["git", "-C", str(ROOT), "ls-files", "-z"], check=True,
                               capture_output=True).stdout.decode().split("\0")
        return sorted(name for name in names if name and (ROOT / name).is_file())
    except (OSError, subprocess.CalledProcessError):
        skip = {"build", "dist", ".git"}
        return sorted(str(path.relative_to(ROOT)) for path in ROOT.rglob("*")
                      if path.is_file() and path.relative_to(ROOT).parts[0] not in skip)


def zip_bytes(members, moment):
    """A deflated zip of (name, bytes) in the order given, every entry stamped
    `moment`."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name, data in members:
            info = zipfile.ZipInfo(name, date_time=moment.timetuple()[:6])
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data)
    return buffer.getvalue()


def lsm(release, moment):
    values = {"Version": release, "Entered-date": moment.strftime("%Y-%m-%d")}
    lines = ["Begin3"] + [f"{field + ':':<16}{values.get(field, value)}".rstrip() for field, value in LSM_FIELDS]
    return dos_text("\n".join(lines + ["End"]) + "\n")


def mtools(*command, moment=None):
    env = MTOOLS_ENV if moment is None else dict(MTOOLS_ENV, SOURCE_DATE_EPOCH=str(int(moment.timestamp())))
    subprocess.run(command, check=True, capture_output=True, env=env)


def free_bytes(image):
    listing = subprocess.run(["mdir", "-i", str(image), "::"], check=True, capture_output=True, text=True,
                             env=MTOOLS_ENV).stdout
    found = re.search(r"([\d ]+) bytes free", listing)
    return int(found.group(1).replace(" ", ""))


def diskette(target, files, kilobytes, moment, label="VELQUOR"):
    """A FAT12 diskette image holding `files` ({name: bytes}) in its root, in
    that order; (the data area's bytes, the bytes left free), or None when
    they do not fit."""
    with tempfile.TemporaryDirectory(prefix="velquor-release-") as work:
        stamp = moment.timestamp()
        staged = []
        for name, data in files.items():
            path = pathlib.Path(work, name)
            path.write_bytes(data)
            os.utime(path, (stamp, stamp))
            staged.append(str(path))
        # The label's time stamp as the files' (mformat takes it from SOURCE_DATE_EPOCH).
        mtools("mformat", "-i", str(target), "-C", "-f", str(kilobytes), "-v", label, "-N", "56454C51", "::",
               moment=moment)
        capacity = free_bytes(target)
        try:
            mtools("mcopy", "-m", "-i", str(target), *staged, "::")
        except subprocess.CalledProcessError:
            return None
    return capacity, free_bytes(target)


def make(dist, out):
    dist, out = pathlib.Path(dist), pathlib.Path(out)
    missing = [name for name in PROGRAMS + (HELP_FILE, INSTALL_HELPER) if not (dist / name).is_file()]
    if missing:
        print(f"velquor release: not made: {', '.join(missing)} missing from {dist}; "
              f"the release holds all {len(PROGRAMS)} programs, the help file and the installer's helper",
              file=sys.stderr)
        return 1
    release, moment = version(), release_time()
    programs = {name: (dist / name).read_bytes() for name in PROGRAMS}
    help_file = (dist / HELP_FILE).read_bytes()
    readme = dos_text((HERE / "README.TXT").read_text().replace("@VERSION@", release))
    licence = dos_text((ROOT / "LICENSE").read_text())
    install = dos_text((HERE / "INSTALL.BAT").read_text().replace("@VERSION@", release))
    top = f"velquor-{release}/"
    sources = zip_bytes([(top + name, (ROOT / name).read_bytes()) for name in source_files()], moment)

    out.parent.mkdir(parents=True, exist_ok=True)
    staging = pathlib.Path(tempfile.mkdtemp(prefix=".release-", dir=out.parent))
    try:
        package = [(f"APPINFO/{PACKAGE}.LSM", lsm(release, moment))]
        package += [(f"BIN/{name}", data) for name, data in programs.items()]
        package += [(f"BIN/{HELP_FILE}", help_file),
                    (f"DOC/{PACKAGE}/README.TXT", readme), (f"DOC/{PACKAGE}/LICENSE.TXT", licence),
                    (f"SOURCE/{PACKAGE}/SOURCES.ZIP", sources)]
        (staging / f"{PACKAGE}.ZIP").write_bytes(zip_bytes(package, moment))

        loose = dict(programs)
        loose.update({HELP_FILE: help_file, "README.TXT": readme, "LICENSE.TXT": licence})
        (staging / f"{PACKAGE}-{release}.zip").write_bytes(zip_bytes(sorted(loose.items()), moment))

        on_diskette = {"INSTALL.BAT": install, "VQINST.EXE": (dist / INSTALL_HELPER).read_bytes(),
                       "README.TXT": readme, "LICENSE.TXT": licence, HELP_FILE: help_file}
        on_diskette.update(programs)
        fill = diskette(staging / f"{PACKAGE}.IMG", on_diskette, 1440, moment)
        if fill is None:
            print("velquor release: the suite does not fit a 1.44 MB diskette", file=sys.stderr)
            return 1
        # Whether the suite with its help would also go on the smallest diskette.
        small = pathlib.Path(staging, "small.img")
        suite = {HELP_FILE: help_file, **programs}
        fill_360 = diskette(small, suite, 360, moment)
        small.unlink(missing_ok=True)

        if out.exists():
            shutil.rmtree(out)
        staging.rename(out)
    finally:
        shutil.rmtree(staging, ignore_errors=True)

    print(f"The release is in {out.resolve()}:")
    for name in (f"{PACKAGE}.ZIP", f"{PACKAGE}.IMG", f"{PACKAGE}-{release}.zip"):
        print("  " + f"{name:<17} {(out / name).stat().st_size:>8} bytes")
    capacity, free = fill
    print(f"{PACKAGE}.IMG: {capacity - free} of {capacity} bytes used, {free} free "
          f"({100 * (capacity - free) / capacity:.0f}% full)")
    suite_bytes = sum(map(len, suite.values()))
    if fill_360:
        capacity, free = fill_360
        print(f"The {len(PROGRAMS)} programs with {HELP_FILE} ({suite_bytes} bytes) fit a 360 KB diskette: "
              f"{capacity - free} of {capacity} bytes used, {free} free")
    else:
        print(f"The {len(PROGRAMS)} programs with {HELP_FILE} ({suite_bytes} bytes) do not fit a 360 KB diskette")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dist", default=str(ROOT / "dist"), help="the built programs")
    parser.add_argument("--out", help="where the release goes (default: DIST/release)")
    args = parser.parse_args()
    return make(args.dist, args.out or pathlib.Path(args.dist) / "release")


if __name__ == "__main__":
    sys.exit(main())
