# mingw-w64.cmake --
#
#	CMake toolchain file for Windows x64 with Debian's mingw-w64
#	(g++-mingw-w64-x86-64): cmake -DCMAKE_TOOLCHAIN_FILE=build/mingw-w64.cmake.
#	The posix-thread compilers, since GoogleTest needs std::mutex.  Tests
#	and the example run under Wine through ci/wine-run.sh, unless
#	CMAKE_CROSSCOMPILING_EMULATOR names another runner.  Programs link
#	statically (libstdc++, libgcc, winpthread), so that they need no DLL
#	beside Windows' own and Tcl's.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_dz_triplet x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${_dz_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_dz_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_dz_triplet}-windres)

# Headers and libraries of the target only; programs of this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${_dz_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC keeps 64-bit Windows' stack 16-byte aligned, also where it spills a
# 32-byte AVX register with an aligned move; the assembler makes such
# moves unaligned ones, which cost nothing on aligned data.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../ci/wine-run.sh)
endif()
