# Debian's g++ and binutils producing 16-bit real-mode code: -m16 emits
# 386 code with operand-size prefixes, so the program runs in real mode on an
# 80386 or later. Freestanding: no C++ library, no libgcc, no exceptions, no
# RTTI; -mgeneral-regs-only keeps every x87, MMX and SSE instruction out.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(DOS_MACHINE_FLAGS "-m16 -march=i386 -mtune=i386 -mgeneral-regs-only -mregparm=3 -mpreferred-stack-boundary=2 -malign-data=abi")
set(CMAKE_CXX_FLAGS_INIT "${DOS_MACHINE_FLAGS} -std=c++17 -Os -ffreestanding -fno-exceptions -fno-rtti \
-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic -fno-stack-protector -fno-threadsafe-statics \
-fno-use-cxa-atexit -ffunction-sections -fdata-sections -Wall -Wextra")
set(CMAKE_ASM_FLAGS_INIT "-m32")
# The compiler driver runs ld, with nothing of its own added, so that a
# program built for link-time optimisation (velquor_tool) can be optimised
# as a whole there; the test probes link as they stand.
set(CMAKE_CXX_LINK_EXECUTABLE
    "g++ <FLAGS> -fno-lto -nostdlib -nostartfiles -static -no-pie -Wl,-m,elf_i386 -Wl,--build-id=none -Wl,--gc-sections -Wl,--no-check-sections -Wl,-T,${CMAKE_CURRENT_LIST_DIR}/dos-exe.ld <LINK_FLAGS> -o <TARGET> <OBJECTS> <LINK_LIBRARIES>")
