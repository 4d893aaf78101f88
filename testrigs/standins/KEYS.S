# KEYS key...: empties the BIOS keyboard buffer, then types the keys into it
# (int 16h AH=05h), for a program that reads keys typed ahead. Each key is
# four hex digits, scan code first (see keyword.inc). ERRORLEVEL 1: the
# buffer (15 keys) was full; 2: a key is not hex.
.code16
.text
    cld
    movw $BIOS_DATA, %ax
    movw %ax, %es
    cli
    movw %es:KEYBOARD_HEAD, %ax
    movw %ax, %es:KEYBOARD_TAIL
    sti
    movw $0x81, %si
1:  call keyword
    jc 2f
    movb $0x05, %ah
    int $0x16
    testb %al, %al
    jz 1b
    movw $0x4c01, %ax
    int $0x21
2:  movw $0x4c00, %ax
    int $0x21

.include "keyword.inc"
