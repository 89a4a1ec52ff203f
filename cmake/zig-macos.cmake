# Cross-builds for macOS with Zig's C and C++ compilers (clang with libc++
# and Apple's SDK headers bundled), from Linux. It only compiles and links:
# nothing built here runs on the machine that builds it.
#   -DHANOI_ZIG=/path/to/zig          the zig program
#   -DHANOI_MACOS_TARGET=aarch64-macos or x86_64-macos
#
# The link checks (check_linker_flag, check_pie_supported) answer for
# Zig's linker, not Apple's: Zig's accepts -z relro and refuses -pie,
# where Apple's may answer otherwise. So a build with this file proves that
# the code compiles and links against Apple's headers and libraries, not
# that the project's link flags suit Apple's linker.
set(HANOI_ZIG "" CACHE FILEPATH "The zig program")
set(HANOI_MACOS_TARGET "" CACHE STRING
  "Zig's target: aarch64-macos or x86_64-macos")
if(NOT HANOI_ZIG)
  message(FATAL_ERROR "HANOI_ZIG must name the zig program")
endif()
if(HANOI_MACOS_TARGET STREQUAL "aarch64-macos")
  set(CMAKE_SYSTEM_PROCESSOR arm64)
elseif(HANOI_MACOS_TARGET STREQUAL "x86_64-macos")
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
else()
  message(FATAL_ERROR
    "HANOI_MACOS_TARGET must be aarch64-macos or x86_64-macos, not "
    "'${HANOI_MACOS_TARGET}'")
endif()
# The checks that configuring compiles read this file again: they need
# the two as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HANOI_ZIG HANOI_MACOS_TARGET)

set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_C_COMPILER ${HANOI_ZIG} cc -target ${HANOI_MACOS_TARGET})
set(CMAKE_CXX_COMPILER ${HANOI_ZIG} c++ -target ${HANOI_MACOS_TARGET})
# CMake learns the compilers' ABI by compiling with -Wl,-v, which Zig
# refuses; without it GNUInstallDirs cannot tell the pointer size and
# warns. What that probe would find, given: both targets are 64-bit and
# little-endian, and the compilers work (every build here shows it).
foreach(lang C CXX)
  set(CMAKE_${lang}_ABI_COMPILED TRUE)
  set(CMAKE_${lang}_SIZEOF_DATA_PTR 8)
  set(CMAKE_${lang}_BYTE_ORDER LITTLE_ENDIAN)
endforeach()
# Nothing is installed, so no install names are changed.
set(CMAKE_INSTALL_NAME_TOOL true)
# Libraries, headers and packages are looked for only among the C
# libraries that Zig brings, never among the host's; programs on the host.
get_filename_component(zig_dir "${HANOI_ZIG}" REALPATH)
get_filename_component(zig_dir "${zig_dir}" DIRECTORY)
set(CMAKE_FIND_ROOT_PATH ${zig_dir}/lib/libc)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
