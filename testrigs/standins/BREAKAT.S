# BREAKAT function [n]: a Ctrl-C typed just after a chosen DOS call. At the
# n-th call (default the first) of int 21h function `function` (AH, hex)
# after it was run, DOS first does the call, then Ctrl-C (scan code 2Eh,
# character 03h) goes into the BIOS keyboard buffer, so that DOS's break
# check at a later call (BREAK ON) calls int 23h there. It fires once. Not
# for the calls that do not come back (4Ch, 31h, 00h).
#
# It stays resident (about 0.3 KB below every later program); each run adds
# a hook of its own, so a batch runs it once per machine.
# ERRORLEVEL 1: no function given; 2: a word is not hex.
.code16
.text
.include "pc.inc"
.include "resident.inc"
.set CTRL_C_KEY, SCAN_C << 8 | CHAR_CTRL_C

start:
    jmp install

old21:      .word 0, 0
function:   .byte 0
countdown:  .word 0     # calls of the function to go; 0 once it has fired

hook21:
    cmpb %cs:function, %ah
    jne 1f
    cmpw $0, %cs:countdown
    je 1f
    decw %cs:countdown
    jz 2f
1:  ljmp *%cs:old21
# The call, then the key. DOS's flags (its carry) go back to the caller in
# place of the ones the caller's int saved.
2:  sti
    pushf
    lcall *%cs:old21
    pushf
    pushw %ax
    pushw %cx
    movb $KEYBOARD_STORE, %ah
    movw $CTRL_C_KEY, %cx
    int $INT_KEYBOARD
    popw %cx
    popw %ax
    popf
    lret $2
resident_end:

install:
    cld
    movw $PSP_TAIL, %si
    call keyword
    jc 8f
    movb %cl, function
    movw $1, countdown
    call keyword
    jc 1f
    movw %cx, countdown
1:  hook_vector INT_DOS, hook21, old21
    stay_resident resident_end
8:  movw $(DOS_TERMINATE << 8 | 1), %ax
    int $INT_DOS

.include "keyword.inc"
