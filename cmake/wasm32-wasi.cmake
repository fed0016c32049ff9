# Cross-compiling vilo to WebAssembly (wasm32-wasi) with Debian's clang, wasm-ld, wasi-libc and
# libc++ for wasm32. `make web` configures build-web/ with this file.
set(CMAKE_SYSTEM_NAME WASI)
# The platform's file, cmake/Platform/WASI.cmake.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(VILO_WASM_CLANG_VERSION 14 CACHE STRING "The clang, lld and libc++ version for wasm32")
set(CMAKE_C_COMPILER clang-${VILO_WASM_CLANG_VERSION})
set(CMAKE_CXX_COMPILER clang++-${VILO_WASM_CLANG_VERSION})
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# wasi-libc and libc++ for wasm32 live under /usr (include/wasm32-wasi, lib/wasm32-wasi).
set(CMAKE_SYSROOT /usr)
# Nothing of the host's libraries is for wasm32.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Only the wasm32 headers. With the sysroot /usr, clang would also search the host's
# /usr/include. The wasm32 libc++abi has no exceptions.
set(VILO_WASM_INCLUDES "-nostdlibinc -isystem /usr/include/wasm32-wasi")
set(CMAKE_C_FLAGS_INIT "${VILO_WASM_INCLUDES}")
set(CMAKE_CXX_FLAGS_INIT
    "-nostdlibinc -isystem /usr/include/wasm32-wasi/c++/v1 -isystem /usr/include/wasm32-wasi -fno-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wno-unused-command-line-argument")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
