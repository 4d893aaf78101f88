#!/usr/bin/env python3
"""Makes the release from dist/ and checks what a user gets:

- VELQUOR.ZIP: the FreeDOS package's layout in 8.3 upper-case names, its LSM
  record, the programs as built, the source zip; installed into a FreeDOS
  machine's C:\\FDOS as the layout says, VQGUIDE started from another
  directory finds its help file;
- VELQUOR.IMG: a 1.44 MB FAT12 diskette with the suite; on FreeDOS under
  QEMU, with the image as B: and a hard disk as C:, INSTALL.BAT installs it
  into C:\\VELQUOR or a named directory (a relative one in full), says so and
  writes nothing else, and a tool then runs from another directory through
  the PATH; a second install keeps the files the user changed and updates
  the rest; a target that cannot work (the diskette itself, a drive's root,
  a file, a name too long, read-only old files, too little room) is refused
  with its cause before anything is copied, and a file that did not arrive
  is named instead of "installed";
- VELQUOR-V.zip: the DOSBox users' files at the top; each README's DOSBox
  steps, as typed in a fresh home folder, put a tool on DOSBox's PATH;
- README.TXT: DOS text within 79 columns, each tool's syntax lines as its
  own /? prints them on DOSBox.

    python3 release/release_test.py --dist dist
"""
import argparse
import concurrent.futures
import contextlib
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.insert(0, str(ROOT / "testrigs" / "e2e"))
sys.path.insert(0, str(ROOT / "testrigs" / "freedos"))
import diskimage  # noqa: E402
import dosbox  # noqa: E402
import freedos  # noqa: E402
import make_release  # noqa: E402
from dostext import screen_text  # noqa: E402
from dosbatch import Job  # noqa: E402
import monitor  # noqa: E402
from keynames import typed_keys  # noqa: E402

DIST = ROOT / "dist"
VERSION = make_release.version()
PROGRAMS = make_release.PROGRAMS
SUITE = PROGRAMS + ("VQGUIDE.HLP",)
SHORT_NAME = re.compile(r"^[A-Z0-9_$~!#%&'(){}^@`-]{1,8}(\.[A-Z0-9_$~!#%&'(){}^@`-]{1,3})?$")
LSM_FIELDS = [field for field, _ in make_release.LSM_FIELDS]


def dos_lines(data):
    return data.decode("cp437").split("\r\n")


def zip_members(path):
    with zipfile.ZipFile(path) as archive:
        return {info.filename: archive.read(info) for info in archive.infolist()}


def setUpModule():
    if make_release.make(DIST, DIST / "release") != 0:
        raise RuntimeError("the release was not made")


