# The WebAssembly System Interface as a CMake platform (cmake/wasm32-wasi.cmake names it):
# executables are .wasm modules.
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
