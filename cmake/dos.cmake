# DOS: HOCKEY.COM, a real-mode .COM program for a 386 with a 387, from
# Debian's GCC (-m16: 32-bit code run in real mode) and binutils. The C and
# C++ libraries are not linked: the DOS port brings its own small runtime.
# Use: cmake -S . -B build-dos --toolchain cmake/dos.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# The compiler checks build a library: a program needs the project's own
# start and linker script.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(HOCKEY_DOS ON)

# Freestanding code for one 64 KiB segment: no exceptions, no run-time type
# information, no thread-safe statics, no position independence, no stack
# protector and no unwind tables. The C library's headers want a header
# that only its 32-bit package has: an empty one stands in for it.
set(hockey_dos_flags "-m16 -march=i386 -ffreestanding -fno-pic -fno-pie \
-fno-stack-protector -fno-asynchronous-unwind-tables -fcf-protection=none \
-mpreferred-stack-boundary=2 -isystem ${CMAKE_CURRENT_LIST_DIR}/dos/include")
set(CMAKE_C_FLAGS_INIT "${hockey_dos_flags}")
set(CMAKE_CXX_FLAGS_INIT "${hockey_dos_flags} -fno-exceptions -fno-rtti \
-fno-threadsafe-statics -Wno-psabi")
# Small rather than fast: the whole program must fit its segment.
set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie")
