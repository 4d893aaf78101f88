# Program entry, processor check and the run time's interrupt handlers.
#
# The loader enters with DS = ES = the program segment prefix and SS:SP at
# the top of the stack in the data segment (DS = SS in the small model).
# Everything up to the processor check is plain 8086 code, so that an older
# processor can still print why it cannot run the program.

#undef i386  /* the preprocessor predefines it; the directive below needs the word */

# PC numbers used here, as platform/Pc.h names them (build-support/pc_numbers.py
# checks each value against it).
        .set    INT_DOS, 0x21                   # interrupt::kDos
        .set    DOS_PRINT_STRING, 0x09          # dos::kPrintString
        .set    DOS_GET_CURRENT_DRIVE, 0x19     # dos::kGetCurrentDrive
        .set    DOS_TERMINATE, 0x4C             # dos::kTerminate
        .set    DOS_GET_VERSION, 0x30           # dos::kGetVersion
        .set    FIRST_HANDLE_SERVICE, 0x39      # dos::kFirstHandleService
        .set    CRITICAL_ERROR_BASE, 150        # dos::kCriticalErrorBase
        .set    CRITICAL_FAIL_ALLOWED, 0x08     # dos::kCriticalFailAllowed, in AH
        .set    CRITICAL_ANSWER_FAIL, 3         # dos::kCriticalAnswerFail, in AL
        .set    FAIL_FIRST_MAJOR, 3             # dos::kFailFirstMajor
        .set    FAIL_FIRST_MINOR, 10            # dos::kFailFirstMinor
        .set    CRITICAL_OLDER_SERVICE, 0xFFFF  # dos::kCriticalErrorOlderService
        .set    PSP_MEMORY_TOP, 0x02            # psp::kMemoryTop
        .set    FLAG_CARRY, 0x0001              # flags::kCarry
        .set    FLAGS_TOP_BITS, 0xF000          # flags::kTopBits: bits 12-15
        .set    FLAGS_BELOW_TOP_BITS, ~FLAGS_TOP_BITS & 0xFFFF
        .set    FLAGS_IOPL_NT, 0x7000           # flags::kPrivilegeAndNestedTask: bits 12-14
        .set    INT_FRAME_BYTES, 6              # what INT pushes: IP, CS, flags
        .set    INT_FRAME_FLAGS, 4              # the flags word in it
        .set    VECTOR_SHIFT, 2                 # a vector is a far pointer: 4 bytes
        .set    VECTOR_SEGMENT, 2               # offset word first, then the segment

        .code16
        .arch i8086,nojumps

        .section .startup,"ax",@progbits
        .globl _start
_start:
        pushfw                          # the loader's flags, put back after the probe
        pushfw
        popw    %ax
        andw    $FLAGS_BELOW_TOP_BITS, %ax  # bits 12-15 cannot be cleared on an 8086/8088/80186
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $FLAGS_TOP_BITS, %ax
        cmpw    $FLAGS_TOP_BITS, %ax
        je      .Lnot386
        movw    $FLAGS_IOPL_NT, %ax     # an 80286 in real mode cannot set bits 12-14
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        testw   $FLAGS_IOPL_NT, %ax
        jz      .Lnot386
        popfw
        jmp     .Lis386

.Lnot386:
        popfw
        pushw   %cs
        popw    %ds
        movw    $.Lcpu_message, %dx
        movb    $DOS_PRINT_STRING, %ah  # a "$"-ended string
        int     $INT_DOS
        movw    $(DOS_TERMINATE << 8), %ax  # exit code 0, as the DOS version gate gives
        int     $INT_DOS
.Lcpu_message:
        .ascii  "80386 or later processor required\r\n$"

        .arch i386
