# The Windows build (configured with cmake/mingw-w64.cmake, by `make windows`): the native vilo
# built headless by Debian's mingw-w64. giflib comes from its Debian source. The POSIX calls that
# mingw's C library lacks, binary files and the console's Ctrl+C come from src/windows (the
# embedded files take the COFF dialect in cmake/Embed.cmake). Included by CMakeLists.txt once vilo
# is defined.

# PNGs written without libpng for now: the pixels are libpng's, the file is larger.
get_target_property(sources vilo_host_run SOURCES)
list(TRANSFORM sources REPLACE "^src/host/run/png_libpng.cpp$" "src/host/run/png_stored.cpp")
set_property(TARGET vilo_host_run PROPERTY SOURCES ${sources})

include(cmake/DebianGiflib.cmake)

# The compat layer's header goes to every source of the build. Its object is linked into vilo
# itself: its constructor sets the file modes before main.
set(VILO_WINDOWS_COMPAT_FLAGS -include ${SRC}/windows/windows_compat.h)
foreach(target vilo_common vilo_pc98 vilo_program vilo_host_run vilo_window_support
        vilo_host_realtime vilo)
    target_compile_options(${target} PRIVATE ${VILO_WINDOWS_COMPAT_FLAGS})
endforeach()
target_sources(vilo PRIVATE src/windows/windows_compat.cpp)
# open() opens files that may be renamed and removed while open, as on POSIX.
target_link_options(vilo PRIVATE -Wl,--wrap=open)
# The window's support and the real-time host serve the window alone, which this build leaves out.
set_target_properties(vilo_window_support vilo_host_realtime PROPERTIES EXCLUDE_FROM_ALL ON)
