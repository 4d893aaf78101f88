# SCRSNAP tag: holds the batch while the host dumps the screen through QEMU's
# monitor. Empties the keyboard buffer, tells the host the case's tag (the
# command tail, blanks left out) and a line feed through the debug console
# port, and waits for the key the host types once it has the dump.
.code16
.text
1:  movb $0x01, %ah
    int $0x16
    jz 2f
    movb $0x00, %ah
    int $0x16
    jmp 1b
2:  movw $0x81, %si         # the command tail in the prefix, CR-ended
3:  lodsb
    cmpb $0x0D, %al
    je 4f
    cmpb $0x20, %al
    je 3b
    outb %al, $0xE9
    jmp 3b
4:  movb $0x0A, %al        # the line feed that ends the tag
    outb %al, $0xE9
    movb $0x00, %ah
    int $0x16
    movw $0x4C00, %ax
    int $0x21
