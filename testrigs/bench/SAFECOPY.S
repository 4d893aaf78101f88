# SAFECOPY FILESPEC DIR\: the least a copy must do that never leaves a
# half-written file under a user's name, as the yardstick for MIRRIX's own
# copies. For each file the search finds: open it, make DIR\FILESPEC.$$$
# where no file has that name, write the bytes, give it the source's stamp,
# close both, and rename it to its own name in DIR. Nothing is decided or
# reported; the first failure ends it with "SAFECOPY failed" and
# ERRORLEVEL 1. DIR must end in a backslash.
.code16
.text
    cld
    movw $0x81, %si             # the command tail
    movw $source, %di
    call word
    movw %di, %bx               # the source directory ends after the last "\"
1:  cmpw $source, %bx
    je 2f
    cmpb $'\\', -1(%bx)
    je 2f
    decw %bx
    jmp 1b
2:  movw %bx, sourceEnd
    movw $dest, %di
    call word
    movw %di, destEnd
    movw $dest, %si             # the temporary file: DIR\FILESPEC.$$$
    movw $temporary, %di
    movw destEnd, %cx
    subw $dest, %cx
    rep movsb
    movw $temporaryLeaf, %si
    movw $13, %cx
    rep movsb

    movb $0x1a, %ah             # the search's record in our own buffer
    movw $dta, %dx
    int $0x21
    movb $0x4e, %ah
    xorw %cx, %cx
    movw $source, %dx
    int $0x21
    jc done

each:
    movw sourceEnd, %di         # source name: its directory and the leaf found
    call leaf
    movw destEnd, %di           # destination: DIR\ and the same leaf
    call leaf

    movw $0x3d00, %ax
    movw $source, %dx
    int $0x21
    jc fail
    movw %ax, input
    movw $0x5700, %ax
    movw input, %bx
    int $0x21
    jc fail
    movw %cx, stampTime
    movw %dx, stampDate
    movb $0x5b, %ah             # create-new: never over a file already there
    xorw %cx, %cx
    movw $temporary, %dx
    int $0x21
    jc fail
    movw %ax, output
copy:
    movb $0x3f, %ah
    movw input, %bx
    movw $0x8000, %cx
    movw $buffer, %dx
    int $0x21
    jc fail
    movw %ax, %cx
    jcxz copied
    movb $0x40, %ah
    movw output, %bx
    int $0x21
    jc fail
    cmpw %ax, %cx
    jne fail
    jmp copy
copied:
    movw $0x5701, %ax
    movw output, %bx
    movw stampTime, %cx
    movw stampDate, %dx
    int $0x21
    jc fail
    movb $0x3e, %ah
    movw output, %bx
    int $0x21
    jc fail
    movb $0x3e, %ah
    movw input, %bx
    int $0x21
    movb $0x56, %ah
    movw $temporary, %dx
    movw $dest, %di             # ES is DS in a .COM
    int $0x21
    jc fail
    movb $0x4f, %ah
    int $0x21
    jnc each
done:
    movw $0x4c00, %ax
    int $0x21
fail:
    movb $0x09, %ah
    movw $failed, %dx
    int $0x21
    movw $0x4c01, %ax
    int $0x21

# The next blank-separated word of the tail from SI to DI, ended by a 0 that
# DI is left on.
word:
    lodsb
    cmpb $' ', %al
    je word
    cmpb $'\t', %al
    je word
1:  cmpb $' ', %al
    jbe 2f
    stosb
    lodsb
    jmp 1b
2:  decw %si
    movb $0, (%di)
    ret

# The found leaf, with its 0, to DI.
leaf:
    movw $dta + 0x1e, %si
1:  lodsb
    stosb
    orb %al, %al
    jnz 1b
    ret

temporaryLeaf: .asciz "FILESPEC.$$$"
failed: .ascii "SAFECOPY failed\r\n$"
input: .word 0
output: .word 0
stampTime: .word 0
stampDate: .word 0
sourceEnd: .word 0
destEnd: .word 0
dta: .fill 44
source: .fill 128
dest: .fill 128
temporary: .fill 128
buffer:
