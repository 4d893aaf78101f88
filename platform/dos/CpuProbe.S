# The processor and coprocessor probe: which member of the 8086 line runs
# the program, told apart by how each one behaves, and which coprocessor.
#
# uint16_t DosProbeProcessor(void): the word of pc::cpu in AX.
#
# The tools need an 80386, so on any machine that reaches this code the flags
# test answers 80286 or 80386 and the later steps for the 8086 family never
# run; they are kept, assembled for the 8086, for what they tell apart. Their
# data lives in the code segment, where the single-step handler finds it
# whatever DS holds.

#undef i386  /* the preprocessor predefines it; the directive below needs the word */

# PC numbers used here, as platform/Pc.h names them (build-support/pc_numbers.py
# checks each value against it).
        .set    INT_DOS, 0x21                   # interrupt::kDos
        .set    INT_SINGLE_STEP, 0x01           # interrupt::kSingleStep
        .set    DOS_SET_VECTOR, 0x25            # dos::kSetVector
        .set    DOS_GET_VECTOR, 0x35            # dos::kGetVector
        .set    FLAG_TRAP, 0x0100               # flags::kTrap
        .set    CPU_8088, 0                     # cpu::k8088
        .set    CPU_V20, 2                      # cpu::kV20
        .set    CPU_80188, 4                    # cpu::k80188
        .set    CPU_80286, 7                    # cpu::k80286
        .set    CPU_80386, 9                    # cpu::k80386
        .set    CPU_LONG_QUEUE, 0x01            # cpu::kLongQueue
        .set    CPU_8087, 0x10                  # cpu::k8087
        .set    CPU_80287, 0x20                 # cpu::k80287
        .set    CPU_80387, 0x30                 # cpu::k80387
        .set    CPU_DEFECTIVE, 0x0100           # cpu::kDefective

        .set    QUEUE_RUN, 18                   # NOPs behind the STOSB of the queue measurement
        .set    QUEUE_PASSES, 8
        .set    SHORT_QUEUE_MOST, 4             # bytes an 8-bit-bus part holds ahead

        .code16
        .arch i8086,nojumps
        .arch .8087

        .section .text.DosProbeProcessor,"ax",@progbits
        .globl DosProbeProcessor
DosProbeProcessor:
        pushw   %bx
        pushw   %si
        pushw   %di
        pushw   %bp
        pushw   %es
        pushfw                          # the caller's flags, put back after the flags test

# 1. Flags test: bit 15 stays set on the 8086 family; bits 12-14 can be set
# from the 80386 on, not on an 80286 in real mode.
        movw    $0x7000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        popfw
        testw   $0x8000, %ax
        jnz     .Lfamily_8086
        movw    $CPU_80286, %bx
        testw   $0x7000, %ax
        jz      .Lcoprocessor
        movw    $CPU_80386, %bx
        jmp     .Lcoprocessor

# 2. Shift test: the 80188 family masks the count to 5 bits, shifting by 1;
# the 8088 family shifts 33 times, which leaves nothing.
.Lfamily_8086:
        movb    $0xFF, %al              # AH keeps the flags byte read back
        movb    $33, %cl
        shlw    %cl, %ax
        movw    $CPU_80188, %bx
        jnz     .Lqueue

# 3. NEC test: an interrupt that lands in a string instruction with two
# prefixes resumes it on Intel's parts with only the last one, ending the
# repetition early; NEC's resume all of it.
        movw    $CPU_V20, %bx
        movw    $0xFFFF, %cx
        sti
        .byte   0xF3, 0x26, 0xAC        # REP ES: LODSB, in this order of prefixes
        jcxz    .Lqueue
        movw    $CPU_8088, %bx

# 4. Queue length: the largest of eight measurements.
.Lqueue:
        xorw    %bp, %bp
        movw    $QUEUE_PASSES, %si
1:      call    MeasureQueue
        cmpw    %bp, %ax
        jbe     2f
        movw    %ax, %bp
2:      decw    %si
        jnz     1b
        cmpw    $SHORT_QUEUE_MOST, %bp
        jbe     .Lsingle_step
        orw     $CPU_LONG_QUEUE, %bx

# 5. Single-step test.
.Lsingle_step:
        call    TestSingleStep
        jcxz    .Lcoprocessor
        orw     $CPU_DEFECTIVE, %bx

