# Windows on x86-64 with Debian's mingw-w64; programs and tests run under
# wine, in a wine prefix of the build tree's own.
#
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64.cmake
#
# The posix thread model compilers, which GoogleTest needs. Every executable
# is linked statically: it then needs no DLL of the compiler's runtime
# (libstdc++, libgcc, libwinpthread), only those every Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Programs run under wine, in a prefix in the build tree (see wine-run).
set(CMAKE_CROSSCOMPILING_EMULATOR
  ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine)
# Debian's GoogleTest library is built for Linux: build it from source.
set(HOCKEY_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
