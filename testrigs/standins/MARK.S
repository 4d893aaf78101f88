# MARK name: a moment of a FreeDOS boot or batch at which the host acts on
# the machine (holds, lets go of or types keys, dumps the screen). Tells
# the host "mark NAME" and a line feed through the debug console port (E9h),
# waits for the key the host types when it is done, then clears the screen, so
# that what comes next shows on a clean one. NAME is the last word of its
# line. With MARK_FILE (the DOSBox rig, which has no such port) it makes the
# empty file D:\OUT\NAME.MRK instead, and the host types its key there too.
# Assembled twice: with DRIVER as a device driver for a DEVICE line
# of CONFIG.SYS (MARK.SYS, header at offset 0), which like HoldBoot answers
# "not ready, no units" and so keeps no memory; without it as MARK.COM.
.include "pc.inc"
.code16
.text
.set DEBUG_PORT, 0xE9
.set REQUEST_LINE, REQUEST_BPB_ARRAY  # of the initialisation request: the DEVICE line after "="

.ifdef DRIVER
    .word 0xFFFF, 0xFFFF, 0x0000, strategy, interrupt
    .ascii "$MARK$$$"
request: .word 0, 0
strategy:
    movw %bx, %cs:request
    movw %es, %cs:request+2
    lret
interrupt:
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %si
    pushw %ds
    pushw %es
    pushf
    ldsw %cs:request, %bx
    ldsw REQUEST_LINE(%bx), %si
    call mark
    ldsw %cs:request, %bx
    xorw %ax, %ax
    movw %ax, REQUEST_LINE(%bx)
    movw %ax, REQUEST_LINE+2(%bx)
    movw %ax, REQUEST_BREAK(%bx)
    movw %cs, REQUEST_BREAK+2(%bx)
    movb %al, REQUEST_UNITS(%bx)
    movw $0x8102, REQUEST_STATUS(%bx)
    popf
    popw %es
    popw %ds
    popw %si
    popw %dx
    popw %cx
    popw %bx
    popw %ax
    lret
.else
    movw $PSP_TAIL, %si
    call mark
    movw $0x4c00, %ax
    int $0x21
.endif

# The line at DS:SI, ended by CR, LF or NUL: its last word goes to the host
# (FreeDOS hands a driver its DEVICE line upper-cased, with a blank at the end).
mark:
    cld
    movw %si, %dx           # the last word: from DX up to CX
    movw %si, %cx
    movb $1, %ah            # after a blank
1:  lodsb
    cmpb $0x0D, %al
    je 4f
    cmpb $0x0A, %al
    je 4f
    testb %al, %al
    jz 4f
    cmpb $' ', %al
    ja 2f
    movb $1, %ah
    jmp 1b
2:  testb %ah, %ah
    jz 3f
    movw %si, %dx
    decw %dx
    movb $0, %ah
3:  movw %si, %cx
    jmp 1b
4:  movw %dx, %si
.ifdef MARK_FILE
    pushw %cs
    popw %es
    movw $mark_name, %di
7:  cmpw %cx, %si
    jae 6f
    lodsb
    stosb
    jmp 7b
6:  movw $mark_end - mark_type, %cx
    movw $mark_type, %si
    pushw %cs
    popw %ds
    rep movsb
.else
    movw $mark_word, %bx
5:  movb %cs:(%bx), %al
    testb %al, %al
    jz 7f
    outb %al, $DEBUG_PORT
    incw %bx
    jmp 5b
7:  cmpw %cx, %si
    jae 6f
    lodsb
    outb %al, $DEBUG_PORT
    jmp 7b
.endif
6:  movb $0x01, %ah         # empty the keyboard buffer, then say it
    int $0x16
    jz 7f
    movb $0x00, %ah
    int $0x16
    jmp 6b
.ifdef MARK_FILE
7:  movb $DOS_CREATE, %ah
    xorw %cx, %cx
    movw $mark_path, %dx
    int $INT_DOS
    jc 8f
    movw %ax, %bx
    movb $DOS_CLOSE, %ah
    int $INT_DOS
8:
.else
7:  movb $0x0A, %al
    outb %al, $DEBUG_PORT
.endif
    movb $0x00, %ah         # the host's key: it is done
    int $0x16
    movw $0x0600, %ax       # clear the screen, cursor home
    movb $0x07, %bh
    xorw %cx, %cx
    movw $0x184F, %dx
    int $0x10
    movb $0x02, %ah
    xorb %bh, %bh
    xorw %dx, %dx
    int $0x10
    ret

.ifdef MARK_FILE
# The DOSBox rig's outputs folder, where the host polls for NAME.MRK.
mark_path: .ascii "D:\\OUT\\"
mark_name: .fill 64, 1, 0
mark_type: .asciz ".MRK"
mark_end:
.else
mark_word: .asciz "mark "
.endif