.Lis386:
        movw    %es, %bx                # program segment prefix
        movw    %es:PSP_MEMORY_TOP, %dx # first paragraph above the DOS block
        movw    %ss, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %cs:DataSegmentInCode
        movzwl  %sp, %esp               # 32-bit addressing through ESP needs a clear high word
        cld
        movw    $__bss_start, %di       # the loader does not clear memory past the image
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    %bx, DosPrefixSegment
        movw    %dx, DosMemoryTop
        movb    $DOS_GET_VERSION, %ah   # AL major, AH minor
        int     $INT_DOS
        cmpb    $FAIL_FIRST_MAJOR, %al
        ja      1f
        jb      2f
        cmpb    $FAIL_FIRST_MINOR, %ah
        jb      2f
1:      movb    $1, %cs:DosAnswersFail
2:      calll   RuntimeMain             # never returns

        .text
        .globl DataSegmentInCode        # for the mouse driver's event entry
DataSegmentInCode:
        .word   0
StackPointerInCode:                     # SP across a service call (see DosCallInterrupt)
        .word   0
DosAnswersFail:                         # 1 from DOS 3.10 on: see DosCriticalErrorHandler
        .byte   0
CriticalErrorFailed:                    # 1 once the handler answered Fail during this call
        .byte   0
CriticalErrorCode:                      # DI as it was given: the code in the low byte
        .word   0

# Ctrl-C or Ctrl-Break noticed by DOS. DOS calls this on the program's own
# stack; the run time ends the program from here, unless it holds breaks
# off: then it records the break and returns, and the IRET lets DOS carry on
# with the call it was making, every register as it was.
        .globl DosCtrlBreakHandler
DosCtrlBreakHandler:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %cs:DataSegmentInCode, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movzwl  %sp, %esp
        cld
        sti
        calll   RuntimeCtrlBreak
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        iret

# Division overflow (interrupt 0): a run-time error at the faulting instruction.
        .globl DosDivideErrorHandler
DosDivideErrorHandler:
        popw    %ax                     # offset of the faulting instruction
        addw    $(INT_FRAME_BYTES - 2), %sp  # its segment (always ours) and the flags
        movw    %cs:DataSegmentInCode, %dx
        movw    %dx, %ds
        movw    %dx, %es
        movzwl  %sp, %esp
        movzwl  %ax, %eax
        cld
        sti
        calll   RuntimeDivideError

# Critical error (interrupt 24h): never ask the user. The tool sees the DOS
# call that met the error fail with the carry flag set and the error in AX:
# 150 plus the critical-error code for the handle services (39h and above),
# FFFFh for the older ones.
#
# From DOS 3.10 on, where DOS allows it (AH bit 3), the answer is Fail: DOS
# finishes its own work, drops a buffer it could not write, and ends the call
# with an error of its own, which DosCallInterrupt replaces by that code.
# Left in the middle instead, DOS would keep the buffer and ask the user at
# its next disk access, after the tool has ended. Before 3.10, or where Fail
# is not allowed (DOS turns it into Abort, which would end the program past
# its exit steps), the handler returns straight into the program's call.
# The stack holds DOS's return (IP, CS, flags), then the program's AX BX CX
# DX SI DI BP DS ES, then the program's own return.
        .globl DosCriticalErrorHandler
DosCriticalErrorHandler:
        testb   $CRITICAL_FAIL_ALLOWED, %ah
        jz      .Lreturn_into_program
        cmpb    $0, %cs:DosAnswersFail
        je      .Lreturn_into_program
        movw    %di, %cs:CriticalErrorCode  # low byte: the critical-error code
        movb    $1, %cs:CriticalErrorFailed
        movb    $CRITICAL_ANSWER_FAIL, %al
        iret

.Lreturn_into_program:
        addw    $INT_FRAME_BYTES, %sp   # abandon the return into DOS
        movw    %sp, %bp
        movw    %di, %ax                # low byte: the critical-error code
        xorb    %ah, %ah
        addw    $CRITICAL_ERROR_BASE, %ax
        cmpb    $FIRST_HANDLE_SERVICE, 1(%bp)  # the service the program asked for
        jae     1f
        movw    $CRITICAL_OLDER_SERVICE, %ax
