#!/usr/bin/env python3
"""Writes a DOS .EXE (MZ) file from a program linked with dos-exe.ld.

The load image is the code segment, padded to a paragraph, followed by the
initialised data. SS is the data segment's paragraph and SP the top of the
stack; the zeroed data, the stack and the heap are memory the loader adds
(MINALLOC at least, MAXALLOC all there is). No relocations are needed: the
start-up code takes DS from SS.

A program that defines __image_stack keeps its stack inside the load image
instead (HoldBoot, whose image is also a device driver): SS is the image's
first paragraph, SP that symbol, and the loader adds no memory.
"""
import struct
import sys

HEADER_PARAGRAPHS = 2  # 28-byte header padded to 32


def read_elf(path):
    data = open(path, 'rb').read()
    if data[:4] != b'\x7fELF' or data[4] != 1:
        sys.exit(f'mkexe: {path}: not a 32-bit ELF file')
    shoff, = struct.unpack_from('<I', data, 0x20)
    shentsize, shnum, shstrndx = struct.unpack_from('<HHH', data, 0x2E)
    headers = [struct.unpack_from('<IIIIIIIIII', data, shoff + i * shentsize) for i in range(shnum)]
    names_offset = headers[shstrndx][4]

    def name(h):
        start = names_offset + h[0]
        return data[start:data.index(b'\0', start)].decode()

    sections = {name(h): h for h in headers}
    symbols = {}
    for h in headers:
        if h[1] != 2:  # SHT_SYMTAB
            continue
        strtab = headers[h[6]][4]
        for i in range(h[5] // 16):
            st_name, st_value = struct.unpack_from('<II', data, h[4] + i * 16)
            start = strtab + st_name
            symbols[data[start:data.index(b'\0', start)].decode()] = st_value
    return data, sections, symbols


def contents(data, section):
    if section is None or section[1] == 8:  # SHT_NOBITS
        return b''
    return data[section[4]:section[4] + section[5]]


def main():
    elf_path, exe_path = sys.argv[1], sys.argv[2]
    data, sections, symbols = read_elf(elf_path)
    code = contents(data, sections.get('.text'))
    code += b'\0' * (-len(code) % 16)
    initialised = contents(data, sections.get('.data'))
    image = code + initialised

    if '__image_stack' in symbols:
        stack_paragraph, stack_top, min_alloc = 0, symbols['__image_stack'], 0
    else:
        stack_paragraph, stack_top = len(code) // 16, symbols['__stack_end']
        extra_bytes = stack_top - len(initialised)
        min_alloc = (extra_bytes + 15) // 16
    total = HEADER_PARAGRAPHS * 16 + len(image)
    pages, last_page = (total + 511) // 512, total % 512

    header = struct.pack('<2sHHHHHHHHHHHHH', b'MZ', last_page, pages, 0, HEADER_PARAGRAPHS,
                         min_alloc, 0xFFFF, stack_paragraph, stack_top & 0xFFFF, 0,
                         symbols['_start'], 0, 0x1C, 0)
    header += b'\0' * (HEADER_PARAGRAPHS * 16 - len(header))
    with open(exe_path, 'wb') as out:
        out.write(header + image)


if __name__ == '__main__':
    main()
