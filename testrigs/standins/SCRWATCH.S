# SCRWATCH DIR: stays resident and, each time the Scroll Lock state changes,
# writes the text screen (80x25 at B800:0000, character and attribute, 4000
# bytes) to the next file of DIR (a path ending in a backslash): S0001.SCR,
# S0002.SCR and so on. For a machine that has no monitor to read memory
# through (DOSBox): the host presses Scroll Lock and waits for the file.
#
# The screen is taken at the next BIOS keyboard call (int 16h), where a
# program that waits for input calls DOS safely; a read that would wait
# (AH=00h or 10h) looks out for it while it waits. The mouse pointer is
# hidden for the copy, so the file holds what the program drew. Each file is
# written as .TMP and then renamed, so a host that polls for the name finds
# it whole. About 0.4 KB stay below every later program.
#
# Built with WAIT_SHOTS (as WAITSHOT.COM), it takes a screen whenever a
# program asks the keyboard with no key there, at most one each half second:
# the last file is the screen of a program that waits for a key, for a host
# that gives up on it (./velquor run).
.code16
.text
.include "pc.inc"
.include "resident.inc"
.set SCREEN_BYTES, 80 * 25 * 2
.set DIR_MOST, 64

start:
    jmp install

old16:  .word 0, 0
seen:   .byte 0         # the Scroll Lock bit as last seen
.ifdef WAIT_SHOTS
shot:   .word 0         # the tick count at the last screen taken
.endif
mouse:  .byte 0         # a mouse driver is there to hide the pointer
digits: .word 0         # offset of the number in both names
path_tmp: .fill DIR_MOST + 16, 1, 0
path_scr: .fill DIR_MOST + 16, 1, 0

hook16:
    cmpb $KEYBOARD_READ, %ah
    je 1f
    cmpb $KEYBOARD_READ_EXTENDED, %ah
    je 1f
    call watch
    ljmp *%cs:old16
1:  pushw %ax           # a read that waits: until a key is there, watch
2:  call watch
    popw %ax
    pushw %ax
    incb %ah            # the status call of the same family
    pushf
    lcall *%cs:old16
    jnz 3f
    sti
    hlt                 # the next interrupt: a tick or a key
    jmp 2b
3:  popw %ax
    ljmp *%cs:old16

.set SHOT_TICKS, 9      # half a second of the timer's 18.2 ticks

watch:
    pushw %ax
    pushw %ds
    movw $BIOS_DATA, %ax
    movw %ax, %ds
.ifdef WAIT_SHOTS
    movw KEYBOARD_HEAD, %ax
    cmpw KEYBOARD_TAIL, %ax
    jne 1f              # a key is there: the program does not wait
    movw TIMER_TICKS, %ax
    subw %cs:shot, %ax
    cmpw $SHOT_TICKS, %ax
    jb 1f
    movw TIMER_TICKS, %ax
    movw %ax, %cs:shot
    call take
.else
    movb SHIFT_FLAGS, %al
    andb $SCROLL_LOCK_ACTIVE, %al
    cmpb %cs:seen, %al
    je 1f
    movb %al, %cs:seen
    call take
.endif
1:  popw %ds
    popw %ax
    ret

take:
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %si
    pushw %di
    pushw %es
    pushf
    cld
    pushw %cs
    popw %ds
    pushw %cs
    popw %es
    movw digits, %si    # the next number, in both names
    movw $3, %bx
1:  movb path_tmp(%bx, %si), %al
    incb %al
    cmpb $'9', %al
    jbe 2f
    movb $'0', %al
    movb %al, path_tmp(%bx, %si)
    movb %al, path_scr(%bx, %si)
    decw %bx
    jns 1b
    jmp 3f
2:  movb %al, path_tmp(%bx, %si)
    movb %al, path_scr(%bx, %si)
3:  cmpb $0, mouse
    je 4f
    movw $MOUSE_HIDE, %ax
    int $INT_MOUSE
4:  movb $DOS_CREATE, %ah
    xorw %cx, %cx
    movw $path_tmp, %dx
    int $INT_DOS
    jc 5f
    movw %ax, %bx
    movw $COLOUR_SEGMENT, %ax
    movw %ax, %ds
    xorw %dx, %dx
    movw $SCREEN_BYTES, %cx
    movb $DOS_WRITE, %ah
    int $INT_DOS
    pushw %cs
    popw %ds
    movb $DOS_CLOSE, %ah
    int $INT_DOS
    movw $path_tmp, %dx
    movw $path_scr, %di
    movb $DOS_RENAME, %ah
    int $INT_DOS
5:  cmpb $0, mouse
    je 6f
    movw $MOUSE_SHOW, %ax
    int $INT_MOUSE
6:  popf
    popw %es
    popw %di
    popw %si
    popw %dx
    popw %cx
    popw %bx
    ret
resident_end:

install:
    cld
    movw $PSP_TAIL, %si
    movw $path_tmp, %di
    movw $DIR_MOST, %cx
1:  lodsb               # blanks before the directory
    cmpb $' ', %al
    je 1b
2:  cmpb $' ', %al      # the directory, up to a blank or the tail's end
    jbe 3f
    stosb
    lodsb
    loop 2b
3:  movw %di, %ax
    subw $path_tmp, %ax
    movw %ax, digits
    incw digits         # past the S
    movw $name, %si
    movw $name_end - name, %cx
    rep movsb
    movw $path_tmp, %si # the same name ending in .SCR
    movw $path_scr, %di
    movw $DIR_MOST + 16, %cx
    rep movsb
    movw $path_scr + 5, %di # the extension, past S, the number and the dot
    addw digits, %di
    movw $scr, %si
    movsw
    movsb
    movw $BIOS_DATA, %ax
    movw %ax, %es
    movb %es:SHIFT_FLAGS, %al
    andb $SCROLL_LOCK_ACTIVE, %al
    movb %al, seen
    movw $(DOS_GET_VECTOR << 8 | INT_MOUSE), %ax
    int $INT_DOS
    movw %es, %ax
    orw %bx, %ax
    jz 4f
    movb $1, mouse
4:  hook_vector INT_KEYBOARD, hook16, old16
    stay_resident resident_end

name: .asciz "S0000.TMP"
name_end:
scr: .ascii "SCR"
