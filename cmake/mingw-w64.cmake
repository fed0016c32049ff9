# Cross-compiling vilo for 64-bit Windows with Debian's mingw-w64 (gcc, posix threads).
# `make windows` configures build-windows/ with this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VILO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VILO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VILO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VILO_MINGW_TRIPLE}-windres)
# The target's headers and libraries (zlib from libz-mingw-w64-dev among them).
set(CMAKE_FIND_ROOT_PATH /usr/${VILO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The run needs no DLL of the compiler's: its C and C++ runtimes and winpthreads go in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
