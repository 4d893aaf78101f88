# TICKS: prints the BIOS tick count (0040:006C, 18.2 a second since
# midnight) as eight hex digits and a line end, for timing the command run
# between two of them.
.code16
.text
.set BIOS_DATA, 0x40
.set TICK_COUNT, 0x6c
    movw $BIOS_DATA, %ax
    movw %ax, %es
    cli                     # both words from the same tick
    movw %es:TICK_COUNT, %bx
    movw %es:TICK_COUNT + 2, %dx
    sti
    movw %dx, %ax
    call word
    movw %bx, %ax
    call word
    movb $0x02, %ah
    movb $0x0d, %dl
    int $0x21
    movb $0x0a, %dl
    int $0x21
    movw $0x4c00, %ax
    int $0x21

# AX as four hex digits.
word:
    movw $4, %cx
1:  pushw %cx
    movb $4, %cl
    rolw %cl, %ax
    pushw %ax
    andb $0x0f, %al
    addb $'0', %al
    cmpb $'9', %al
    jbe 2f
    addb $'A' - '0' - 10, %al
2:  movb %al, %dl
    movb $0x02, %ah
    int $0x21
    popw %ax
    popw %cx
    loop 1b
    ret
