# giflib for --record: Debian's source package of the same version as the installed libgif-dev,
# so that the GIFs are the native vilo's byte for byte. tools/fetch_debian_source.sh fetches it
# once into the build's giflib folder. The library is its Makefile's SOURCES. The WebAssembly and
# the Windows builds use it: they have no libgif of their own.
enable_language(C)
execute_process(COMMAND dpkg-query -W -f=\${source:Version} libgif-dev
    OUTPUT_VARIABLE VILO_GIFLIB_VERSION RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT VILO_GIFLIB_VERSION)
    message(FATAL_ERROR "libgif-dev is not installed (its version is the giflib built)")
endif()
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/fetch_debian_source.sh giflib
        ${VILO_GIFLIB_VERSION} ${CMAKE_BINARY_DIR}/giflib
    OUTPUT_VARIABLE VILO_GIFLIB_DIR OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "giflib ${VILO_GIFLIB_VERSION}'s source could not be fetched")
endif()
set(VILO_GIFLIB_SOURCES dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c
    openbsd-reallocarray.c quantize.c)
file(READ ${VILO_GIFLIB_DIR}/Makefile makefile)
string(REPLACE "\\\n" " " makefile "${makefile}")
string(REGEX MATCH "\nSOURCES = [^\n]*" makefile_sources "${makefile}")
string(REGEX REPLACE "[\n\t ]+" ";" makefile_sources "${makefile_sources}")
list(REMOVE_ITEM makefile_sources "" SOURCES =)
if(NOT makefile_sources STREQUAL VILO_GIFLIB_SOURCES)
    message(FATAL_ERROR "giflib ${VILO_GIFLIB_VERSION}'s library is ${makefile_sources}, "
        "not ${VILO_GIFLIB_SOURCES}")
endif()
list(TRANSFORM VILO_GIFLIB_SOURCES PREPEND ${VILO_GIFLIB_DIR}/)
add_library(vilo_giflib STATIC ${VILO_GIFLIB_SOURCES})
target_include_directories(vilo_giflib SYSTEM PUBLIC ${VILO_GIFLIB_DIR})
# Its own code: its warnings are not ours.
target_compile_options(vilo_giflib PRIVATE -w)
target_link_libraries(vilo_host_run PRIVATE vilo_giflib)
