#!/usr/bin/env python3
"""Prints each DOS program's size on disk against its budget, and the memory
it needs below its heap (load image, zeroed data and stack) from its header.
A benchmark figure for the build's output, not a test."""
import pathlib
import struct
import sys

from toollist import BUDGETS


def main():
    dist = pathlib.Path(sys.argv[1])
    for program in sorted(dist.glob('*.EXE')):
        data = program.read_bytes()
        last, pages, _, header_paras, min_alloc = struct.unpack_from('<HHHHH', data, 2)
        image = (pages - (last != 0)) * 512 + last - header_paras * 16
        below_heap = image + min_alloc * 16
        budget = BUDGETS.get(program.name)
        verdict = '' if budget is None else f'  (budget {budget}{", OVER" if len(data) > budget else ""})'
        print(f'{program.name:<13} {len(data):>6} bytes on disk, {below_heap:>6} bytes below the heap{verdict}')


if __name__ == '__main__':
    main()
