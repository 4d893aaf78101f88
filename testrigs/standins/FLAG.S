# FLAG: a stand-in for NetWare's FLAG.EXE, which the copier calls to mark
# files shareable or read-only on a server. Appends its command tail, blanks
# at either end dropped, as one line to the file named by the environment
# variable FLAGLOG (else FLAGLOG.TXT in the current directory), and ends with
# the ERRORLEVEL in FLAGRC (else 0); 255 when the log cannot be opened.
# With FLAGMEM set it logs a second line, "memory HHHHH bytes" in hex: the
# block DOS loaded it into, the largest free one then, for measuring what a
# parent leaves its child.
# Built as a .COM image and named FLAG.EXE: DOS tells the two formats apart by
# the MZ signature, not by the name.
.code16
.text
.include "pc.inc"
    cld
    movw $rc_name, %si
    call findvar
    jc 1f
    call decimal
    movb %al, code
1:  movw $log_name, %si
    call findvar
    movw $default_log, %dx
    jc 2f
    pushw %es
    popw %ds
    movw %di, %dx
2:  movw $(DOS_OPEN << 8 | ACCESS_WRITE), %ax
    int $INT_DOS
    jnc 3f
    movb $DOS_CREATE, %ah
    xorw %cx, %cx
    int $INT_DOS
3:  pushw %cs
    popw %ds
    jc 9f
    movw %ax, %bx
    movw $(DOS_SEEK << 8 | SEEK_FROM_END), %ax
    xorw %cx, %cx
    xorw %dx, %dx
    int $INT_DOS
    movw $PSP_TAIL, %si
    movb PSP_TAIL_LENGTH, %cl
    xorb %ch, %ch
4:  jcxz 5f
    cmpb $' ', (%si)
    ja 5f
    incw %si
    decw %cx
    jmp 4b
5:  jcxz 6f
    movw %si, %di
    addw %cx, %di
    cmpb $' ', -1(%di)
    ja 6f
    decw %cx
    jmp 5b
6:  movw %si, %dx
    movb $DOS_WRITE, %ah
    int $INT_DOS
    movw $crlf, %dx
    movw $2, %cx
    movb $DOS_WRITE, %ah
    int $INT_DOS
    pushw %bx
    movw $mem_name, %si
    call findvar
    popw %bx
    pushw %cs
    popw %es
    jc 8f
    movw PSP_MEMORY_TOP, %ax    # the end of the block
    movw %cs, %dx
    subw %dx, %ax
    movw $mem_digits, %di
    call hexword
    movw $mem_line, %dx
    movw $mem_end - mem_line, %cx
    movb $DOS_WRITE, %ah
    int $INT_DOS
8:  movb $DOS_CLOSE, %ah
    int $INT_DOS
    movb code, %al
    movb $DOS_TERMINATE, %ah
    int $INT_DOS
9:  movw $(DOS_TERMINATE << 8 | 255), %ax
    int $INT_DOS

# The value of the environment variable named at SI (with its '=') into
# ES:DI; carry when there is none.
findvar:
    movw PSP_ENVIRONMENT, %es
    xorw %di, %di
1:  cmpb $0, %es:(%di)
    je 4f
    pushw %si
2:  lodsb
    testb %al, %al
    je 3f
    scasb
    je 2b
    popw %si
    decw %di                # the mismatch may be the string's end
    xorb %al, %al
    movw $0xffff, %cx
    repne scasb
    jmp 1b
3:  popw %si
    clc
    ret
4:  stc
    ret

# The decimal number at ES:DI into AL.
decimal:
    xorb %ah, %ah
1:  movb %es:(%di), %bl
    subb $'0', %bl
    cmpb $9, %bl
    ja 2f
    movb $10, %al
    mulb %ah
    addb %bl, %al
    movb %al, %ah
    incw %di
    jmp 1b
2:  movb %ah, %al
    ret

# AX as four hex digits at ES:DI.
hexword:
    movw $4, %cx
1:  pushw %cx
    movb $4, %cl
    rolw %cl, %ax
    popw %cx
    pushw %ax
    andb $0x0f, %al
    addb $'0', %al
    cmpb $'9', %al
    jbe 2f
    addb $'A' - '0' - 10, %al
2:  stosb
    popw %ax
    loop 1b
    ret

rc_name:     .asciz "FLAGRC="
mem_name:    .asciz "FLAGMEM="
mem_line:    .ascii "memory "
mem_digits:  .ascii "00000 bytes\r\n"
mem_end:
log_name:    .asciz "FLAGLOG="
default_log: .asciz "FLAGLOG.TXT"
crlf:        .ascii "\r\n"
code:        .byte 0
