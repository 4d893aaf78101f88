# LOWMEM k PROGRAM [ARGUMENTS]: a crowded PC for one program. Holds all
# free memory but the largest block's last k KB (what MEM calls free for
# the next program), runs PROGRAM (its full name) with the arguments, lets
# the memory go, and then tells what the program left different from
# before it ran, a line each: "screen: N cells differ", "cursor at C:R,
# was C:R", "cursor shape SSEE, was SSEE", "video mode M, was M", "vector
# NN changed", "keyboard buffer: N new keys" (keys that were not waiting
# before: keys typed ahead that the program read or left are not counted);
# or "machine state kept".
# ERRORLEVEL: the program's. 125 with "only N KB free" or "start failed,
# DOS error N" when there was nothing to run it in.
.include "pc.inc"
.code16
.text
.set DOS_ALLOCATE, 0x48             # dos::kAllocate
.set DOS_RESIZE_BLOCK, 0x4A         # dos::kResizeBlock
.set DOS_EXEC, 0x4B                 # dos::kExec, AL 0: load and run
.set DOS_GET_RETURN_CODE, 0x4D      # dos::kGetReturnCode
.set CURSOR_PLACE, 0x50             # video::kBiosCursor
.set CURSOR_SHAPE, 0x60             # video::kBiosCursorShape
.set VIDEO_MODE, 0x49               # video::kBiosMode
.set KEYBOARD_BUFFER_START, 0x1E    # bios::kKeyboardBufferStart
.set KEYBOARD_BUFFER_BYTES, 32
.set INT_TERMINATE_ADDRESS, 0x22    # DOS sets it to each parent's return point
.set SCREEN_BYTES, 80 * 25 * 2
.set VECTOR_BYTES, 256 * 4
.set KB_PARAGRAPHS, 64
.set RIG_FAILED, 125
.set STACK_BYTES, 512
    cld
    movw $stack_top, %sp            # the block is cut to the image below
    movw $image_end + PARAGRAPH_BYTES - 1, %bx  # the prefix and the image
    shrw $PARAGRAPH_SHIFT, %bx
    movb $DOS_RESIZE_BLOCK, %ah     # ES: our prefix
    int $INT_DOS
    movw $PSP_TAIL, %si
    call skip_blanks
    xorw %bp, %bp                   # k
1:  lodsb
    subb $'0', %al
    cmpb $9, %al
    ja 2f
    cbw
    imulw $10, %bp, %bp
    addw %ax, %bp
    jmp 1b
2:  decw %si
    call skip_blanks
    movw %si, name_start
3:  cmpb $' ', (%si)                # the name ends at a blank or the CR
    jbe 4f
    incw %si
    jmp 3b
4:  movb (%si), %al                 # the rest, blank and all, is the child's tail
    movb $0, (%si)
    movw $child_tail + 1, %di
    movb %al, (%di)
    incw %si
    incw %di
    xorw %cx, %cx
    cmpb $'\r', %al
    je 6f
    incw %cx
5:  lodsb
    stosb
    cmpb $'\r', %al
    je 6f
    incw %cx
    jmp 5b
6:  movb %cl, child_tail
    movw $0xFFFF, %bx               # the largest free block comes back in BX
    movb $DOS_ALLOCATE, %ah
    int $INT_DOS
    movw %bp, %ax
    movw $KB_PARAGRAPHS, %cx
    mulw %cx
    cmpw %ax, %bx
    jae 7f
    movw %bx, %ax
    shrw $6, %ax
    movw $only_free, %dx
    call say
    call say_decimal
    movw $kb_free, %dx
    jmp fail
7:  subw %ax, %bx
    jz 8f
    movb $DOS_ALLOCATE, %ah         # first fit: the hog lies below what is left
    int $INT_DOS
    jc 8f
    movw %ax, hog
8:  movw name_start, %si
    cmpb $0, (%si)
    jne 9f
    movw $image_end + PARAGRAPH_BYTES - 1, %dx  # no program: the hog stays, as a resident program's
    shrw $PARAGRAPH_SHIFT, %dx
    movw $(DOS_KEEP_RESIDENT << 8), %ax
    int $INT_DOS
