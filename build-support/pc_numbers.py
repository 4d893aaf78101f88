#!/usr/bin/env python3
"""Every PC number an assembly source writes again as a .set line is checked
against platform/Pc.h, where it is named once.

    .set    INT_DOS, 0x21       # interrupt::kDos

A .set line whose comment starts with a name of Pc.h (below namespace pc)
must give that name's value; the compiler works the values out from Pc.h.
A .set line with an expression (HELD_KEYS, SHIFT_LEFT | SHIFT_RIGHT) is
derived from checked ones, and one without such a name is the program's
own number. Prints each line that disagrees as FILE:LINE and exits 1.

    python3 build-support/pc_numbers.py [ROOT]
"""
import pathlib
import re
import subprocess
import sys
import tempfile

SET_LINE = re.compile(r"^\s*\.set\s+(\w+)\s*,\s*([^#]*?)\s*#\s*(\w+(?:::\w+)+)\b")
ASSEMBLY_SUFFIXES = {".S", ".s", ".inc"}


def literal(text: str):
    """The value of a number as the assembler reads it, or None for an
    expression."""
    text = text.strip()
    if re.fullmatch(r"0[xX][0-9A-Fa-f]+", text):
        return int(text, 16)
    if re.fullmatch(r"0[0-7]+", text):
        return int(text, 8)
    if re.fullmatch(r"[0-9]+", text):
        return int(text)
    return None


def named_lines(root: pathlib.Path):
    """(file, line, symbol, value, Pc.h name) for each .set line that names
    its home in Pc.h and gives a plain number."""
    for path in sorted(root.rglob("*")):
        if path.suffix not in ASSEMBLY_SUFFIXES or not path.is_file():
            continue
        source = path.relative_to(root).as_posix()
        if source.startswith(("build/", "dist/", ".git/")):
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = SET_LINE.match(line)
            if match and literal(match.group(2)) is not None:
                yield source, number, match.group(1), literal(match.group(2)), match.group(3)


def pc_values(root: pathlib.Path, names):
    """Each name's value in Pc.h as the compiler sees it, None where Pc.h has
    no such name."""
    names = sorted(set(names))
    program = ['#include "platform/Pc.h"', "#include <cstdio>", "int main() {"]
    first = len(program) + 1
    program += [f'    std::printf("%lld\\n", static_cast<long long>(pc::{name}));' for name in names]
    program += ["}"]
    with tempfile.TemporaryDirectory(prefix="velquor-pc-") as work:
        source = pathlib.Path(work) / "values.cpp"
        source.write_text("\n".join(program) + "\n")
        binary = pathlib.Path(work) / "values"
        compiled = subprocess.run(["g++", "-std=c++17", "-I", str(root), str(source), "-o", str(binary)],
                                  capture_output=True, text=True)
        if compiled.returncode != 0:
            unknown = {names[int(line) - first] for line in re.findall(r"values\.cpp:(\d+):\d+: error", compiled.stderr)
                       if 0 <= int(line) - first < len(names)}
            if not unknown:
                raise RuntimeError(compiled.stderr)
            values = pc_values(root, [name for name in names if name not in unknown])
            return {**values, **{name: None for name in unknown}}
        output = subprocess.run([str(binary)], capture_output=True, text=True, check=True).stdout.split()
    return dict(zip(names, map(int, output)))


def check(root: pathlib.Path):
    lines = list(named_lines(root))
    values = pc_values(root, [name for *_, name in lines]) if lines else {}
    found = []
    for source, number, symbol, value, name in lines:
        expected = values[name]
        if expected is None:
            found.append(f"{source}:{number}: {symbol} names pc::{name}, which platform/Pc.h does not have")
        elif expected != value:
            found.append(f"{source}:{number}: {symbol} is {value:#x}, but pc::{name} is {expected:#x}")
    return found, len(lines)


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[1]).resolve()
    found, checked = check(root)
    for line in found:
        print(line)
    print(f"pc numbers: {len(found)} of {checked} .set lines disagree with platform/Pc.h" if found
          else f"pc numbers: {checked} .set lines agree with platform/Pc.h")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
