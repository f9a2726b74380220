# clang with LLVM's C++ library, libc++, in place of GCC's.
#
#   cmake -S . -B build-libcxx -G Ninja --toolchain cmake/clang-libc++.cmake
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -stdlib=libc++)
# Debian's GoogleTest library is built for libstdc++: build it from source.
set(HOCKEY_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