9:  call snapshot
    movw %cs, %ax
    movw %ax, parameters + 4
    movw %ax, parameters + 8
    movw %ax, parameters + 12
    movw %sp, saved_sp
    movw name_start, %dx
    movw $parameters, %bx
    movw $(DOS_EXEC << 8), %ax
    int $INT_DOS
    cli
    movw %cs, %cx                   # DOS 2 keeps no register but CS:IP
    movw %cx, %ss
    movw %cs:saved_sp, %sp
    sti
    movw %cx, %ds
    movw %cx, %es
    cld
    jnc 10f
    movw %ax, start_error
10: movw hog, %es
    movw %es, %ax
    testw %ax, %ax
    jz 11f
    movb $DOS_FREE_BLOCK, %ah
    int $INT_DOS
11: pushw %cs
    popw %es
    movw start_error, %ax
    testw %ax, %ax
    jz 12f
    movw $start_failed, %dx
    call say
    call say_decimal
    movw $crlf, %dx
    jmp fail
12: call compare
    movb $DOS_GET_RETURN_CODE, %ah
    int $INT_DOS
    movb $DOS_TERMINATE, %ah
    int $INT_DOS

fail:
    call say
    movw $(DOS_TERMINATE << 8 | RIG_FAILED), %ax
    int $INT_DOS

skip_blanks:
    cmpb $' ', (%si)
    jne 1f
    incw %si
    jmp skip_blanks
1:  ret

# DS:SI the screen, DI its copy, CX its words; the caller keeps DS.
point_at_screen:
    movw $COLOUR_SEGMENT, %ax
    movw %ax, %ds
    xorw %si, %si
    movw $screen_before, %di
    movw $SCREEN_BYTES / 2, %cx
    ret

# Copies what a program may leave different into the buffers.
snapshot:
    pushw %ds
    call point_at_screen
    rep movsw
    xorw %si, %si
    movw %si, %ds
    movw $vectors_before, %di
    movw $VECTOR_BYTES / 2, %cx
    rep movsw
    popw %ds
    movw $BIOS_DATA, %ax
    movw %ax, %fs
    movw %fs:CURSOR_PLACE, %ax
    movw %ax, cursor_before
    movw %fs:CURSOR_SHAPE, %ax
    movw %ax, shape_before
    movb %fs:VIDEO_MODE, %al
    movb %al, mode_before
    movw %fs:KEYBOARD_HEAD, %ax
    movw %ax, head_before
    movw %fs:KEYBOARD_TAIL, %ax
    movw %ax, tail_before
    pushw %ds
    pushw %fs
    popw %ds
    movw $KEYBOARD_BUFFER_START, %si
    movw $keys_before, %di
    movw $KEYBOARD_BUFFER_BYTES / 2, %cx
    rep movsw
    popw %ds
    ret

# The queue's next word after the one at BX.
next_key:
    addw $2, %bx
    cmpw $KEYBOARD_BUFFER_START + KEYBOARD_BUFFER_BYTES, %bx
    jb 1f
    movw $KEYBOARD_BUFFER_START, %bx
1:  ret

# AX: the keys waiting now that were not waiting before.
count_new_keys:
    xorw %dx, %dx
    movw %fs:KEYBOARD_HEAD, %bx
1:  cmpw %fs:KEYBOARD_TAIL, %bx
    je 5f
    movw %fs:(%bx), %ax
    pushw %bx
    movw head_before, %bx
2:  cmpw tail_before, %bx
    je 3f
    cmpw %ax, keys_before - KEYBOARD_BUFFER_START(%bx)
    je 4f
    call next_key
    jmp 2b
3:  incw %dx
4:  popw %bx
    call next_key
    jmp 1b
5:  movw %dx, %ax
    ret

compare:
    movb $0, differed
    pushw %ds
    call point_at_screen
    xorw %dx, %dx
1:  lodsw
    cmpw %es:(%di), %ax
    je 2f
    incw %dx
2:  addw $2, %di
    loop 1b
    popw %ds
    testw %dx, %dx
    jz 3f
    pushw %dx
    movw $screen_text, %dx
    call say
    popw %ax
    call say_decimal
    movw $cells_text, %dx
    call say_line
3:  movw $BIOS_DATA, %ax
    movw %ax, %fs
    movw %fs:CURSOR_PLACE, %bx
    cmpw cursor_before, %bx
    je 4f
    movw $cursor_text, %dx
    call say
    call say_place
    movw $was_text, %dx
    call say
    movw cursor_before, %bx
    call say_place
    movw $crlf, %dx
    call say_line
