# LATEKEY key...: types each key only once a program waits for one: when a
# BIOS read (int 16h AH=00h or 10h) or DOS's idle call while it waits for
# the console (int 28h) finds the keyboard buffer empty, the next key goes in
# first. A question that empties the buffer before it asks loses keys typed
# ahead; these come after it. Keys as for KEYS, at most 32.
#
# The first run stays resident (about 0.5 KB below every later program);
# later runs hand their keys to that copy, and a run without keys drops the
# ones left. With no keys left the hooks only pass the calls on.
# ERRORLEVEL 1: more than 32 keys; 2: a key is not hex.
#
# Built with PACED (as PACEKEY.COM), a status call (AH=01h or 11h) that finds
# the buffer empty also takes the next key, once the buffer has stayed empty
# for PACE ticks since it last held one: a program that polls the keyboard
# gets its keys as a user would type them, and a loop that empties the
# buffer before a question is over before the next key comes (./velquor run).
.code16
.text
.include "pc.inc"
.include "resident.inc"
.set MAX_KEYS, 32
.set IDENTIFY, 0xa74b   # an int 16h function no BIOS has: "are you there?"
.set ANSWER, 0x4c4b

start:
    jmp install

old16:  .word 0, 0
old28:  .word 0, 0
.ifdef PACED
since:  .word 0         # the tick count when the buffer last held a key
.endif
count:  .word 0
next:   .word 0
keys:   .fill MAX_KEYS, 2, 0

hook16:
    cmpw $IDENTIFY, %ax
    je 3f
    cmpb $KEYBOARD_READ, %ah
    je 1f
    cmpb $KEYBOARD_READ_EXTENDED, %ah
.ifdef PACED
    je 1f
    cmpb $KEYBOARD_STATUS, %ah
    je 4f
    cmpb $KEYBOARD_STATUS_EXTENDED, %ah
    jne 2f
4:  call paced
    jmp 2f
.else
    jne 2f
.endif
1:  call deliver
2:  ljmp *%cs:old16
3:  movw $ANSWER, %ax
    pushw %cs
    popw %es
    iret

hook28:
    call deliver
    ljmp *%cs:old28

.ifdef PACED
.set PACE, 4            # about a fifth of a second of the timer's ticks

paced:
    pushw %ax
    pushw %ds
    movw $BIOS_DATA, %ax
    movw %ax, %ds
    movw KEYBOARD_HEAD, %ax
    cmpw KEYBOARD_TAIL, %ax
    jne 1f              # a key is there: the pause starts again after it
    movw TIMER_TICKS, %ax
    subw %cs:since, %ax
    cmpw $PACE, %ax
    jb 2f
    call deliver
1:  movw TIMER_TICKS, %ax
    movw %ax, %cs:since
2:  popw %ds
    popw %ax
    ret
.endif

# Someone waits for a key: with the buffer empty, the next one goes in.
deliver:
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %ds
    movw %cs:next, %bx
    cmpw %cs:count, %bx
    jae 1f
    movw $BIOS_DATA, %ax
    movw %ax, %ds
    movw KEYBOARD_HEAD, %ax
    cmpw KEYBOARD_TAIL, %ax
    jne 1f
    shlw $1, %bx
    movw %cs:keys(%bx), %cx
    incw %cs:next
    movb $KEYBOARD_STORE, %ah
    pushf
    lcall *%cs:old16
1:  popw %ds
    popw %cx
    popw %bx
    popw %ax
    ret
resident_end:

install:
    cld
    movw $IDENTIFY, %ax
    int $INT_KEYBOARD
    cmpw $ANSWER, %ax
    je 1f
    pushw %cs           # not resident yet: this copy will be
    popw %es
1:  movw $0, %es:count
    movw $PSP_TAIL, %si
    xorw %di, %di
2:  call keyword
    jc 3f
    cmpw $MAX_KEYS, %di
    jae 9f
    movw %di, %bx
    shlw $1, %bx
    movw %cx, %es:keys(%bx)
    incw %di
    jmp 2b
3:  cli
    movw $0, %es:next
    movw %di, %es:count
    sti
    movw %es, %ax
    movw %cs, %bx
    cmpw %ax, %bx
    jne 8f
    hook_vector INT_KEYBOARD, hook16, old16
    hook_vector INT_DOS_IDLE, hook28, old28
    stay_resident resident_end
8:  movw $(DOS_TERMINATE << 8 | 0), %ax
    int $INT_DOS
9:  movw $(DOS_TERMINATE << 8 | 1), %ax
    int $INT_DOS

.include "keyword.inc"
