"""The screen of a case (`screen`, `screen_attr`): what the 80x25 text screen
holds after the run, as video memory holds it (character, attribute, ...),
and how a dump taken there departs from it."""
import re

ROWS, COLUMNS = 25, 80
NORMAL_ATTRIBUTE = 0x07  # what CLS leaves
CODE_PAGE = "cp437"
# Glyphs of code page 437 whose codes Python's codec takes for control
# characters: the arrows the pick list's labels show.
CONTROL_GLYPHS = str.maketrans({"↑": "\x18", "↓": "\x19"})


def make_screen(raw):
    """The expected dump of a case table's keys; None without `screen`.
    ValueError says what is wrong."""
    if "screen" not in raw:
        if "screen_attr" in raw:
            raise ValueError("screen_attr needs a screen")
        return None
    if not isinstance(raw["screen"], str):
        raise ValueError("screen must be a string of rows")
    rows = raw["screen"].split("\n")
    if rows[-1] == "":
        rows.pop()
    if len(rows) > ROWS or any(len(row.rstrip(" ")) > COLUMNS for row in rows):
        raise ValueError(f"screen: at most {ROWS} rows of {COLUMNS} characters")
    try:
        characters = b"".join(row.rstrip(" ").translate(CONTROL_GLYPHS).encode(CODE_PAGE).ljust(COLUMNS) for row in rows)
    except UnicodeEncodeError as error:
        raise ValueError(f"screen: not in code page 437: {error.object[error.start:error.end]!r}") from None
    characters = characters.ljust(ROWS * COLUMNS)
    attributes = bytearray([NORMAL_ATTRIBUTE]) * (ROWS * COLUMNS)
    cells = raw.get("screen_attr", {})
    maps = cells if isinstance(cells, list) else [cells]
    if not all(isinstance(part, dict) for part in maps):
        raise ValueError('screen_attr must be a table like { "3:11" = "1E*10 74" }, a name or a list of them')
    for place, values in (entry for part in maps for entry in part.items()):
        found = re.fullmatch(r"(\d+)(?::(\d+))?", place)
        runs = [re.fullmatch(r"([0-9A-Fa-f]{2})(?:\*(\d+))?", token) for token in str(values).split()]
        if not found or not isinstance(values, str) or not runs or not all(runs):
            raise ValueError(f'screen_attr: "{place}" = {values!r} is not "ROW:COLUMN" = "XX XX*n ..."')
        row, column = int(found[1]), int(found[2] or 1)
        count = sum(int(run[2] or 1) for run in runs)
        if not 1 <= row <= ROWS or column < 1 or column + count - 1 > COLUMNS:
            raise ValueError(f"screen_attr: {place} runs off its row")
        at = (row - 1) * COLUMNS + column - 1
        for run in runs:
            for _ in range(int(run[2] or 1)):
                attributes[at] = int(run[1], 16)
                at += 1
    return bytes(b for pair in zip(characters, attributes) for b in pair)


def attribute_map(value, named):
    """A `screen_attr` with the names in it (a table's [attributes]) put in:
    a name stands for its table, and a list is applied in its order, later
    entries over earlier ones (`["help_page", { "6" = "..." }]`)."""
    parts = value if isinstance(value, list) else [value]
    resolved = []
    for part in parts:
        if isinstance(part, str):
            if part not in named:
                raise ValueError(f"screen_attr names {part!r}, which the table's [attributes] does not define")
            part = named[part]
        resolved.append(part)
    return resolved if isinstance(value, list) else resolved[0]


def cells(places):
    """The cells that a list like ["12", "17:38*8"] names (a whole row, or
    n cells from a column on), as indexes 0..1999; ValueError when one is not
    such a place."""
    if not isinstance(places, list):
        raise ValueError('cells are a list like ["12", "17:38*8"]')
    named = set()
    for place in places:
        found = re.fullmatch(r"(\d+)(?::(\d+)(?:\*(\d+))?)?", str(place))
        if not found:
            raise ValueError(f"{place!r} is not \"ROW\" or \"ROW:COLUMN*n\"")
        row, column = int(found[1]), int(found[2] or 1)
        count = int(found[3] or 1) if found[2] else COLUMNS
        if not 1 <= row <= ROWS or column < 1 or column + count - 1 > COLUMNS:
            raise ValueError(f"{place} runs off the screen")
        named.update((row - 1) * COLUMNS + column - 1 + i for i in range(count))
    return frozenset(named)


def unchanged(places, before, after):
    """A line when no cell of `places` holds another character in the
    second dump than in the first (a clock that did not move on)."""
    if before is None or after is None:
        return ["no screen dump to compare with"]
    if any(before[2 * cell] != after[2 * cell] for cell in places):
        return []
    first = min(places)
    shown = _shown(bytes(after[2 * cell] for cell in sorted(places)))
    return [f"screen row {first // COLUMNS + 1}: {shown!r} did not change"]


def _shown(characters):
    return "".join(chr(b) if 32 <= b < 127 else f"\\x{b:02x}" for b in characters.rstrip(b" "))


def differences(expected, actual, ignore=frozenset()):
    """Lines telling how the dump departs from the screen expected, the
    cells of `ignore` left out."""
    if actual is None:
        return ["no screen dump was taken"]
    if len(actual) != len(expected):
        return [f"the screen dump holds {len(actual)} bytes, not {len(expected)}"]
    if ignore:
        kept = bytearray(actual)
        for cell in ignore:
            kept[2 * cell:2 * cell + 2] = expected[2 * cell:2 * cell + 2]
        actual = bytes(kept)
    lines = []
    width = 2 * COLUMNS
    for row in range(ROWS):
        want, got = expected[row * width:(row + 1) * width], actual[row * width:(row + 1) * width]
        if want[0::2] != got[0::2]:
            lines.append(f"screen row {row + 1}: expected {_shown(want[0::2])!r}, got {_shown(got[0::2])!r}")
        cells = [f"{column + 1}:{a:02X}/{b:02X}" for column, (a, b) in enumerate(zip(want[1::2], got[1::2])) if a != b]
        if cells:
            lines.append(f"attributes row {row + 1} (column:expected/got): {' '.join(cells[:8])}"
                         + (f" and {len(cells) - 8} more" if len(cells) > 8 else ""))
    return lines
