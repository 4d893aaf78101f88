# SETDATE year month day: sets the DOS date (int 21h AH=2Bh). DOSBox 0.74 has
# no DATE command. Any non-digits separate the numbers; ERRORLEVEL 255 when
# DOS refuses the date.
.code16
.text
    movw $0x81, %si
    call number
    movw %ax, %cx
    call number
    movb %al, %dh
    call number
    movb %al, %dl
    movb $0x2b, %ah
    int $0x21
    movb $0x4c, %ah
    int $0x21

# Next decimal number of the command tail at SI into AX; 0 at its end. SI is
# left on the character after the number, so the end is seen again.
number:
    xorw %bx, %bx
1:  lodsb
    cmpb $0x0d, %al
    je 3f
    subb $'0', %al
    cmpb $9, %al
    ja 1b
2:  movw %bx, %di
    shlw $1, %bx
    shlw $1, %bx
    addw %di, %bx
    shlw $1, %bx
    movb $0, %ah
    addw %ax, %bx
    lodsb
    subb $'0', %al
    cmpb $9, %al
    jbe 2b
3:  decw %si
    movw %bx, %ax
    ret
