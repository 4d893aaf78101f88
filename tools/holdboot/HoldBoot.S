# HoldBoot: while Shift, Ctrl or Alt is held, says so and waits until all
# of them are let go. One image, two ways in:
#  - DOS loads it from a DEVICE line of CONFIG.SYS: the device header is at
#    offset 0, and the answer to DOS (an error, no units, the break address
#    at the driver's first byte) makes DOS install nothing and keep none of
#    its memory;
#  - DOS runs it as a program through the EXE header's entry, which ends
#    with exit code 0.
# Plain 8086 code on DOS and the BIOS alone: it needs nothing of the suite.
# Code, data and stack share one segment from offset 0 (CS, and SS on the
# way in as a program).

#undef i386  /* the preprocessor predefines it; the directive below needs the word */
#include "base/Version.h"

# PC numbers used here, as platform/Pc.h names them (build-support/pc_numbers.py
# checks each value against it).
        .set    INT_DOS, 0x21                   # interrupt::kDos
        .set    DOS_PRINT_STRING, 0x09          # dos::kPrintString
        .set    DOS_TERMINATE, 0x4C             # dos::kTerminate
        .set    BIOS_DATA, 0x0040               # bios::kDataSegment
        .set    SHIFT_FLAGS, 0x17               # bios::kShiftFlags
        .set    SHIFT_RIGHT, 0x01               # bios::kShiftRight
        .set    SHIFT_LEFT, 0x02                # bios::kShiftLeft
        .set    SHIFT_CTRL, 0x04                # bios::kShiftCtrl
        .set    SHIFT_ALT, 0x08                 # bios::kShiftAlt
        .set    LAST_IN_CHAIN, 0xFFFF           # driver::kLastInChain
        .set    BLOCK_DEVICE, 0x0000            # driver::kBlockDevice
        .set    REQUEST_STATUS, 0x03            # driver::kRequestStatus
        .set    REQUEST_UNITS, 0x0D             # driver::kRequestUnits
        .set    REQUEST_BREAK, 0x0E             # driver::kRequestBreakAddress
        .set    REQUEST_BPB_ARRAY, 0x12         # driver::kRequestBpbArray
        .set    STATUS_ERROR, 0x8000            # driver::kStatusError
        .set    STATUS_DONE, 0x0100             # driver::kStatusDone
        .set    ERROR_NOT_READY, 0x02           # driver::kErrorNotReady

        # The lock states (bits 4-7) neither start nor prolong a pause.
        .set    HELD_KEYS, SHIFT_RIGHT | SHIFT_LEFT | SHIFT_CTRL | SHIFT_ALT
        .set    STACK_BYTES, 256

        .code16
        .arch i8086,nojumps
        .section .startup,"ax",@progbits

# The device header, then the driver's data at the offsets DOS never reads.
device_header:
        .word   LAST_IN_CHAIN, LAST_IN_CHAIN    # link to the next driver: none
        .word   BLOCK_DEVICE
        .word   strategy
        .word   interrupt
        .ascii  "$HOLDBT$"                      # a block driver's first byte is its unit count; DOS sets it
request_ptr:                                    # offset, segment
        .word   0, 0
saved_stack:                                    # SP, SS of DOS while the interrupt routine runs
        .word   0, 0
pause_text:                                     # the second part of the message
        .word   config_paused

# Strategy routine: DOS hands over the request header in ES:BX.
strategy:
        movw    %bx, %cs:request_ptr
        movw    %es, %cs:request_ptr+2
        lret

# Interrupt routine: every request, the initialisation one first, gets the
# answer "not ready, no units, keep nothing", so DOS drops the driver and
# sends no other. Every register and the flags as DOS left them.
interrupt:
        pushfw
        pushw   %ax
        cli
        movw    %sp, %cs:saved_stack
        movw    %ss, %cs:saved_stack+2
        movw    %cs, %ax
        movw    %ax, %ss
        movw    $stack_top, %sp
        sti
        pushw   %bx
        pushw   %ds
        call    shift_pause
        ldsw    %cs:request_ptr, %bx
        xorw    %ax, %ax
        movw    %ax, REQUEST_BPB_ARRAY(%bx)
        movw    %ax, REQUEST_BPB_ARRAY+2(%bx)
        movw    %ax, REQUEST_BREAK(%bx)         # the driver's first byte: DOS keeps all of it
        movw    %cs, REQUEST_BREAK+2(%bx)
        movb    %al, REQUEST_UNITS(%bx)
        movw    $(STATUS_ERROR | STATUS_DONE | ERROR_NOT_READY), REQUEST_STATUS(%bx)
        popw    %ds
        popw    %bx
        cli
        movw    %cs:saved_stack+2, %ss
        movw    %cs:saved_stack, %sp
        sti
        popw    %ax
        popfw
        lret

# Program entry: the EXE header's CS:IP, with SS:SP on the same stack.
        .globl  _start
_start:
        movw    $system_paused, %cs:pause_text
        call    shift_pause
        movw    $(DOS_TERMINATE << 8), %ax      # exit code 0, whatever happened
        int     $INT_DOS

# While a key of HELD_KEYS is down: the message, a wait until none is (the
# BIOS keeps the byte current from the keyboard interrupt; nothing is read
# from the keyboard buffer), and the line's end. Keeps every register.
shift_pause:
        pushw   %ax
        pushw   %dx
        pushw   %ds
        movw    $BIOS_DATA, %ax
        movw    %ax, %ds
        testb   $HELD_KEYS, SHIFT_FLAGS
        jz      .Ldone
        pushw   %cs
        popw    %ds
        movw    $banner, %dx
        movb    $DOS_PRINT_STRING, %ah
        int     $INT_DOS
        movw    pause_text, %dx
        int     $INT_DOS
        movw    $BIOS_DATA, %ax
        movw    %ax, %ds
.Lheld:
        testb   $HELD_KEYS, SHIFT_FLAGS
        jnz     .Lheld
        pushw   %cs
        popw    %ds
        movw    $continuing, %dx
        movb    $DOS_PRINT_STRING, %ah
        int     $INT_DOS
.Ldone:
        popw    %ds
        popw    %dx
        popw    %ax
        ret

banner:         .ascii  "HoldBoot v", VELQUOR_VERSION, " - $"
system_paused:  .ascii  "System paused...$"
config_paused:  .ascii  "CONFIG.SYS paused...$"
continuing:     .ascii  "now continuing.\r\n$"

# Part of the image, so that DOS loads it with the driver; it ends the image
# on a paragraph, so that nothing follows its top.
        .balign 16, 0
driver_stack:
        .fill   STACK_BYTES, 1, 0
        .set    stack_top, . - 2
        .globl  __image_stack
        .set    __image_stack, stack_top
