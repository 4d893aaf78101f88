# The tools as DOS programs. Each links the start-up code and pulls from the
# layers only the modules it calls; --gc-sections drops unused functions.
enable_language(ASM)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VELQUOR_DIST_DIR "${CMAKE_BINARY_DIR}/dist" CACHE PATH "Where the .EXE files go")
include_directories(${CMAKE_SOURCE_DIR})

# The start-up code and the memory routines the compiler calls go into every
# program whole; the rest of the platform is a layer like the others.
add_library(velquor_startup OBJECT platform/dos/Start.S platform/dos/Memory.cpp)
set(PLATFORM_SOURCES
    platform/dos/Platform.cpp
    platform/dos/CpuProbe.S
    platform/dos/MouseEntry.cpp
    platform/dos/MouseEvent.S)

# velquor_layer(<layer> <layer below or ""> <sources>...): the layer's library
# twice: velquor_<layer> in the compiler's own form, for the suite's programs,
# optimised as a whole with them at the link (velquor_tool), and
# velquor_<layer>_plain for the test probes.
function(velquor_layer layer below)
    add_library(velquor_${layer} STATIC ${ARGN})
    target_compile_options(velquor_${layer} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-flto>)
    add_library(velquor_${layer}_plain STATIC ${ARGN})
    if(below)
        target_link_libraries(velquor_${layer} PUBLIC velquor_${below})
        target_link_libraries(velquor_${layer}_plain PUBLIC velquor_${below}_plain)
    endif()
endfunction()
velquor_layer(base "" ${BASE_SOURCES})
velquor_layer(platform base ${PLATFORM_SOURCES})
velquor_layer(runtime platform ${RUNTIME_SOURCES})
velquor_layer(common runtime ${COMMON_SOURCES})
velquor_layer(screen common ${SCREEN_SOURCES})

# Each layer linked whole with only those below it; the tools' own code is
# checked so in the host build, where each tool is a library. The link is
# laid out as the linker likes: what it checks is what stays unresolved.
set(layer_links "")
foreach(layer base platform runtime common screen)
    set(files $<TARGET_FILE:velquor_${layer}_plain>)
    if(layer STREQUAL "platform")
        set(files "$<JOIN:$<TARGET_OBJECTS:velquor_startup>,$<COMMA>>,${files}")
    endif()
    list(APPEND layer_links "${layer}=${files}")
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/layer_links.stamp
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/build-support/layers.py link
            --linker "${CMAKE_CXX_COMPILER} -fno-lto -nostdlib -nostartfiles -static -no-pie -Wl,-m,elf_i386 -Wl,-Ttext-segment=0"
            --script ${CMAKE_SOURCE_DIR}/build-support/dos-exe.ld
            ${layer_links}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/layer_links.stamp
    DEPENDS velquor_screen_plain velquor_common_plain velquor_runtime_plain velquor_platform_plain
            velquor_base_plain velquor_startup ${CMAKE_SOURCE_DIR}/build-support/layers.py
            ${CMAKE_SOURCE_DIR}/platform/Platform.h
    VERBATIM)
add_custom_target(layer_links ALL DEPENDS ${CMAKE_BINARY_DIR}/layer_links.stamp)

# velquor_exe_file(<target> <directory> <NAME.EXE>): the linked program as
# the .EXE file DOS loads.
function(velquor_exe_file target directory program)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/build-support/mkexe.py
                $<TARGET_FILE:${target}> ${directory}/${program}
        VERBATIM)
endfunction()

# velquor_dos_program(<NAME.EXE> <directory> <sources>...): one DOS program.
function(velquor_dos_program program directory)
    get_filename_component(stem ${program} NAME_WE)
    string(TOLOWER ${stem} target)
    add_executable(${target} ${ARGN} $<TARGET_OBJECTS:velquor_startup>)
    target_link_libraries(${target} velquor_screen_plain)
    set_target_properties(${target} PROPERTIES SUFFIX ".elf")
    velquor_exe_file(${target} ${directory} ${program})
endfunction()

# velquor_tool(<NAME.EXE> <sources>...): one of the suite's programs, into
# dist/, optimised as a whole with the layers at the link (-flto): what the
# program never reaches goes, what it calls from one place is folded in.
function(velquor_tool program)
    velquor_dos_program(${program} ${VELQUOR_DIST_DIR} ${ARGN})
    get_filename_component(stem ${program} NAME_WE)
    string(TOLOWER ${stem} target)
    target_compile_options(${target} PRIVATE -flto)
    set_target_properties(${target} PROPERTIES LINK_LIBRARIES velquor_screen LINK_FLAGS -flto)
endfunction()

# velquor_asm_tool(<NAME.EXE> <source.S>): a program of the suite written in
# assembly on DOS and the BIOS alone: no start-up code, no library.
function(velquor_asm_tool program source)
    get_filename_component(stem ${program} NAME_WE)
    string(TOLOWER ${stem} target)
    add_executable(${target} ${source})
    # Its code writes its own data: one segment for everything, as DOS loads it.
    set_target_properties(${target} PROPERTIES SUFFIX ".elf" LINKER_LANGUAGE CXX LINK_FLAGS -Wl,--no-warn-rwx-segments)
    velquor_exe_file(${target} ${VELQUOR_DIST_DIR} ${program})
endfunction()

# The installer's helper, for the diskette beside INSTALL.BAT: not one of the
# suite's tools, so it stays out of dist/ itself.
velquor_dos_program(VQINST.EXE ${VELQUOR_DIST_DIR}/installer release/VqInst.cpp)
target_compile_options(vqinst PRIVATE -flto)
set_target_properties(vqinst PROPERTIES LINK_LIBRARIES velquor_common LINK_FLAGS -flto)

# Test-only programs for the emulated PCs; they stay out of dist/.
velquor_dos_program(RTPROBE.EXE ${CMAKE_BINARY_DIR}/probes testrigs/probes/RtProbe.cpp)
velquor_dos_program(SCRPROBE.EXE ${CMAKE_BINARY_DIR}/probes testrigs/probes/ScrProbe.cpp)
velquor_dos_program(WINPROBE.EXE ${CMAKE_BINARY_DIR}/probes testrigs/probes/WinProbe.cpp)
velquor_dos_program(RIGPROBE.EXE ${CMAKE_BINARY_DIR}/probes testrigs/probes/RigProbe.cpp)
velquor_dos_program(KEYPROBE.EXE ${CMAKE_BINARY_DIR}/probes testrigs/probes/KeyProbe.cpp)