class Release(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = DIST / "release"
        cls.package = zip_members(cls.out / "VELQUOR.ZIP")
        cls.readme = zip_members(cls.out / f"VELQUOR-{VERSION}.zip")["README.TXT"]

    def test_the_package_holds_the_freedos_layout_in_short_upper_case_names(self):
        expected = {"APPINFO/VELQUOR.LSM", "DOC/VELQUOR/README.TXT", "DOC/VELQUOR/LICENSE.TXT",
                    "SOURCE/VELQUOR/SOURCES.ZIP"} | {f"BIN/{name}" for name in SUITE}
        self.assertEqual(set(self.package), expected)
        for name in self.package:
            for part in name.split("/"):
                self.assertRegex(part, SHORT_NAME, name)
        for name in SUITE:
            self.assertEqual(self.package[f"BIN/{name}"], (DIST / name).read_bytes(), name)
        self.assertEqual(self.package["DOC/VELQUOR/README.TXT"], self.readme)
        self.assertEqual(self.package["DOC/VELQUOR/LICENSE.TXT"],
                         make_release.dos_text((ROOT / "LICENSE").read_text()))

    def test_the_package_record_names_the_version_and_the_mit_licence(self):
        lines = dos_lines(self.package["APPINFO/VELQUOR.LSM"])
        self.assertEqual((lines[0], lines[-2:]), ("Begin3", ["End", ""]), "Begin3 ... End, lines in CR LF")
        fields = [line.split(":", 1)[0] for line in lines[1:-2]]
        self.assertEqual(fields, LSM_FIELDS)
        values = {line.split(":", 1)[0]: line.split(":", 1)[1].strip() for line in lines[1:-2]}
        self.assertEqual(values["Title"], "Velquor")
        self.assertEqual(values["Version"], VERSION)
        self.assertRegex(values["Entered-date"], r"^\d{4}-\d\d-\d\d$")
        self.assertEqual(values["Copying-policy"], "MIT")
        self.assertEqual(values["Platforms"], "DOS, FreeDOS")
        for field in ("Description", "Summary", "Author"):
            self.assertTrue(values[field], field)
        for line in lines:
            self.assertLessEqual(len(line), 79, line)

    def test_the_source_zip_holds_the_tree_that_builds_the_suite(self):
        with zipfile.ZipFile(zipfile.io.BytesIO(self.package["SOURCE/VELQUOR/SOURCES.ZIP"])) as sources:
            names = set(sources.namelist())
            top = f"velquor-{VERSION}/"
            for name in ("LICENSE", "velquor", "CMakeLists.txt", "base/Version.h", "release/README.TXT",
                         "tools/vqguide/VQGUIDE.HLP", "tools/holdboot/HoldBoot.S"):
                self.assertIn(top + name, names)
                self.assertEqual(sources.read(top + name), (ROOT / name).read_bytes(), name)
            self.assertFalse([name for name in names if not name.startswith(top)
                              or name[len(top):].split("/")[0] in ("build", "dist", ".git")])

    def test_the_dosbox_zip_holds_the_suite_at_its_top(self):
        members = zip_members(self.out / f"VELQUOR-{VERSION}.zip")
        self.assertEqual(set(members), set(SUITE) | {"README.TXT", "LICENSE.TXT"})
        for name in SUITE:
            self.assertEqual(members[name], (DIST / name).read_bytes(), name)

    def test_the_diskette_is_a_fat12_144_mb_image_with_the_suite_and_install(self):
        image = self.out / "VELQUOR.IMG"
        self.assertEqual(image.stat().st_size, 1474560)
        self.assertEqual(image.read_bytes()[54:62], b"FAT12   ")
        entries = diskimage.read(diskimage.Disk("floppy1440", []), image)
        self.assertEqual(entries.pop(None), "VELQUOR")
        self.assertEqual(set(entries), set(SUITE) | {"README.TXT", "LICENSE.TXT", "INSTALL.BAT", "VQINST.EXE"})
        for name in SUITE + (make_release.INSTALL_HELPER,):
            self.assertEqual(entries[pathlib.PurePosixPath(name).name].data, (DIST / name).read_bytes(), name)
        self.assertEqual(entries["README.TXT"].data, self.readme)
        install = dos_lines(entries["INSTALL.BAT"].data)
        self.assertEqual(install[-1], "", "INSTALL.BAT ends in CR LF")
        self.assertNotIn("@VERSION@", "".join(install))

    def test_the_suite_with_its_help_fits_a_360_kb_diskette(self):
        moment = make_release.release_time()
        target = self.out / "check360.img"
        try:
            fill = make_release.diskette(target, {name: (DIST / name).read_bytes() for name in SUITE}, 360, moment)
        finally:
            target.unlink(missing_ok=True)
        self.assertIsNotNone(fill)

    def test_the_same_tree_makes_the_same_release_byte_for_byte_and_names_its_folder(self):
        with tempfile.TemporaryDirectory(prefix="velquor-release-again-") as again:
            said = io.StringIO()
            with contextlib.redirect_stdout(said):
                self.assertEqual(make_release.make(DIST, pathlib.Path(again) / "release"), 0)
            self.assertEqual(said.getvalue().splitlines()[0],
                             f"The release is in {(pathlib.Path(again) / 'release').resolve()}:")
            for name in ("VELQUOR.ZIP", "VELQUOR.IMG", f"VELQUOR-{VERSION}.zip"):
                self.assertEqual((pathlib.Path(again) / "release" / name).read_bytes(),
                                 (self.out / name).read_bytes(), name)

    def test_the_manual_is_dos_text_within_79_columns(self):
        data = self.readme
        self.assertTrue(data.endswith(b"\r\n"))
        lines = data[:-2].split(b"\r\n")
        for number, line in enumerate(lines, 1):
            self.assertNotIn(b"\r", line, f"line {number}: a CR alone")
            self.assertNotIn(b"\n", line, f"line {number}: an LF alone")
            self.assertLessEqual(len(line), 79, f"line {number}")
            self.assertEqual(line, line.rstrip(b" "), f"line {number}: trailing blanks")
            self.assertFalse([c for c in line if c < 32 or c == 127], f"line {number}: a control character")
        text = data.decode("cp437")
        self.assertNotIn("@VERSION@", text)
        self.assertIn(f"VELQUOR {VERSION}", lines[0].decode("cp437"))
        self.assertIn("DEVICE=C:\\VELQUOR\\HOLDBOOT.EXE", text)
        for heading in ("INSTALLING", "LIMITS", "LICENCE"):
            self.assertRegex(text, rf"\r\n\d\. {heading}\r\n")


def syntax_block(lines):
    """From the "Syntax:" line to the first line of prose after it (one that
    starts in column 1), trailing blank lines left off."""
    block = []
    for line in lines[next(i for i, line in enumerate(lines) if line.startswith("Syntax:  ")):]:
        if block and line and not line.startswith(" "):
            break
        block.append(line)
    while block and not block[-1]:
        block.pop()
    return block


@unittest.skipUnless(dosbox.available(), "no DOSBox")
class ManualSyntax(unittest.TestCase):
    def test_each_tools_syntax_lines_in_the_manual_are_its_own_help(self):
        tools = [name[:-4] for name in PROGRAMS if name != "HOLDBOOT.EXE"]
        results = dosbox.run_jobs([Job(f"{tool} /?") for tool in tools], DIST)
        readme = make_release.dos_text((HERE / "README.TXT").read_text()).decode("cp437").split("\r\n")
        for tool, result in zip(tools, results):
            with self.subTest(tool=tool):
                self.assertFalse(result.problem)
                printed = syntax_block(dos_lines(result.output))
                self.assertTrue(printed, "no syntax printed")
                start = readme.index(printed[0])
                self.assertEqual(syntax_block(readme[start:]), printed)


def hd_entries(members, under):
    """A zip's files as entries of a disk below the directory `under`, and an
    empty directory WORK."""
    date, time = diskimage.pack_time(make_release.release_time().strftime("%Y-%m-%d %H:%M:%S"))
    return [diskimage.Entry(under + "\\" + name.replace("/", "\\"), data, diskimage.ARCHIVE, date, time)
            for name, data in members.items()] + [diskimage.Entry("WORK", None, 0, date, time)]


INSTALLED = SUITE + ("README.TXT", "LICENSE.TXT")
# The order INSTALL hands them to MIRRIX: *.EXE, *.HLP, *.TXT, each as the diskette holds them.
COPY_ORDER = PROGRAMS + ("VQGUIDE.HLP", "README.TXT", "LICENSE.TXT")
OLD, USERS = "2020-06-01 10:00:00", "2030-06-01 10:00:00"  # before the release, and after it
# A directory of 66 characters, DOS's most, below parents that exist, and one a character longer.
DEEP = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF"
LONGEST, TOO_LONG = DEEP + "\\GGGGGGG.G", DEEP + "\\GGGGGGG.GG"


def old_install(under, stamps=None, attributes=None, contents=None, extra=()):
    """An earlier install in `under`: every file with an old stamp and the
    text "old", unless `stamps` ("release" for the diskette's own),
    `attributes` or `contents` say otherwise for a name."""
    stamps, attributes, contents = stamps or {}, attributes or {}, contents or {}
    release = make_release.release_time().strftime("%Y-%m-%d %H:%M:%S")
    entries = [diskimage.Entry(under, None, 0, *diskimage.pack_time(OLD))]
    for name in INSTALLED:
        stamp = stamps.get(name, OLD)
        entries.append(diskimage.Entry(f"{under}\\{name}", contents.get(name, b"old"),
                                       attributes.get(name, diskimage.ARCHIVE),
                                       *diskimage.pack_time(release if stamp == "release" else stamp)))
    return entries + list(extra)


def directories(path):
    """Entries for a path's directories, each below the one before."""
    parts = path.split("\\")
    return [diskimage.Entry("\\".join(parts[:n]), None, 0, *diskimage.pack_time(OLD)) for n in range(1, len(parts) + 1)]


def install(target="", entries=(), before=(), free=None, then=()):
    """INSTALL typed at the prompt of the diskette's drive, B:, with a hard disk as C:."""
    return Job(f"CALL INSTALL {target}".rstrip(), before=[*before, "B:"], screen=True, then=list(then),
               disk=diskimage.Disk("hd", list(entries), megabytes=10, free=free))


def copy_lines(directory, updating=()):
    return [("Updating " if name in updating else "Copying ") + f"B:\\{name} to {directory}\\{name}"
            for name in COPY_ORDER]


def installed_lines(directory):
    return [f"Velquor {VERSION} is installed. To have its tools on the PATH, add this",
            "line to the end of your AUTOEXEC.BAT:", "", f"PATH %PATH%;{directory}", "",
            "Then restart the machine, and type VQGUIDE for help on every tool."]


@unittest.skipIf(freedos.skip_reason(), freedos.skip_reason())
class OnFreeDos(unittest.TestCase):
    """Boots side by side, one for each way of installing."""

    @classmethod
    def setUpClass(cls):
        out = DIST / "release"
        image = out / "VELQUOR.IMG"
        package = zip_members(out / "VELQUOR.ZIP")
        through_path = ["C:", "MD \\WORK", "CD \\WORK", "SET PATH=C:\\VELQUOR",
                        "WEEKPICK MON TUE WED THU FRI SAT SUN >C:\\WORK\\WP.OUT", "CALL A:\\VQ\\ERRLVL.BAT C:\\WORK\\WP.RC",
                        "VQGUIDE /? >C:\\WORK\\VQ.OUT"]
        suite_bytes = sum(len((DIST / name).read_bytes()) for name in SUITE) + 2 * 4096
        boots = {
            # A batch file goes on after another batch only when it CALLs it;
            # at the prompt the user types INSTALL.
            "default": install(then=through_path),
            "named": install("C:\\UTIL"),
            "no parent": install("C:\\NO\\SUCH"),
            "help": install("/?"),
            # The user changed README.TXT and the help file since the first install.
            "again": install("C:\\V1", old_install("V1", stamps={"README.TXT": USERS, "VQGUIDE.HLP": USERS},
                                                    contents={"README.TXT": b"my notes", "VQGUIDE.HLP": b"my help"})),
            "diskette": install("B:\\"),
            "no drive": install("Q:\\VELQUOR"),
            "dot": install("."),
            "drive root": install("C:\\", [diskimage.Entry("README.TXT", b"the user's", diskimage.ARCHIVE,
                                                           *diskimage.pack_time(OLD))]),
            # C:'s current directory is \WORK, so C:V3 is C:\WORK\V3.
            "drive relative": install("C:V3", [diskimage.Entry("WORK", None, 0, *diskimage.pack_time(OLD))],
                                      before=["CD \\WORK"]),
            "a file": install("C:\\V3", [diskimage.Entry("V3", b"a file", diskimage.ARCHIVE, *diskimage.pack_time(OLD))]),
            "longest": install("C:\\" + LONGEST, directories(DEEP)),
            "too long": install("C:\\" + TOO_LONG, directories(DEEP)),
            "read-only": install("C:\\V1", old_install("V1", attributes={
                "README.TXT": diskimage.ARCHIVE | diskimage.READ_ONLY,
                "MIRRIX.EXE": diskimage.ARCHIVE | diskimage.READ_ONLY})),
            "full": install("C:\\V2", free=suite_bytes // 2),
            # A copy cut short long ago left MIRRIX's temporary file: MIRRIX
            # makes none over it, so the one file that needs updating stays old.
            "left over": install("C:\\V1", old_install(
                "V1", stamps={name: "release" for name in INSTALLED if name != "MIRRIX.EXE"},
                contents={name: (DIST / name).read_bytes() for name in SUITE if name != "MIRRIX.EXE"},
                extra=[diskimage.Entry("V1\\FILESPEC.$$$", b"", diskimage.ARCHIVE, *diskimage.pack_time(OLD))])),
        }
        jobs = {name: (job, image) for name, job in boots.items()}
        # FreeDOS's package manager unpacks a package into %DOSDIR%, whose
        # BIN is on the PATH.
        # The viewer's topic list is looked at, then Esc closes the viewer
        # and Esc again the start page.
        jobs["package"] = (Job("VQGUIDE", before=["SET DOSDIR=C:\\FDOS", "SET PATH=C:\\FDOS\\BIN", "CD \\WORK",
                                                  "A:\\VQ\\MARK run"],
                               steps=[monitor.HoldStep(mark="RUN"),
                                      monitor.HoldStep(until="HoldBoot - pause the boot", screen=True),
                                      monitor.HoldStep(keys=typed_keys("<Esc>")),
                                      monitor.HoldStep(until="click \"HELP\" for help", keys=typed_keys("<Esc>"))],
                               disk=diskimage.Disk("hd", hd_entries(package, "FDOS"), megabytes=10)), None)
        cls.before = {name: {entry.name: entry for entry in job.disk.entries} for name, (job, _) in jobs.items()}
        # Each copies the suite from a diskette: on a busy host that takes a
        # while longer than a case's usual 30 s allow.
        for job, _ in jobs.values():
            job.seconds = 180
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            running = {name: pool.submit(freedos.run_jobs, [job], DIST, diskette=diskette)
                       for name, (job, diskette) in jobs.items()}
            cls.results = {name: future.result()[0] for name, future in running.items()}

    def result(self, name):
        result = self.results[name]
        self.assertFalse(result.problem, name)
        return result

    def others(self, files, directory):
        """The names on the disk outside `directory`."""
        return {name for name in files if name and name != directory and not name.startswith(directory + "\\")}

    def installed(self, files, directory, kept=()):
        self.assertIsNone(files[directory].data, f"{directory} is a directory")
        self.assertEqual({name for name in files if name and name.startswith(directory + "\\")},
                         {f"{directory}\\{name}" for name in INSTALLED})
        for name in SUITE:
            if name not in kept:
                self.assertEqual(files[f"{directory}\\{name}"].data, (DIST / name).read_bytes(), name)

    def unchanged(self, name):
        """The disk exactly as the boot began: names, contents, attributes, stamps."""
        files = self.result(name).files
        before = self.before[name]
        self.assertEqual({entry for entry in files if entry}, set(before), "names")
        for entry, was in before.items():
            now = files[entry]
            self.assertEqual((now.data, now.attr, now.date, now.time), (was.data, was.attr, was.date, was.time), entry)

    def test_install_copies_the_suite_to_c_velquor_and_names_the_autoexec_line(self):
        result = self.result("default")
        self.assertEqual(screen_text(result.screen), [f"Copying Velquor {VERSION} to C:\\VELQUOR",
                                                    *copy_lines("C:\\VELQUOR"), "", *installed_lines("C:\\VELQUOR")])
        self.installed(result.files, "VELQUOR")
        self.assertEqual(self.others(result.files, "VELQUOR"), {"WORK", "WORK\\WP.OUT", "WORK\\WP.RC", "WORK\\VQ.OUT"},
                         "INSTALL wrote nothing else")

    def test_the_installed_tools_run_from_another_directory_through_the_path(self):
        files = self.result("default").files
        self.assertEqual(files["WORK\\WP.RC"].data.strip(), b"1", "WEEKPICK: today is one of all seven days")
        self.assertEqual(files["WORK\\WP.OUT"].data, b"")
        shown = dos_lines(files["WORK\\VQ.OUT"].data)
        self.assertEqual(shown[0], f"Velquor - VQguide - Version {VERSION}")
        self.assertEqual(shown[2:4], ["", "Syntax:  VQGUIDE [topic] [/?]"])

    def test_install_takes_the_directory_the_user_names_relative_ones_in_full(self):
        # The longest name's copy lines fill more than a screen: its first rows scroll away.
        for name, directory, on_disk, whole in (("named", "C:\\UTIL", "UTIL", True),
                                                ("drive relative", "C:\\WORK\\V3", "WORK\\V3", True),
                                                ("longest", "C:\\" + LONGEST, LONGEST, False)):
            with self.subTest(name):
                result = self.result(name)
                rows = screen_text(result.screen)
                if whole:
                    self.assertEqual(rows[0], f"Copying Velquor {VERSION} to {directory}")
                self.assertEqual(rows[-len(installed_lines(directory)):], installed_lines(directory))
                self.installed(result.files, on_disk)
                self.assertEqual(self.others(result.files, on_disk) - set(self.before[name]), set(),
                                 "INSTALL wrote nothing else")

    def test_a_second_install_keeps_the_files_the_user_changed_and_updates_the_older_ones(self):
        result = self.result("again")
        kept = ("VQGUIDE.HLP", "README.TXT")
        self.assertEqual(screen_text(result.screen), [
            f"Copying Velquor {VERSION} to C:\\V1",
            *[line for line in copy_lines("C:\\V1", updating=COPY_ORDER) if not line.endswith(kept)],
            "", "Kept C:\\V1\\VQGUIDE.HLP: it is newer than the diskette's copy.",
            "Kept C:\\V1\\README.TXT: it is newer than the diskette's copy.",
            "", *installed_lines("C:\\V1")])
        self.installed(result.files, "V1", kept=kept)
        self.assertEqual(result.files["V1\\README.TXT"].data, b"my notes")
        self.assertEqual(result.files["V1\\VQGUIDE.HLP"].data, b"my help")
        self.assertEqual(result.files["V1\\LICENSE.TXT"].data, make_release.dos_text((ROOT / "LICENSE").read_text()))

    def test_install_refuses_a_target_that_cannot_work_with_its_cause_and_changes_nothing(self):
        elsewhere = "Name a directory of its own, for example:  INSTALL C:\\VELQUOR"
        refused = {
            "diskette": ["Cannot install into B:\\: INSTALL runs from there.", elsewhere],
            "dot": ["Cannot install into B:\\: INSTALL runs from there.", elsewhere],
            "no drive": ["Cannot install on drive Q:, which DOS cannot read: no such drive, or no disk."],
            "drive root": ["Cannot install into C:\\: that is the root of a drive.", elsewhere],
            "a file": ["Cannot make the directory C:\\V3: a file of that name is there."],
            "too long": [f"Cannot make the directory C:\\{TOO_LONG}: DOS allows at most 66 characters in its full "
                         "name."],
            "no parent": ["Cannot make the directory C:\\NO\\SUCH: its parent directory must exist."],
            "read-only": ["Nothing was copied:",
                          "  C:\\V1\\MIRRIX.EXE is read-only, so its older copy cannot be updated",
                          "  C:\\V1\\README.TXT is read-only, so its older copy cannot be updated",
                          "Make those files writable (ATTRIB -R) or move them away, then run INSTALL again."],
        }
        for name, lines in refused.items():
            with self.subTest(name):
                self.assertEqual(screen_text(self.result(name).screen), self.wrapped(lines))
                self.unchanged(name)

    def wrapped(self, lines):
        """Lines as the 80-column screen shows them: a longer one goes on in the next row."""
        return [line[start:start + 80] for line in lines for start in range(0, max(len(line), 1), 80)]

    def test_on_a_disk_without_room_nothing_is_copied_and_the_room_needed_is_named(self):
        result = self.result("full")
        rows = screen_text(result.screen)
        self.assertEqual(len(rows), 1, rows)
        found = re.fullmatch(rf"Nothing was copied: C: has ([\d,]+) bytes free; Velquor {re.escape(VERSION)} needs "
                             r"([\d,]+)\.", rows[0])
        self.assertTrue(found, rows[0])
        has, needed = (int(figure.replace(",", "")) for figure in found.groups())
        self.assertGreater(needed, has)
        self.unchanged("full")

    def test_a_file_that_did_not_arrive_is_named_with_why_and_install_does_not_say_installed(self):
        rows = screen_text(self.result("left over").screen)
        self.assertEqual(rows[0], f"Copying Velquor {VERSION} to C:\\V1")
        self.assertTrue(rows[1].startswith("Updating B:\\MIRRIX.EXE to C:\\V1\\MIRRIX.EXE"), rows)
        self.assertEqual(rows[-3:], [f"Velquor {VERSION} is not installed. These files did not arrive in C:\\V1:",
                                     "  MIRRIX.EXE    the older copy stayed: MIRRIX could not replace it",
                                     "Put that right and run INSTALL again: it copies only what is missing or older."])
        self.assertNotIn("installed. To have", "\n".join(rows))
        self.assertEqual(self.result("left over").files["V1\\MIRRIX.EXE"].data, b"old")

    def test_install_help_says_what_it_does_and_writes_nothing(self):
        result = self.result("help")
        self.assertEqual(screen_text(result.screen), [
            "INSTALL [directory]",
            "",
            f"Copies Velquor {VERSION} from this diskette into the directory (C:\\VELQUOR",
            "when none is named), which it makes if need be, and shows the line to",
            "add to AUTOEXEC.BAT. A file there that is newer than the diskette's",
            "copy is kept, older ones are updated. It changes no other file.",
        ])
        self.assertEqual({name for name in result.files if name}, set())

    def test_vqguide_installed_from_the_package_finds_its_help_from_another_directory(self):
        result = self.result("package")
        self.assertEqual(result.errorlevel, 0)
        lines = dos_lines(result.output)
        self.assertEqual(lines[0], f"Velquor - VQguide - Version {VERSION}")
        self.assertEqual(lines[2:], [""], "nothing after the banner lines: no \"File VQGUIDE.HLP not found.\"")
        self.assertFalse(result.step_trouble)
        screen = "\n".join(screen_text(result.step_screens[1]))
        for shown in ("Help Topics", "Velquor - the suite and its help"):
            self.assertIn(shown, screen, "the viewer's topic list, read from the help file")
        self.assertNotIn("not found", screen)


def readme_dosbox_steps():
    """The DOSBox users' steps as each README gives them: (the host's shell
    lines, the lines typed in DOSBox)."""
    text = make_release.dos_text((HERE / "README.TXT").read_text().replace("@VERSION@", VERSION)).decode("cp437")
    section = text[text.index("For DOSBox ("):text.index("On any other DOS machine")]
    blocks = re.findall(r"((?:\r\n    \S[^\r\n]*)+)", section)
    manual = tuple([line.strip() for line in block.strip("\r\n").split("\r\n")] for block in blocks[:2])
    row = next(line for line in (ROOT / "README.md").read_text().splitlines() if line.startswith(f"| `VELQUOR-{VERSION}.zip`"))
    spans = re.findall(r"`([^`]+)`", row)
    host = [span for span in spans if "unzip" in span]
    typed = re.findall(r"`([^`]+)`", row[row.index("in DOSBox"):])
    return {"README.TXT": manual, "README.md": (host, typed)}


@unittest.skipUnless(dosbox.available(), "no DOSBox")
class DosboxZip(unittest.TestCase):
    """Each README's DOSBox steps as typed, in a fresh home folder: the
    host's lines in bash, then DOSBox with the typed lines and a tool."""

    def test_each_readmes_steps_work_as_typed_in_a_fresh_home(self):
        for readme, (host, typed) in readme_dosbox_steps().items():
            with self.subTest(readme), tempfile.TemporaryDirectory(prefix="velquor-home-") as home:
                home = pathlib.Path(home)
                self.assertTrue(host and typed, "the steps are there")
                shutil.copyfile(DIST / "release" / f"VELQUOR-{VERSION}.zip", home / f"VELQUOR-{VERSION}.zip")
                env = dict(os.environ, HOME=str(home), SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
                for line in host:
                    done = subprocess.run(["bash", "-c", line], cwd=home, env=env, capture_output=True, text=True)
                    self.assertEqual(done.returncode, 0, f"{line}: {done.stderr}")
                (home / "dosbox.conf").write_text("[mixer]\nnosound=true\n")
                words = ["dosbox", "-conf", str(home / "dosbox.conf"), "-noconsole", "-exit"]
                for line in typed + ["WEEKPICK /? >WP.TXT", "exit"]:
                    words += ["-c", line]
                subprocess.run(words, cwd=home, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
                shown = next((path for path in (home / "dos").iterdir() if path.name.upper() == "WP.TXT"), None)
                self.assertIsNotNone(shown, "WEEKPICK ran from C:\\ through the PATH")
                self.assertIn("Syntax:  WEEKPICK day", shown.read_bytes().decode("cp437"))


def main():
    global DIST
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dist", default=str(DIST))
    args, rest = parser.parse_known_args()
    DIST = pathlib.Path(args.dist)
    return 0 if unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
