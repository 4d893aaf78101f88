# DISKNEXT: the next disk access of a batch, as a program that keeps the
# system's critical-error handler: a disk reset (int 21h AH=0Dh, which writes
# out every buffer DOS still holds), then a search of the current directory.
# A DOS left holding a buffer it cannot write stops here at its own question
# (Abort, Retry, Fail), and the batch does not go on. ERRORLEVEL 0 when the
# search ran, whatever it found; 1 when it failed for another reason.
.code16
.text
.include "pc.inc"
    movb $DOS_DISK_RESET, %ah
    int $INT_DOS
    movw $pattern, %dx
    movw $ATTR_DIRECTORY, %cx   # files and directories
    movb $DOS_FIND_FIRST, %ah   # into the PSP's transfer area
    int $INT_DOS
    jnc 1f
    cmpw $ERROR_NO_MORE_FILES, %ax
    je 1f
    cmpw $ERROR_FILE_NOT_FOUND, %ax
    je 1f
    movw $(DOS_TERMINATE << 8 | 1), %ax
    int $INT_DOS
1:  movw $(DOS_TERMINATE << 8 | 0), %ax
    int $INT_DOS
pattern:
    .asciz "*.*"