4:  movw %fs:CURSOR_SHAPE, %ax
    cmpw shape_before, %ax
    je 5f
    movw $shape_text, %dx
    call say
    call say_hex4
    movw $was_text, %dx
    call say
    movw shape_before, %ax
    call say_hex4
    movw $crlf, %dx
    call say_line
5:  movb %fs:VIDEO_MODE, %al
    cmpb mode_before, %al
    je 6f
    xorb %ah, %ah
    movw $mode_text, %dx
    call say
    call say_decimal
    movw $was_text, %dx
    call say
    movb mode_before, %al
    xorb %ah, %ah
    call say_decimal
    movw $crlf, %dx
    call say_line
6:  xorw %bx, %bx                   # the vector number
    xorw %si, %si
7:  cmpb $INT_TERMINATE_ADDRESS, %bl
    je 8f
    xorw %ax, %ax
    movw %ax, %fs
    movl %fs:(%si), %eax
    cmpl vectors_before(%si), %eax
    je 8f
    movw $vector_text, %dx
    call say
    movw %bx, %ax
    call say_hex2
    movw $changed_text, %dx
    call say_line
8:  addw $4, %si
    incw %bx
    cmpw $256, %bx
    jb 7b
    movw $BIOS_DATA, %ax
    movw %ax, %fs
    call count_new_keys
    testw %ax, %ax
    jz 9f
    movw $keys_text, %dx
    call say
    call say_decimal
    movw $new_keys_text, %dx
    call say_line
9:  cmpb $0, differed
    jne 10f
    movw $kept_text, %dx
    call say
10: ret

# say: the "$"-ended text at DX; say_line: the same, counted as a difference.
say_line:
    movb $1, differed
say:
    pushw %ax
    movb $0x09, %ah                 # dos::kPrintString
    int $INT_DOS
    popw %ax
    ret

# BX: the BIOS's cursor word, row high, column low, shown 1-based.
say_place:
    pushw %bx
    movzbw %bl, %ax
    incw %ax
    call say_decimal
    movw $colon, %dx
    call say
    popw %bx
    movzbw %bh, %ax
    incw %ax
    jmp say_decimal

say_decimal:
    pushw %ax
    movw $number_end, %di
    movw $10, %cx
1:  xorw %dx, %dx
    divw %cx
    addb $'0', %dl
    decw %di
    movb %dl, (%di)
    testw %ax, %ax
    jnz 1b
    movw %di, %dx
    call say
    popw %ax
    ret

say_hex4:
    pushw %ax
    movb %ah, %al
    call say_hex2
    popw %ax
say_hex2:
    pushw %ax
    movw $number_end - 2, %di
    movb %al, %ah
    shrb $4, %al
    call hex_digit
    movb %ah, %al
    andb $0x0F, %al
    call hex_digit
    movw $number_end - 2, %dx
    call say
    popw %ax
    ret

hex_digit:
    addb $'0', %al
    cmpb $'9', %al
    jbe 1f
    addb $'A' - '9' - 1, %al
1:  movb %al, (%di)
    incw %di
    ret

only_free:      .ascii "only $"
kb_free:        .ascii " KB free\r\n$"
start_failed:   .ascii "start failed, DOS error $"
screen_text:    .ascii "screen: $"
cells_text:     .ascii " cells differ\r\n$"
cursor_text:    .ascii "cursor at $"
shape_text:     .ascii "cursor shape $"
mode_text:      .ascii "video mode $"
was_text:       .ascii ", was $"
vector_text:    .ascii "vector $"
changed_text:   .ascii " changed\r\n$"
keys_text:      .ascii "keyboard buffer: $"
new_keys_text:  .ascii " new keys\r\n$"
kept_text:      .ascii "machine state kept"
crlf:           .ascii "\r\n$"
colon:          .ascii ":$"
number:         .ascii "00000"
number_end:     .ascii "$"

hog:            .word 0
start_error:    .word 0
saved_sp:       .word 0
name_start:     .word 0
differed:       .byte 0
# Environment 0 (a copy of ours), the tail, and our own two FCBs.
parameters:     .word 0, child_tail, 0, 0x5C, 0, 0x6C, 0
child_tail:     .skip 128

.balign 2
cursor_before:  .word 0
shape_before:   .word 0
head_before:    .word 0
tail_before:    .word 0
keys_before:    .skip KEYBOARD_BUFFER_BYTES
mode_before:    .byte 0
.balign 2
screen_before:  .skip SCREEN_BYTES
vectors_before: .skip VECTOR_BYTES
                .skip STACK_BYTES
stack_top:
image_end:
