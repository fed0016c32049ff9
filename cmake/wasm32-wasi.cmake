# Cross-compiling to WebAssembly with WASI: Debian's clang for --target=wasm32-wasi, with wasi-libc,
# the wasm32 libc++ and compiler runtime packages, and wasm-ld from lld.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(WASI_CLANG_SUFFIX "" CACHE STRING "Suffix of the clang to use, such as -14")
set(CMAKE_C_COMPILER clang${WASI_CLANG_SUFFIX})
set(CMAKE_CXX_COMPILER clang++${WASI_CLANG_SUFFIX})
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# Only whole programs are linked: the compiler check must not try to run anything.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
