#!/usr/bin/env python3
"""The numbers check on copies of the tree's own assembly: one .set line
changed in any of them is named with its file and line, and so is a name
Pc.h does not have; derived numbers and the program's own pass."""
import pathlib
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import pc_numbers  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[1]
# The files that write PC numbers again; each is changed in turn.
SOURCES = ["platform/dos/Start.S", "platform/dos/CpuProbe.S", "tools/holdboot/HoldBoot.S",
           "testrigs/standins/pc.inc"]


def copy(changes=None):
    """Pc.h and the sources in a tree of their own, with `changes` (file:
    text) applied on top."""
    root = pathlib.Path(tempfile.mkdtemp(prefix="velquor-pc-numbers-"))
    for name in ["base/Types.h", "platform/Pc.h", *SOURCES]:
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(ROOT / name, root / name)
    for name, text in (changes or {}).items():
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_text(text)
    return root


class PcNumbersTest(unittest.TestCase):
    def test_the_trees_numbers_agree_with_pc_h(self):
        found, checked = pc_numbers.check(copy())
        self.assertEqual(found, [])
        self.assertGreater(checked, 0)

    def test_one_changed_set_line_in_each_file_is_named(self):
        for name in SOURCES:
            with self.subTest(name=name):
                lines = (ROOT / name).read_text().splitlines()
                number = next(i for i, line in enumerate(lines, 1) if pc_numbers.SET_LINE.match(line))
                symbol, value, _ = pc_numbers.SET_LINE.match(lines[number - 1]).groups()
                lines[number - 1] = lines[number - 1].replace(value, hex(pc_numbers.literal(value) + 1), 1)
                found, _ = pc_numbers.check(copy({name: "\n".join(lines) + "\n"}))
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith(f"{name}:{number}: {symbol} is "), found[0])

    def test_each_kind_of_set_line(self):
        cases = [
            # A name Pc.h does not have.
            (".set INT_DOS, 0x21  # interrupt::kDosServices\n", "which platform/Pc.h does not have"),
            # The assembler's octal and decimal, read as it reads them.
            (".set INT_DOS, 041  # interrupt::kDos\n", None),
            (".set INT_DOS, 33  # interrupt::kDos\n", None),
            (".set INT_DOS, 021  # interrupt::kDos\n", "is 0x11, but pc::interrupt::kDos is 0x21"),
            # Derived from checked numbers, or the program's own.
            (".set HELD, SHIFT_LEFT | SHIFT_RIGHT  # bios::kShiftLeft and Right\n", None),
            (".set QUEUE_RUN, 18  # NOPs behind the STOSB\n", None),
        ]
        for text, why in cases:
            with self.subTest(text=text):
                found, _ = pc_numbers.check(copy({"tools/x/X.S": text}))
                if why is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertTrue(found[0].startswith("tools/x/X.S:1: INT_DOS "), found[0])
                    self.assertIn(why, found[0])


if __name__ == "__main__":
    unittest.main()
