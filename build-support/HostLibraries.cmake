# What both host-side builds make of the sources (the g++ one for the tests,
# the clang one for the fuzz targets): the run time, the shared modules and
# the screen on the virtual PC, and each tool as a library of its own.
add_library(velquor_host STATIC
    ${RUNTIME_SOURCES} ${COMMON_SOURCES} ${SCREEN_SOURCES}
    platform/virtual_pc/VirtualPc.cpp
    platform/virtual_pc/FileSystem.cpp
    platform/virtual_pc/Platform.cpp)

# velquor_tool(<NAME.EXE> <sources>...): the tool's code as a library whose
# main routine is named Main_<NAME>, so that every tool can share one binary.
set(VELQUOR_HOST_TOOLS "" CACHE INTERNAL "")
function(velquor_tool program)
    get_filename_component(stem ${program} NAME_WE)
    string(TOLOWER ${stem} target)
    add_library(${target}_host STATIC ${ARGN})
    target_compile_definitions(${target}_host PRIVATE ProgramMain=Main_${stem})
    target_link_libraries(${target}_host PUBLIC velquor_host)
    set(VELQUOR_HOST_TOOLS ${VELQUOR_HOST_TOOLS} ${stem} CACHE INTERNAL "")
endfunction()
