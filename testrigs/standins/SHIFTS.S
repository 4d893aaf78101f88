# SHIFTS HH: sets the BIOS shift-flags byte (0040h:0017h) to HH (hex), for
# the states a keyboard cannot show on a machine (the Insert state: SeaBIOS
# keeps none) and on DOSBox, whose keys no host holds. The BIOS changes the
# byte again at the next key. ERRORLEVEL 2: HH is not hex.
.include "pc.inc"
.code16
.text
    movw $0x81, %si
    call keyword
    movw $BIOS_DATA, %ax
    movw %ax, %es
    movb %cl, %es:SHIFT_FLAGS
    movw $0x4c00, %ax
    int $0x21

.include "keyword.inc"
