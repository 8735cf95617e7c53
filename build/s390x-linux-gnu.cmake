# CMake toolchain file: cross-builds for s390x Linux (64-bit, big-endian)
# with Debian's g++-s390x-linux-gnu against a sysroot of Debian's s390x
# packages, such as the one ci/s390x-leg.sh unpacks:
#
#   cmake -S . -B out-s390x -DCMAKE_TOOLCHAIN_FILE=build/s390x-linux-gnu.cmake \
#         -DCMAKE_SYSROOT=<sysroot> -DTCL_TCLSH=<sysroot>/usr/bin/tclsh8.6 ...
#
# (ci/s390x-leg.sh names the sysroot's Tcl files one by one.)  The
# sysroot's own tclsh runs the tests, so that they run big-endian: with
# qemu-user registered for s390x binaries through binfmt_misc and
# QEMU_LD_PREFIX=<sysroot>, it finds its libraries and its init.tcl there.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
# The sysroot: -DCMAKE_SYSROOT, else the environment's DUZEROR_S390X_SYSROOT
# (which also reaches the build trees that tests configure).
if(NOT CMAKE_SYSROOT AND NOT "$ENV{DUZEROR_S390X_SYSROOT}" STREQUAL "")
  set(CMAKE_SYSROOT "$ENV{DUZEROR_S390X_SYSROOT}")
endif()
if(NOT CMAKE_SYSROOT)
  message(FATAL_ERROR "give the s390x sysroot: -DCMAKE_SYSROOT=<folder> or DUZEROR_S390X_SYSROOT=<folder>")
endif()
# Debian's multiarch folder for s390x.  CMake finds it from the compiler's
# link line, which it splits at spaces, so a sysroot whose path has one
# left it unknown, and with it the sysroot's GoogleTest and GMP.
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)
# Headers and libraries from the sysroot only, programs from this machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
