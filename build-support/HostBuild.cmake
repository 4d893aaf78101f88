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
# The host tests stop at text read past its length, as the fuzz build does.
add_compile_definitions(VELQUOR_STRING_CHECKS)
include_directories(${CMAKE_SOURCE_DIR})

# Every include of the tree points down its layers; a wrong one is named by
# file and line. Then the check itself, on small trees.
add_test(NAME layers COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/build-support/layers.py ${CMAKE_SOURCE_DIR})
add_test(NAME layers_check_test COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/build-support/layers_test.py)
# Every PC number an assembly source writes again agrees with platform/Pc.h;
# then the check itself, on copies of those sources.
add_test(NAME pc_numbers COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/build-support/pc_numbers.py ${CMAKE_SOURCE_DIR})
add_test(NAME pc_numbers_check_test COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/build-support/pc_numbers_test.py)

ExternalProject_Add(dos_tools
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/dos
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/build-support/dos-toolchain.cmake
               -DVELQUOR_DIST_DIR=${VELQUOR_DIST_DIR}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)

include(build-support/HostLibraries.cmake)

# velquor_layer_links(): each layer linked whole with only those below it,
# each tool and test probe with every layer, once all of them are defined;
# a call up or sideways fails the build.
function(velquor_layer_links)
    set(entries "")
    set(libraries "")
    foreach(layer base platform runtime common screen)
        list(APPEND entries "${layer}=$<TARGET_FILE:velquor_${layer}>")
        list(APPEND libraries velquor_${layer})
    endforeach()
    foreach(program IN LISTS VELQUOR_HOST_TOOLS VELQUOR_HOST_PROBES)
        string(TOLOWER ${program} target)
        list(APPEND entries --tool "${target}=$<TARGET_FILE:${target}_host>")
        list(APPEND libraries ${target}_host)
    endforeach()
    list(JOIN HOST_CHECKS " " checks)
    set(stamp ${CMAKE_BINARY_DIR}/layer_links.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/build-support/layers.py link
                --linker "${CMAKE_CXX_COMPILER} ${checks} -Wl,-T,${CMAKE_SOURCE_DIR}/build-support/host-module-state.ld"
                ${entries}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${libraries} ${CMAKE_SOURCE_DIR}/build-support/layers.py ${CMAKE_SOURCE_DIR}/platform/Platform.h
        VERBATIM)
    add_custom_target(layer_links ALL DEPENDS ${stamp})
endfunction()
