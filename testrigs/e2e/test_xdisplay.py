#!/usr/bin/env python3
"""The DOSBox display rig's arithmetic and names, without a display: every
text cell's pixel lands in that cell as DOSBox's mouse driver scales it, and
every key a step may type or hold has an X name."""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import keynames  # noqa: E402
import xdisplay  # noqa: E402


def driver_cell(x, y, width, height):
    """The cell DOSBox's driver puts a window pixel in (text mode, 80x25)."""
    column = int(x / (width - 1) * xdisplay.TEXT_DOTS) // 8 + 1
    row = int(y / (height - 1) * xdisplay.VIRTUAL_HEIGHT) // 8 + 1
    return column, row


class CellPixels(unittest.TestCase):
    def test_every_cell_comes_back_from_its_pixel_and_the_one_beside_it(self):
        for width, height in ((640, 400), (1280, 800)):
            for column in range(1, 81):
                for row in range(1, 26):
                    x, y = xdisplay.cell_pixel(column, row, width, height)
                    with self.subTest(size=(width, height), cell=(column, row)):
                        self.assertEqual(driver_cell(x, y, width, height), (column, row))
                        self.assertEqual(driver_cell(x + 1, y, width, height), (column, row))


class KeyNames(unittest.TestCase):
    def test_the_keys_steps_type_and_hold_have_x_names(self):
        typed = keynames.typed_keys("".join(f"<{name}>" for name in keynames._TYPED) + "az09")
        for code in typed:
            with self.subTest(code=code):
                name = xdisplay.typed_key(code)
                self.assertTrue(len(name) == 1 or name[0].isupper() or name == "space", name)
        for name in ("Shift", "RShift", "Ctrl", "Alt", "CapsLock", "NumLock"):
            with self.subTest(held=name):
                self.assertTrue(xdisplay.held_key(keynames.held_keys(f"<{name}>")[0]))


if __name__ == "__main__":
    unittest.main()
