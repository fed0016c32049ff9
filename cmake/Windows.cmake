# The Windows build (configured with cmake/mingw-w64.cmake, by `make windows`): the native vilo
# built headless by Debian's mingw-w64. libpng and giflib come from their Debian sources. The POSIX calls that
# mingw's C library lacks, binary files and the console's Ctrl+C come from src/windows (the
# embedded files take the COFF dialect in cmake/Embed.cmake). Included by CMakeLists.txt once vilo
# is defined.

# libpng from Debian's source package, of the installed libpng-dev's upstream version, over
# mingw's zlib: so the PNGs are the native vilo's byte for byte. The mirrors may no longer carry
# the installed Debian revision: then another of the same upstream version is taken (they differ
# by security fixes, not by what they write). tools/fetch_debian_source.sh fetches it once into
# build-windows/deps. The library is its C files at the top; pnglibconf.h is its prebuilt one.
# Statically: the executable imports only system DLLs.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
execute_process(COMMAND dpkg-query -W -f=\${source:Version} libpng-dev
    OUTPUT_VARIABLE VILO_LIBPNG_VERSION RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT VILO_LIBPNG_VERSION)
    message(FATAL_ERROR "libpng-dev is not installed (its version is the libpng built)")
endif()
string(REGEX REPLACE "-[^-]*$" "" VILO_LIBPNG_UPSTREAM "${VILO_LIBPNG_VERSION}")
execute_process(COMMAND apt-cache madison libpng-dev OUTPUT_VARIABLE madison)
string(REGEX MATCHALL "\\| [^ |]+ \\|" available "${madison}")
list(TRANSFORM available REPLACE "[| ]" "")
set(VILO_LIBPNG_DIR "")
foreach(version ${VILO_LIBPNG_VERSION} ${available})
    string(REGEX REPLACE "-[^-]*$" "" upstream "${version}")
    if(NOT upstream STREQUAL VILO_LIBPNG_UPSTREAM)
        continue()
    endif()
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/fetch_debian_source.sh libpng1.6
            ${version} ${CMAKE_BINARY_DIR}/deps
        OUTPUT_VARIABLE VILO_LIBPNG_DIR OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(status EQUAL 0)
        break()
    endif()
    set(VILO_LIBPNG_DIR "")
endforeach()
if(NOT VILO_LIBPNG_DIR)
    message(FATAL_ERROR "no source of libpng ${VILO_LIBPNG_UPSTREAM} could be fetched")
endif()
set(VILO_LIBPNG_SOURCES png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c
    pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c)
list(TRANSFORM VILO_LIBPNG_SOURCES PREPEND ${VILO_LIBPNG_DIR}/)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/deps/libpng-config)
file(COPY_FILE ${VILO_LIBPNG_DIR}/scripts/pnglibconf.h.prebuilt
    ${CMAKE_BINARY_DIR}/deps/libpng-config/pnglibconf.h ONLY_IF_DIFFERENT)
add_library(vilo_libpng STATIC ${VILO_LIBPNG_SOURCES})
target_include_directories(vilo_libpng SYSTEM PUBLIC ${VILO_LIBPNG_DIR}
    ${CMAKE_BINARY_DIR}/deps/libpng-config)
target_link_libraries(vilo_libpng PUBLIC ZLIB::ZLIB)
# Its own code: its warnings are not ours.
target_compile_options(vilo_libpng PRIVATE -w)
target_link_libraries(vilo_host_run PRIVATE vilo_libpng)

include(cmake/DebianGiflib.cmake)

# The compat layer's header goes to every source of the build. Its object is linked into vilo
# itself: its constructor sets the file modes before main.
set(VILO_WINDOWS_COMPAT_FLAGS -include ${SRC}/windows/windows_compat.h)
foreach(target vilo_common vilo_pc98 vilo_program vilo_host_run vilo_window_support
        vilo_host_realtime vilo)
    target_compile_options(${target} PRIVATE ${VILO_WINDOWS_COMPAT_FLAGS})
endforeach()
target_sources(vilo PRIVATE src/windows/windows_compat.cpp)
# Its manifest: UTF-8 names through the narrow calls.
enable_language(RC)
target_sources(vilo PRIVATE src/windows/vilo.rc)
set_property(SOURCE src/windows/vilo.rc APPEND PROPERTY OBJECT_DEPENDS
    ${SRC}/windows/vilo.manifest)
# open() opens files that may be renamed and removed while open, as on POSIX; getcwd() gives '/'.
target_link_options(vilo PRIVATE -Wl,--wrap=open -Wl,--wrap=getcwd)
# The window's support and the real-time host serve the window alone, which this build leaves out.
set_target_properties(vilo_window_support vilo_host_realtime PROPERTIES EXCLUDE_FROM_ALL ON)

# The tests under wine, where a native build of this tree gives the tools they compare with
# (make windows-check gives it).
set(VILO_NATIVE_BUILD "" CACHE PATH "A native build of this tree with its tests: the Windows tests")
if(VILO_NATIVE_BUILD)
    enable_testing()
    add_subdirectory(tests/windows)
endif()
