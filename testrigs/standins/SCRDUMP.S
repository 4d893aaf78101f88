# SCRDUMP FILE: writes the 80x25 colour text screen (B800h:0000h, character
# and attribute of each cell, 4000 bytes) into FILE, for a DOSBox set-up that
# has no monitor to dump the screen through. ERRORLEVEL 2: FILE could not be
# made or written.
.include "pc.inc"
.code16
.text
.set SCREEN_BYTES, 80 * 25 * 2
    movw $PSP_TAIL, %si
1:  cmpb $' ', (%si)                  # blanks before the name
    jne 2f
    incw %si
    jmp 1b
2:  movw %si, %dx
3:  cmpb $' ', (%si)                  # the name ends at a blank or the CR
    jbe 4f
    incw %si
    jmp 3b
4:  movb $0, (%si)
    movb $DOS_CREATE, %ah
    xorw %cx, %cx
    int $INT_DOS
    jc 5f
    movw %ax, %bx
    movw $SCREEN_BYTES, %cx
    xorw %dx, %dx
    movw $COLOUR_SEGMENT, %ax
    pushw %ds
    movw %ax, %ds
    movb $DOS_WRITE, %ah
    int $INT_DOS
    popw %ds
    jc 5f
    cmpw $SCREEN_BYTES, %ax
    jne 5f
    movb $DOS_CLOSE, %ah
    int $INT_DOS
    movw $(DOS_TERMINATE << 8), %ax
    int $INT_DOS
5:  movw $(DOS_TERMINATE << 8 | 2), %ax
    int $INT_DOS
