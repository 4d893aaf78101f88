# The tools as DOS programs. Each links the start-up code and pulls from the
# library only the modules it calls; --gc-sections drops unused functions.
enable_language(ASM)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VELQUOR_DIST_DIR "${CMAKE_BINARY_DIR}/dist" CACHE PATH "Where the .EXE files go")
include_directories(${CMAKE_SOURCE_DIR})

add_library(velquor_startup OBJECT platform/dos/Start.S)
set(VELQUOR_DOS_SOURCES
    ${BASE_SOURCES} ${RUNTIME_SOURCES} ${COMMON_SOURCES} ${SCREEN_SOURCES}
    runtime/Memory.cpp
    platform/dos/Platform.cpp
    platform/dos/CpuProbe.S
    platform/dos/MouseEntry.cpp
    platform/dos/MouseEvent.S)
add_library(velquor_dos STATIC ${VELQUOR_DOS_SOURCES})
# The same library in the compiler's own form, for the suite's programs,
# optimised as a whole with it at the link (velquor_tool); the test probes
# link the plain one.
add_library(velquor_dos_whole STATIC ${VELQUOR_DOS_SOURCES})
target_compile_options(velquor_dos_whole PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-flto>)

# velquor_dos_program(<NAME.EXE> <directory> <sources>...): one DOS program.
function(velquor_dos_program program directory)
    get_filename_component(stem ${program} NAME_WE)
    string(TOLOWER ${stem} target)
    add_executable(${target} ${ARGN} $<TARGET_OBJECTS:velquor_startup>)
    target_link_libraries(${target} velquor_dos)
    set_target_properties(${target} PROPERTIES SUFFIX ".elf")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/build-support/mkexe.py
                $<TARGET_FILE:${target}> ${directory}/${program}
        VERBATIM)
endfunction()

# velquor_tool(<NAME.EXE> <sources>...): one of the suite's programs, into
# dist/, optimised as a whole with the library at the link (-flto): what the
# program never reaches goes, what it calls from one place is folded in.
function(velquor_tool program)
    velquor_dos_program(${program} ${VELQUOR_DIST_DIR} ${ARGN})
    get_filename_component(stem ${program} NAME_WE)
    string(TOLOWER ${stem} target)
    target_compile_options(${target} PRIVATE -flto)
    set_target_properties(${target} PROPERTIES LINK_LIBRARIES velquor_dos_whole LINK_FLAGS -flto)
endfunction()

# velquor_asm_tool(<NAME.EXE> <source.S>): a program of the suite written in
# assembly on DOS and the BIOS alone: no start-up code, no library.
function(velquor_asm_tool program source)
    get_filename_component(stem ${program} NAME_WE)
    string(TOLOWER ${stem} target)
    add_executable(${target} ${source})
    # Its code writes its own data: one segment for everything, as DOS loads it.
    set_target_properties(${target} PROPERTIES SUFFIX ".elf" LINKER_LANGUAGE CXX LINK_FLAGS -Wl,--no-warn-rwx-segments)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VELQUOR_DIST_DIR}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/build-support/mkexe.py
                $<TARGET_FILE:${target}> ${VELQUOR_DIST_DIR}/${program}
        VERBATIM)
endfunction()

# Test-only programs for the emulated PCs; they stay out of dist/.
velquor_dos_program(RTPROBE.EXE ${CMAKE_BINARY_DIR}/probes testrigs/probes/RtProbe.cpp)
velquor_dos_program(SCRPROBE.EXE ${CMAKE_BINARY_DIR}/probes testrigs/probes/ScrProbe.cpp)
velquor_dos_program(WINPROBE.EXE ${CMAKE_BINARY_DIR}/probes testrigs/probes/WinProbe.cpp)
velquor_dos_program(RIGPROBE.EXE ${CMAKE_BINARY_DIR}/probes testrigs/probes/RigProbe.cpp)
velquor_dos_program(KEYPROBE.EXE ${CMAKE_BINARY_DIR}/probes testrigs/probes/KeyProbe.cpp)
