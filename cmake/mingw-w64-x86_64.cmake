# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DROVA_WINDOWS_PREFIX=<deps prefix> ...
# ROVA_WINDOWS_PREFIX holds the cross-built protobuf-lite and GoogleTest and
# links to the header-only RapidJSON and Boost; nothing else of the host is
# searched, so the host's own protobuf can never be picked up.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ROVA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ROVA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ROVA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ROVA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ROVA_MINGW_TRIPLE})
if(ROVA_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ROVA_WINDOWS_PREFIX})
endif()
# try_compile projects re-read this file; hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ROVA_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The MinGW runtime (libgcc, libstdc++, winpthreads) is linked in, so the
# DLL and the programs need no runtime DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
