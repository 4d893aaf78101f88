/* Small-model DOS program: code in its own segment from offset 0, then the
   data segment (constants, data, zeroed data, stack) from offset 0 of its
   own paragraph; SS = DS. The heap starts above the stack. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

STACK_SIZE = 8192;  /* ShortStr values are 256 bytes: room for a few dozen in flight */

SECTIONS
{
    .text 0 : AT(0) {
        KEEP(*(.startup))
        *(.text .text.*)
    }
    __code_end = .;
    . = ALIGN(16);
    __data_load = .;

    .data 0 : AT(__data_load) {
        *(.rodata .rodata.*)
        *(.data .data.*)
    }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    .stack (NOLOAD) : {
        . = ALIGN(16);
        . += STACK_SIZE;
        __stack_end = .;
    }

    .init_array : { __init_array_start = .; *(.init_array .init_array.* .ctors .ctors.*) __init_array_end = .; }

    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) }
}

ASSERT(__code_end <= 0x10000, "code segment over 64 KB: the small model cannot hold it")
ASSERT(__stack_end <= 0x10000, "data, zeroed data and stack over 64 KB: the small model cannot hold them")
ASSERT(__init_array_end == __init_array_start, "a global object needs a constructor: the run time calls none")
