# KEYS key...: empties the BIOS keyboard buffer, then types the keys into it
# (int 16h AH=05h), for a program that reads keys typed ahead. Each key is
# four hex digits, scan code first (see keyword.inc). ERRORLEVEL 1: the
# buffer (15 keys) was full; 2: a key is not hex.
.code16
.text
.include "pc.inc"
    cld
    movw $BIOS_DATA, %ax
    movw %ax, %es
    cli
    movw %es:KEYBOARD_HEAD, %ax
    movw %ax, %es:KEYBOARD_TAIL
    sti
    movw $PSP_TAIL, %si
1:  call keyword
    jc 2f
    movb $KEYBOARD_STORE, %ah
    int $INT_KEYBOARD
    testb %al, %al
    jz 1b
    movw $(DOS_TERMINATE << 8 | 1), %ax
    int $INT_DOS
2:  movw $(DOS_TERMINATE << 8 | 0), %ax
    int $INT_DOS

.include "keyword.inc"
