/* Host builds: the data and zeroed data of the code that runs as a DOS
   program on the virtual PC (the archives named libdosside_*), gathered in
   one section between two symbols, so that the virtual PC can put it back
   as the program was loaded before each run. Read-only-after-relocation
   data and the personality pointers that libraries share stay where they
   were. Added to the default script, not in its place. */
SECTIONS
{
    .velquor_module_state : ALIGN(64)
    {
        velquor_module_state_start = .;
        *libdosside_*.a:*(.data .data._* .data.rel .data.rel._* .data.rel.local .data.rel.local._*)
        *libdosside_*.a:*(.bss .bss.*)
        . = ALIGN(64);
        velquor_module_state_end = .;
    }
}
INSERT AFTER .data;
