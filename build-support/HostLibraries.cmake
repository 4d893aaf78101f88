# What both host-side builds make of the sources (the g++ one for the tests,
# the clang one for the fuzz targets): the virtual PC, the run time, the
# shared modules and the screen on it, and each tool as a library of its own.
# The code that is a DOS program on the real machine (run time, shared
# modules, screen, tools) goes into archives named libdosside_*: the linker
# gathers their module state into one section (host-module-state.ld), which
# the virtual PC puts back as loaded before each run, as DOS loads a program
# afresh. The virtual PC's own state stays outside it.
function(velquor_dos_side target)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME dosside_${target})
endfunction()

add_library(velquor_vpc STATIC
    platform/virtual_pc/VirtualPc.cpp
    platform/virtual_pc/Platform.cpp
    platform/virtual_pc/Handlers.cpp
    platform/virtual_pc/Dos.cpp
    platform/virtual_pc/FileSystem.cpp
    platform/virtual_pc/Video.cpp
    platform/virtual_pc/Keyboard.cpp
    platform/virtual_pc/Timer.cpp
    platform/virtual_pc/Ems.cpp
    platform/virtual_pc/Bios.cpp
    platform/virtual_pc/Ports.cpp
    platform/virtual_pc/Mouse.cpp
    platform/virtual_pc/Xms.cpp
    platform/virtual_pc/Qemm.cpp
    platform/virtual_pc/DesqView.cpp
    platform/virtual_pc/StringChecks.cpp)
target_link_options(velquor_vpc INTERFACE -Wl,-T,${CMAKE_SOURCE_DIR}/build-support/host-module-state.ld)
set_property(TARGET velquor_vpc APPEND PROPERTY INTERFACE_LINK_DEPENDS
             ${CMAKE_SOURCE_DIR}/build-support/host-module-state.ld)

add_library(velquor_host STATIC ${BASE_SOURCES} ${RUNTIME_SOURCES} ${COMMON_SOURCES} ${SCREEN_SOURCES})
velquor_dos_side(velquor_host)
# Each side calls the other: the seam one way, the run time's entry points
# the other.
target_link_libraries(velquor_host PUBLIC velquor_vpc)
target_link_libraries(velquor_vpc PUBLIC velquor_host)

# velquor_tool(<NAME.EXE> <sources>...): the tool's code as a library whose
# main routine is named Main_<NAME>, so that every tool can share one binary.
set(VELQUOR_HOST_TOOLS "" CACHE INTERNAL "")
function(velquor_tool program)
    get_filename_component(stem ${program} NAME_WE)
    string(TOLOWER ${stem} target)
    add_library(${target}_host STATIC ${ARGN})
    velquor_dos_side(${target}_host)
    target_compile_definitions(${target}_host PRIVATE ProgramMain=Main_${stem})
    target_link_libraries(${target}_host PUBLIC velquor_host)
    set(VELQUOR_HOST_TOOLS ${VELQUOR_HOST_TOOLS} ${stem} CACHE INTERNAL "")
endfunction()

# velquor_asm_tool(<NAME.EXE> <source.S>): a program in assembly has no host
# side; the batch machines run it.
function(velquor_asm_tool program source)
endfunction()
