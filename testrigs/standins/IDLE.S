# IDLE: an idle handler as DOS power managers install one. DOS's idle call
# (int 28h) and the release call of multitasking hosts (int 2Fh AX=1680h)
# halt the processor until the next interrupt (the timer's, a key's, the
# mouse's); the release call then answers AL 0, as a host that took it
# does. Every other call goes on to the handler before. Stays resident
# (about 0.3 KB with its program prefix).
.code16
.text
.include "pc.inc"
.include "resident.inc"

start:
    jmp install

old28:  .word 0, 0
old2f:  .word 0, 0

hook28:
    sti
    hlt
    ljmp *%cs:old28

hook2f:
    cmpw $RELEASE_TIME_SLICE, %ax
    jne 1f
    sti
    hlt
    movb $RELEASED, %al
    iret
1:  ljmp *%cs:old2f
resident_end:

install:
    hook_vector INT_DOS_IDLE, hook28, old28
    hook_vector INT_MULTIPLEX, hook2f, old2f
    stay_resident resident_end
