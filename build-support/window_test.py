#!/usr/bin/env python3
"""The window of `./velquor` as a user meets it, on headless DOSBox: its
set-up as window.py gives it, then what the user would type: MOUNT, PATH
and a tool, each found through the PATH. The screen is read after the
set-up and after the typing (SCRDUMP, testrigs/standins). Status 77: no
DOSBox here."""
import io
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "build-support"))
sys.path.insert(0, str(ROOT / "testrigs" / "e2e"))
import window  # noqa: E402
from dostext import screen_rows  # noqa: E402
from dosbatch import assemble_com, dos_text  # noqa: E402

DIST = pathlib.Path(os.environ.get("VELQUOR_DIST_DIR", ROOT / "dist"))
# DOSBox's own set-up, as its window would have it, less sound.
CONF = "[dosbox]\nmemsize=16\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n[autoexec]\n"
TYPED = ["mount", "path", "weekpick /?"]


class Window(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory(prefix="velquor-window-") as work:
            work = pathlib.Path(work)
            rig, folder = work / "rig", work / "c"
            rig.mkdir()
            folder.mkdir()
            assemble_com(ROOT / "testrigs" / "standins" / "SCRDUMP.S", rig / "SCRDUMP.COM")
            # The rig's drive and batch are hidden as the set-up is: @, and no
            # echo of its own lines; the typed lines show as they would at the prompt.
            (rig / "TYPED.BAT").write_bytes(dos_text(["@r:\\scrdump r:\\setup.bin", "@cls", *TYPED,
                                                      "@r:\\scrdump r:\\typed.bin", "@exit"]))
            (work / "run.conf").write_text(CONF)
            words = window.command(DIST, folder, before=[f'@mount r "{rig}" >NUL'],
                                   after=["@call r:\\typed.bat"])
            subprocess.run([words[0], "-conf", str(work / "run.conf"), "-noconsole", *words[1:]],
                           env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            dumps = {path.name.upper(): path.read_bytes() for path in rig.iterdir()}
            cls.setup = [row.rstrip() for row in screen_rows(dumps["SETUP.BIN"])] if "SETUP.BIN" in dumps else None
            cls.typed = [row.rstrip() for row in screen_rows(dumps["TYPED.BIN"])] if "TYPED.BIN" in dumps else None

    def test_the_welcome_shows_once_and_the_set_up_lines_not_at_all(self):
        self.assertIsNotNone(self.setup, "DOSBox did not get through the set-up")
        for line in window.WELCOME:
            self.assertEqual(self.setup.count(line), 1, line)
        start = self.setup.index(window.WELCOME[0])
        self.assertEqual(self.setup[start:start + len(window.WELCOME)], list(window.WELCOME), "one after the other")
        for row in self.setup:
            self.assertNotRegex(row.lower(), r"echo |mount |path |illegal command", row)

    def test_mount_path_and_the_tools_are_found_through_the_path(self):
        self.assertIsNotNone(self.typed, "DOSBox did not get through the typed lines")
        screen = "\n".join(self.typed)
        self.assertNotIn("Illegal command", screen)
        for line in ("C:\\>mount", "The currently mounted drives are:", "C:\\>path", "PATH=V:\\;Z:\\",
                     "C:\\>weekpick /?", "Syntax:  WEEKPICK day [day[day[...]]][/V][/?]"):
            self.assertIn(line, self.typed)
        drives = [row.split()[0] for row in self.typed if "local directory" in row or "Internal Virtual" in row]
        self.assertEqual(drives, ["C", "R", "V", "Z"])



@unittest.skipIf(window.sound_card(), "this machine has a sound card: DOSBox has nothing to complain of")
class Quiet(unittest.TestCase):
    def test_without_a_sound_card_the_window_prints_no_sound_noise(self):
        with tempfile.TemporaryDirectory(prefix="velquor-window-") as work:
            words = window.command(DIST, work, after=["exit"])
            printed = io.StringIO()
            env = dict(os.environ, SDL_VIDEODRIVER="dummy", HOME=work)
            env.pop("SDL_AUDIODRIVER", None)
            self.assertEqual(window.run(words, env, printed), 0)
        self.assertIn("DOSBox version", printed.getvalue(), "DOSBox's own lines stay")
        self.assertNotRegex(printed.getvalue(), r"(?i)alsa|audio|sequencer|midi:opened device:none")


if __name__ == "__main__":
    if subprocess.run(["which", window.DOSBOX], capture_output=True).returncode:
        print(f"window: skipped, {window.DOSBOX} is not installed")
        sys.exit(77)
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)
