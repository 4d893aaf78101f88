"""What the suite's scripts and rigs share about DOS's data: its text, the
rows of an 80x25 text screen, and mtools set up for the disks they make."""
import os

COLUMNS, ROWS = 80, 25
# FAT names as DOS 2 to 6 keep them (no long names), no geometry checks on
# made images, stamps as given.
MTOOLS_ENV = dict(os.environ, MTOOLS_NO_VFAT="1", MTOOLS_SKIP_CHECK="1", TZ="UTC0")


def dos_text(text):
    """Text as DOS keeps it: CR LF line ends, code page 437. A list is taken
    as its lines, each one ended."""
    if not isinstance(text, str):
        text = "".join(line + "\n" for line in text)
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp437")


def screen_rows(screen):
    """The characters of a screen dump (character, attribute...), a string a row."""
    chars = screen[0::2].decode("cp437")
    return [chars[row:row + COLUMNS] for row in range(0, len(chars), COLUMNS)]


def screen_text(screen):
    """A screen's rows as a reader sees them: trailing blanks trimmed, blank
    rows at the end left off."""
    rows = [row.rstrip() for row in screen_rows(screen)]
    while rows and not rows[-1]:
        rows.pop()
    return rows
