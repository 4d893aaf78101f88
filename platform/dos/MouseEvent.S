# The mouse driver's event call. The driver far-calls it at interrupt time,
# on its own stack, with AX the events, BX the buttons, CX and DX the
# pointer. The handler above the seam is compiled for SS = DS, so it runs on
# a small stack of its own in the program's data; the driver gets every
# register back and a far return. The driver does not call it again before
# it has returned, so one stack is enough.
        .code16
        .text
        .globl DosMouseEventEntry
DosMouseEventEntry:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %cs:DataSegmentInCode, %si
        movw    %si, %ds
        movw    %si, %es
        movw    %ss, %di
        movl    %esp, %ebp
        movw    %si, %ss                # no interrupt comes between these two
        movl    $MouseEventStackTop, %esp
        pushw   %di                     # the driver's SS:ESP
        pushl   %ebp
        movzwl  %ax, %eax               # events
        movzwl  %bx, %ebx
        movzwl  %cx, %ecx               # x
        movzwl  %dx, %edx
        pushl   %edx                    # y, the fourth argument
        movl    %ebx, %edx              # buttons
        cld
        calll   MouseEventHandler
        addl    $4, %esp
        popl    %ebp
        popw    %di
        movw    %di, %ss
        movl    %ebp, %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        lretw

        .bss
        .balign 2
        .skip   256
MouseEventStackTop:
        .section .note.GNU-stack,"",@progbits
