# The fuzz side: the host code again, built by clang with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, for the fuzz targets in
# testrigs/fuzz. The host build makes it as an external project.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(FUZZ_CHECKS -fsanitize=address,undefined -fno-sanitize-recover=all)
add_compile_options(-Wall -Wextra -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link ${FUZZ_CHECKS})
add_link_options(${FUZZ_CHECKS})
# Text read past its length is a fault the sanitizers cannot see inside a
# ShortStr: every position is checked.
add_compile_definitions(VELQUOR_STRING_CHECKS)
include_directories(${CMAKE_SOURCE_DIR})

include(build-support/HostLibraries.cmake)