1:      movw    %ax, (%bp)
        popw    %ax
        popw    %bx
        popw    %cx
        popw    %dx
        popw    %si
        popw    %di
        popw    %bp
        popw    %ds
        popw    %es
        pushw   %ax
        movb    $DOS_GET_CURRENT_DRIVE, %ah  # a service above 0Ch ends DOS's critical-error state
        int     $INT_DOS
        popw    %ax
        pushw   %bp
        movw    %sp, %bp
        orw     $FLAG_CARRY, 2+INT_FRAME_FLAGS(%bp)  # carry in the program's flags, above BP
        popw    %bp
        iret

# void DosCallInterrupt(uint32_t number, Registers* registers)
# The record's fields are at the offsets platform/Platform.h pins: AX 0, BX 2,
# CX 4, DX 6, SI 8, DI 10, BP 12, DS 14, ES 16, flags 18.
# Calls the handler in the vector table as the INT instruction would (flags,
# then a far call with interrupts off), so one routine serves every number.
# SS:SP are kept in the code segment and put back afterwards: DOS 2's
# load-and-execute service returns with every register lost but CS:IP. A
# call made from a handler while another is under way (Ctrl-Break) never
# returns into the first, so one place for them is enough. A call during
# which the critical-error handler answered Fail comes back as the handler
# promises (see there), whatever DOS itself said.
        .globl DosCallInterrupt
DosCallInterrupt:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushl   %edx                    # the Registers record
        movzbw  %al, %bx
        shlw    $VECTOR_SHIFT, %bx
        xorw    %ax, %ax
        movw    %ax, %es
        pushw   %es:VECTOR_SEGMENT(%bx) # handler segment
        pushw   %es:(%bx)               # handler offset
        movw    %dx, %si
        movw    0(%si), %ax
        movw    2(%si), %bx
        movw    4(%si), %cx
        movw    6(%si), %dx
        movw    10(%si), %di
        movw    12(%si), %bp
        movw    16(%si), %es
        pushw   14(%si)
        movw    8(%si), %si
        popw    %ds
        movw    %sp, %cs:StackPointerInCode
        movb    $0, %cs:CriticalErrorFailed
        pushfw
        cli
        lcallw  *%ss:2(%esp)
        movw    %cs:DataSegmentInCode, %ss  # no interrupt comes between these two
        movzwl  %cs:StackPointerInCode, %esp
        pushfw
        pushw   %ds
        pushw   %si
        movw    %ss, %si
        movw    %si, %ds
        movl    10(%esp), %esi          # the Registers record, under the handler address
        cmpb    $0, %cs:CriticalErrorFailed
        je      2f
        movzbw  %cs:CriticalErrorCode, %ax
        addw    $CRITICAL_ERROR_BASE, %ax
        cmpb    $FIRST_HANDLE_SERVICE, 1(%si)  # the service asked for, still in the record
        jae     1f
        movw    $CRITICAL_OLDER_SERVICE, %ax
1:      orw     $FLAG_CARRY, 4(%esp)    # carry in the flags kept above
2:      movw    %ax, 0(%si)
        movw    %bx, 2(%si)
        movw    %cx, 4(%si)
        movw    %dx, 6(%si)
        movw    %di, 10(%si)
        movw    %bp, 12(%si)
        movw    %es, 16(%si)
        popw    8(%si)
        popw    14(%si)
        popw    18(%si)
        addw    $8, %sp                 # handler address and the record pointer
        movw    %ds, %ax
        movw    %ax, %es
        cld
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

        .section .bss
        .globl DosPrefixSegment, DosMemoryTop
DosPrefixSegment:
        .skip   2
DosMemoryTop:
        .skip   2
        .section .note.GNU-stack,"",@progbits
