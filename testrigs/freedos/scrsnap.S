# SCRSNAP: holds the batch while the host dumps the screen through QEMU's
# monitor. Empties the keyboard buffer, tells the host through the debug
# console port, and waits for the key the host types once it has the dump.
.code16
.text
1:  movb $0x01, %ah
    int $0x16
    jz 2f
    movb $0x00, %ah
    int $0x16
    jmp 1b
2:  movb $'S', %al
    outb %al, $0xE9
    movb $0x00, %ah
    int $0x16
    movw $0x4C00, %ax
    int $0x21
