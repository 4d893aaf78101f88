# The host side: the tools' own code on the virtual PC, for the host tests
# and the vpc machine of the end-to-end cases. The DOS build runs as an
# external project, so one build makes everything the tests need.
find_package(GTest REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
include(ExternalProject)
enable_testing()

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(VELQUOR_DIST_DIR "${CMAKE_SOURCE_DIR}/dist" CACHE PATH "Where the DOS build puts the .EXE files")
set(HOST_CHECKS -fsanitize=address,undefined -fno-sanitize-recover=all)
add_compile_options(-Wall -Wextra -g ${HOST_CHECKS})
add_link_options(${HOST_CHECKS})
include_directories(${CMAKE_SOURCE_DIR})

# Every include of the tree points down its layers; a wrong one is named by
# file and line. Then the check itself, on small trees.
add_test(NAME layers COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/build-support/layers.py ${CMAKE_SOURCE_DIR})
add_test(NAME layers_check_test COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/build-support/layers_test.py)

ExternalProject_Add(dos_tools
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/dos
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/build-support/dos-toolchain.cmake
               -DVELQUOR_DIST_DIR=${VELQUOR_DIST_DIR}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)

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
    platform/virtual_pc/DesqView.cpp)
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
