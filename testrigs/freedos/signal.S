# SIGNAL tag: tells the host that a case's run starts now, so that it can
# look at the screen and type keys while the program runs (a case's
# `during`): a "+", the tag (the command tail, blanks left out) and a line
# feed through the debug console port. It returns at once and leaves the
# keyboard buffer alone: keys typed ahead are the program's.
.code16
.text
    movb $'+', %al
    outb %al, $0xE9
    movw $0x81, %si         # the command tail in the prefix, CR-ended
1:  lodsb
    cmpb $0x0D, %al
    je 2f
    cmpb $0x20, %al
    je 1b
    outb %al, $0xE9
    jmp 1b
2:  movb $0x0A, %al
    outb %al, $0xE9
    movw $0x4C00, %ax
    int $0x21
