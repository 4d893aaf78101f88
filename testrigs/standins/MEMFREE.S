# MEMFREE: prints the conventional memory free at the prompt, as MEM would:
# the sizes of the free blocks of DOS's memory chain and of this program's
# own (its environment and itself), "free HHHHH bytes" in hex. Where the
# figure is the same with and without a DEVICE line, the driver kept none.
.include "pc.inc"
.code16
.text
    movb $0x52, %ah         # DOS's list of lists; the first block's segment before it
    int $0x21
    movw %es:-2(%bx), %ax
    xorw %dx, %dx           # paragraphs counted
1:  movw %ax, %es
    movw %es:1, %bx         # the owner
    testw %bx, %bx
    jz 2f
    movw %cs, %cx
    cmpw %cx, %bx
    jne 3f
2:  addw %es:3, %dx
3:  movb %es:0, %cl
    addw %es:3, %ax
    incw %ax
    cmpb $'Z', %cl
    jne 1b
    pushw %cs
    popw %es
    movw $digits, %di
    movw $4, %cx
4:  pushw %cx
    movb $4, %cl
    rolw %cl, %dx
    popw %cx
    movb %dl, %al
    andb $0x0F, %al
    addb $'0', %al
    cmpb $'9', %al
    jbe 5f
    addb $'A' - '9' - 1, %al
5:  stosb
    loop 4b
    movw $line, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4c00, %ax
    int $0x21

line:   .ascii "free "
digits: .ascii "00000 bytes\r\n$"
