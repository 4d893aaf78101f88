# QEXIT: ends the QEMU machine at once through its isa-debug-exit port; QEMU
# then exits with status 0*2+1 = 1, which tells the driver the batch ran out.
.code16
.text
    movb $0, %al
    outb %al, $0xf4
    movw $0x4c00, %ax
    int $0x21