# 6. Coprocessor test, for every processor. The presence test uses the
# no-wait forms only: WAIT without a coprocessor would wait for ever.
.Lcoprocessor:
        fninit
        movw    $0, %cs:ControlWord
        fnstcw  %cs:ControlWord
        cmpb    $0x03, %cs:ControlWord+1
        jne     .Ldone
        andb    $0x7F, %cs:ControlWord  # interrupts enabled in the control word
        fwait
        fldcw   %cs:ControlWord
        fwait
        fndisi                          # only an 8087 acts on it
        fwait
        fnstcw  %cs:ControlWord
        testb   $0x80, %cs:ControlWord
        jz      .Linfinity
        orw     $CPU_8087, %bx
        jmp     .Ldone

# An 80287 knows one infinity (projective), an 80387 tells +inf from -inf.
.Linfinity:
        fwait
        fninit
        fwait
        fld1
        fwait
        fldz
        fwait
        .byte   0xDE, 0xF9              # FDIVP ST(1),ST: 1 / 0, popped: +infinity
        fwait
        fld     %st(0)
        fwait
        fchs
        fwait
        fcompp
        fwait
        fnstsw  %cs:StatusWord
        movb    %cs:StatusWord+1, %ah
        sahf
        jne     1f
        orw     $CPU_80287, %bx
        jmp     .Ldone
1:      orw     $CPU_80387, %bx

.Ldone:
        sti
        movw    %bx, %ax
        popw    %es
        popw    %bp
        popw    %di
        popw    %si
        popw    %bx
        cld
        .arch i386
        movzwl  %ax, %eax
        retl
        .arch i8086,nojumps

# Queue measurement: AX = the position, counting the byte behind STOSB as 1,
# of the first byte overwritten that was not executed as written (1 when
# every pass saw its change). Each pass writes INC BX over one NOP of the
# run, from the last one back; a byte already fetched into the queue runs as
# the NOP it was, which leaves BX 0 and ends the loop.
MeasureQueue:
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %si
        std
        movw    $QUEUE_RUN, %cx
        pushw   %cs
        popw    %es
        movw    $(QueueRun + QUEUE_RUN - 1), %di
        movb    %cs:IncBxTemplate, %al
        movb    %cs:QueueRun, %ah
        movw    $1, %si
        xorw    %dx, %dx
        cli
1:      xorw    %bx, %bx
        divw    %si                     # gives the processor time to fill its queue
        stosb
QueueRun:
        .fill   QUEUE_RUN, 1, 0x90
        movb    %ah, %es:1(%di)
        testw   %bx, %bx
        loopne  1b
        sti
        movw    %cx, %ax
        incw    %ax
        cld
        popw    %si
        popw    %dx
        popw    %cx
        popw    %bx
        ret

IncBxTemplate:                          # never run: its byte is taken
        incw    %bx

# Single-step test: CX = 0 when the trap waited until after the instruction
# behind POP SS, as it should; 1 when it came directly after POP SS.
TestSingleStep:
        pushw   %bx
        pushw   %ds
        movw    $((DOS_GET_VECTOR << 8) | INT_SINGLE_STEP), %ax
        int     $INT_DOS
        movw    %bx, %cs:SavedStepVector
        movw    %es, %cs:SavedStepVector+2
        pushw   %cs
        popw    %ds
        movw    $StepHandler, %dx
        movw    $((DOS_SET_VECTOR << 8) | INT_SINGLE_STEP), %ax
        int     $INT_DOS
        popw    %ds
        popw    %bx
        cli
        movw    $1, %cx
        pushw   %ss
        pushfw
        popw    %ax
        orw     $FLAG_TRAP, %ax
        pushw   %ax
        pushw   %cs
        movw    $Traced, %ax
        pushw   %ax
        iret

Traced:
        nop
TracedPopSs:
        popw    %ss
        decw    %cx
        hlt

# Reached through the single-step vector: after NOP it lets tracing go on;
# any later trap ends the test, back to its caller.
StepHandler:
        pushw   %bp
        movw    %sp, %bp
        cmpw    $TracedPopSs, 2(%bp)
        popw    %bp
        jne     1f
        iret
1:      pushw   %ax
        pushw   %dx
        pushw   %ds
        movw    %cs:SavedStepVector, %dx
        movw    %cs:SavedStepVector+2, %ds
        movw    $((DOS_SET_VECTOR << 8) | INT_SINGLE_STEP), %ax
        int     $INT_DOS
        popw    %ds
        popw    %dx
        popw    %ax
        sti
        addw    $6, %sp                 # the trap's IP, CS and flags
        ret

SavedStepVector:
        .word   0, 0
ControlWord:
        .word   0
StatusWord:
        .word   0

        .section .note.GNU-stack,"",@progbits
