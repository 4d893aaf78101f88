# What both host-side builds make of the sources (the g++ one for the tests,
# the clang one for the fuzz targets): a library per layer (the virtual PC
# as the platform, then the run time, the shared modules and the screen on
# it), and each tool as a library of its own on top.
# The code that is a DOS program on the real machine (run time, shared
# modules, screen, tools) goes into archives named libdosside_*: the linker
# gathers their module state into one section (host-module-state.ld), which
# the virtual PC puts back as loaded before each run, as DOS loads a program
# afresh. The virtual PC's own state stays outside it.
function(velquor_dos_side target)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME dosside_${target})
endfunction()

# velquor_layer(<layer> <layer below or ""> <sources>...): the layer's library,
# velquor_<layer>, linked against the one below it.
function(velquor_layer layer below)
    add_library(velquor_${layer} STATIC ${ARGN})
    if(below)
        target_link_libraries(velquor_${layer} PUBLIC velquor_${below})
    endif()
endfunction()

velquor_layer(base "" ${BASE_SOURCES})
velquor_dos_side(velquor_base)
velquor_layer(platform base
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
    platform/virtual_pc/Idle.cpp
    platform/virtual_pc/StringChecks.cpp)
target_link_options(velquor_platform INTERFACE -Wl,-T,${CMAKE_SOURCE_DIR}/build-support/host-module-state.ld)
set_property(TARGET velquor_platform APPEND PROPERTY INTERFACE_LINK_DEPENDS
             ${CMAKE_SOURCE_DIR}/build-support/host-module-state.ld)
velquor_layer(runtime platform ${RUNTIME_SOURCES})
velquor_layer(common runtime ${COMMON_SOURCES})
velquor_layer(screen common ${SCREEN_SOURCES})
foreach(layer runtime common screen)
    velquor_dos_side(velquor_${layer})
endforeach()
# The virtual PC calls what the seam names as implemented above it: the run
# time's entry points and the mouse handler. A program on it is linked with
# their layers too; the layer links check that nothing else is called up.
target_link_libraries(velquor_platform INTERFACE velquor_runtime velquor_screen)

# velquor_tool(<NAME.EXE> <sources>...): the tool's code as a library whose
# main routine is named Main_<NAME>, so that every tool can share one binary.
set(VELQUOR_HOST_TOOLS "" CACHE INTERNAL "")
set(VELQUOR_HOST_PROBES "" CACHE INTERNAL "")
function(velquor_tool program)
    get_filename_component(stem ${program} NAME_WE)
    string(TOLOWER ${stem} target)
    set(VELQUOR_HOST_TOOLS ${VELQUOR_HOST_TOOLS} ${stem} CACHE INTERNAL "")
    velquor_host_program(${stem} ${ARGN})
endfunction()

# velquor_host_program(<NAME> <sources>...): a program's code as the library
# <name>_host on the screen layer, its main routine named Main_<NAME>.
function(velquor_host_program stem)
    string(TOLOWER ${stem} target)
    if(NOT stem IN_LIST VELQUOR_HOST_TOOLS)
        set(VELQUOR_HOST_PROBES ${VELQUOR_HOST_PROBES} ${stem} CACHE INTERNAL "")
    endif()
    add_library(${target}_host STATIC ${ARGN})
    velquor_dos_side(${target}_host)
    target_compile_definitions(${target}_host PRIVATE ProgramMain=Main_${stem})
    target_link_libraries(${target}_host PUBLIC velquor_screen)
endfunction()

# velquor_asm_tool(<NAME.EXE> <source.S>): a program in assembly has no host
# side; the batch machines run it.
function(velquor_asm_tool program source)
endfunction()
