# DEVCALL FILE CODE: calls a device driver as DOS does, for what it answers:
# loads FILE as DOS loads a DEVICE line's file (load overlay: an EXE header
# is taken off), hands its strategy routine a request header with command
# code CODE (hex) in ES:BX, then calls its interrupt routine with every
# other register, the carry and the direction flag set to known values, and
# prints the answer: "status HHHH units HH break +SSSS:OOOO bpb SSSS:OOOO",
# the break address's segment counted from the driver's, then "registers
# kept" or "registers changed". ERRORLEVEL 1: the file could not be loaded.
.include "pc.inc"
.code16
.text
.set REQUEST_LENGTH, 0x17
.set UNTOUCHED, 0xEE        # what the fields hold until the driver writes them
    cld
    movw $0x1000, %bx       # 64 KB are plenty; DOS gets the rest for the driver
    movb $0x4a, %ah
    int $0x21
    movw $0x40, %bx         # 1 KB for the driver
    movb $0x48, %ah
    int $0x21
    jc 9f
    movw %ax, load_segment
    movw %ax, load_relocation
    movw $0x81, %si         # the file's name, NUL-ended where it ends
1:  lodsb
    cmpb $' ', %al
    je 1b
    leaw -1(%si), %dx
2:  lodsb
    cmpb $' ', %al
    ja 2b
    movb $0, -1(%si)
    xorw %cx, %cx
    cmpb $0x0D, %al
    je 3f
    call keyword
3:  movb %cl, request+2
    movw $load_segment, %bx
    pushw %cs
    popw %es
    movw $0x4b03, %ax
    int $0x21
    jc 9f
    movw load_segment, %es
    movw %es:6, %ax
    movw %ax, strategy
    movw %es:8, %ax
    movw %ax, interrupt
    movw %es, strategy+2
    movw %es, interrupt+2
    pushw %cs
    popw %es
    movw $request, %bx
    lcall *strategy
    movw %sp, stack
    movw $0x1111, %ax
    movw $request, %bx
    movw $0x3333, %cx
    movw $0x4444, %dx
    movw $0x5555, %si
    movw $0x6666, %di
    movw $0x7777, %bp
    stc
    std
    lcall *%cs:interrupt
    pushf
    cld
    popw flags
    movw $kept, %ss:result
    cmpw $0x1111, %ax
    jne 4f
    cmpw $request, %bx
    jne 4f
    cmpw $0x3333, %cx
    jne 4f
    cmpw $0x4444, %dx
    jne 4f
    cmpw $0x5555, %si
    jne 4f
    cmpw $0x6666, %di
    jne 4f
    cmpw $0x7777, %bp
    jne 4f
    movw %cs, %ax
    movw %ds, %dx
    cmpw %ax, %dx
    jne 4f
    movw %es, %dx
    cmpw %ax, %dx
    jne 4f
    cmpw %sp, %cs:stack
    jne 4f
    movw %cs:flags, %dx
    andw $0x0401, %dx       # direction and carry
    cmpw $0x0401, %dx
    je 5f
4:  pushw %cs
    popw %ds
    movw $changed, result
5:  pushw %cs
    popw %ds
    pushw %cs
    popw %es
    movw $line_status, %di
    movw request+3, %ax
    call hexword
    movw $line_units, %di
    movb request+0x0D, %al
    call hexbyte
    movw $line_break, %di
    movw request+0x10, %ax
    subw load_segment, %ax
    call hexword
    incw %di
    movw request+0x0E, %ax
    call hexword
    movw $line_bpb, %di
    movw request+0x14, %ax
    call hexword
    incw %di
    movw request+0x12, %ax
    call hexword
    movw $line, %dx
    movb $0x09, %ah
    int $0x21
    movw result, %dx
    int $0x21
    movw $0x4c00, %ax
    int $0x21
9:  movw $0x4c01, %ax
    int $0x21

# AX as four hex digits at DI; AL as two.
hexword:
    pushw %ax
    movb %ah, %al
    call hexbyte
    popw %ax
hexbyte:
    pushw %ax
    movb $4, %cl
    shrb %cl, %al
    call hexdigit_out
    popw %ax
hexdigit_out:
    andb $0x0F, %al
    addb $'0', %al
    cmpb $'9', %al
    jbe 1f
    addb $'A' - '9' - 1, %al
1:  stosb
    ret

.include "keyword.inc"

load_segment: .word 0       # the overlay's parameter block: where, and the relocation
load_relocation: .word 0
strategy: .word 0, 0
interrupt: .word 0, 0
stack: .word 0
flags: .word 0
result: .word 0
request:
    .byte REQUEST_LENGTH, 0, 0
    .word 0                 # status
    .fill REQUEST_LENGTH - 5, 1, UNTOUCHED
line:         .ascii "status "
line_status:  .ascii "HHHH units "
line_units:   .ascii "HH break +"
line_break:   .ascii "SSSS:OOOO bpb "
line_bpb:     .ascii "SSSS:OOOO $"
kept:         .ascii "registers kept\r\n$"
changed:      .ascii "registers changed\r\n$"
