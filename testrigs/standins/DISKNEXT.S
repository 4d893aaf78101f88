# DISKNEXT: the next disk access of a batch, as a program that keeps the
# system's critical-error handler: a disk reset (int 21h AH=0Dh, which writes
# out every buffer DOS still holds), then a search of the current directory.
# A DOS left holding a buffer it cannot write stops here at its own question
# (Abort, Retry, Fail), and the batch does not go on. ERRORLEVEL 0 when the
# search ran, whatever it found; 1 when it failed for another reason.
.code16
.text
.set NO_MORE_FILES, 18
.set FILE_NOT_FOUND, 2
    movb $0x0d, %ah             # disk reset
    int $0x21
    movw $pattern, %dx
    movw $0x0010, %cx           # files and directories
    movb $0x4e, %ah             # find first, into the PSP's transfer area
    int $0x21
    jnc 1f
    cmpw $NO_MORE_FILES, %ax
    je 1f
    cmpw $FILE_NOT_FOUND, %ax
    je 1f
    movw $0x4c01, %ax
    int $0x21
1:  movw $0x4c00, %ax
    int $0x21
pattern:
    .asciz "*.*"
