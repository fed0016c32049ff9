# The WebAssembly build (configured with cmake/wasm32-wasi.cmake, by `make web`): the same
# machine, program and hosts as the native vilo, with the few native parts that WebAssembly has
# no means for replaced by their own sources — PNGs written without libpng — giflib built from its
# Debian source, and the POSIX calls wasi-libc lacks given by src/wasi (the embedded files take the
# WebAssembly dialect in cmake/Embed.cmake). Included by CMakeLists.txt once vilo is defined.

# A native source the WebAssembly build does without.
function(vilo_web_drop target native)
    get_target_property(sources ${target} SOURCES)
    list(FIND sources ${native} at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${target} has no source ${native} to leave out")
    endif()
    list(REMOVE_AT sources ${at})
    set_property(TARGET ${target} PROPERTY SOURCES ${sources})
endfunction()

# The native source replaced in a target by the WebAssembly build's own.
function(vilo_web_replace target native replacement)
    vilo_web_drop(${target} ${native})
    target_sources(${target} PRIVATE ${replacement})
endfunction()

vilo_web_replace(vilo_host_run src/host/run/png_libpng.cpp src/host/run/png_stored.cpp)

# giflib for --record, built from Debian's source package into build-web/giflib.
include(cmake/DebianGiflib.cmake)
# The pictures folder is the SDL window's, for its F12 screenshots.
vilo_web_drop(vilo_window_support src/host/window_support/pictures_dir.cpp)

# realpath, file owners and modes, stat's permission bits, sigaction: given to every source of
# the build. open and close are wrapped, so that fchmod knows the name of a descriptor.
add_library(vilo_wasi_compat STATIC src/wasi/wasi_compat.cpp)
set(VILO_WASI_COMPAT_FLAGS -include ${SRC}/wasi/wasi_compat.h -D_WASI_EMULATED_SIGNAL
    -D_WASI_EMULATED_GETPID)
foreach(target vilo_common vilo_pc98 vilo_program vilo_host_run vilo_window_support
        vilo_host_realtime vilo vilo_wasi_compat)
    target_compile_options(${target} PRIVATE ${VILO_WASI_COMPAT_FLAGS})
endforeach()
# The program keeps large arrays on its stack (a page's planes): a stack of 8 MiB, as a native
# thread has.
target_link_libraries(vilo PRIVATE vilo_wasi_compat wasi-emulated-signal wasi-emulated-getpid
    -Wl,-z,stack-size=8388608 -Wl,--wrap=open -Wl,--wrap=close)

# The page's host (src/host/page): the WebAssembly build's front end, over the real-time host
# (main opens it without --headless).
add_library(vilo_host_page STATIC src/host/page/page_host.cpp)
target_include_directories(vilo_host_page PRIVATE ${VILO_HOST_page_ROOT} ${VILO_HOST_entry_ROOT})
target_link_libraries(vilo_host_page PUBLIC vilo_host_run vilo_host_realtime)
target_compile_options(vilo_host_page PRIVATE ${VILO_WASI_COMPAT_FLAGS})
target_compile_definitions(vilo_host_page PUBLIC VILO_WINDOW=1)
target_link_libraries(vilo PRIVATE vilo_host_page)

# The site (build-web/site/): the page, its scripts, vilo.wasm and vilo-async.wasm optimised for
# size with the debug sections left out, the sample pictures (drive A:), the demo's scripts, the
# app's icons and the list of the files the service worker caches.
set(VILO_SITE_DIR ${CMAKE_BINARY_DIR}/site)
find_program(WASM_OPT wasm-opt REQUIRED)
add_custom_command(OUTPUT ${VILO_SITE_DIR}/vilo.wasm
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VILO_SITE_DIR}
    COMMAND ${WASM_OPT} -Oz --strip-debug --strip-producers $<TARGET_FILE:vilo>
        -o ${VILO_SITE_DIR}/vilo.wasm
    DEPENDS vilo VERBATIM)
# The single-thread build's: the same module made resumable at the page's wait (asyncify).
add_custom_command(OUTPUT ${VILO_SITE_DIR}/vilo-async.wasm
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VILO_SITE_DIR}
    COMMAND ${WASM_OPT} -Oz --asyncify --pass-arg=asyncify-imports@vilo_page.wait
        --strip-debug --strip-producers $<TARGET_FILE:vilo> -o ${VILO_SITE_DIR}/vilo-async.wasm
    DEPENDS vilo VERBATIM)
# A native build of the same tree (make web gives it) draws the app's icons, and the web tests
# compare with it.
set(VILO_NATIVE_BUILD "" CACHE PATH "A native build of this tree: the app's icons, the web tests")
if(NOT VILO_NATIVE_BUILD)
    message(FATAL_ERROR "the site needs VILO_NATIVE_BUILD, a native build with its icons (make web gives it)")
endif()
file(GLOB VILO_PAGE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/site/*)
file(GLOB VILO_DEMO_SCRIPTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/samples/demo*.hai)
add_custom_command(OUTPUT ${VILO_SITE_DIR}/files.json ${VILO_SITE_DIR}/site.json
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSITE_DIR=${VILO_SITE_DIR}
        -DICON_DIR=${VILO_NATIVE_BUILD}/icons -P ${PROJECT_SOURCE_DIR}/cmake/WebSite.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/WebSite.cmake ${PROJECT_SOURCE_DIR}/cmake/WebSiteVersion.cmake
        ${VILO_PAGE_FILES} ${VILO_DEMO_SCRIPTS} ${PROJECT_SOURCE_DIR}/web/package-lock.json
        ${VILO_SITE_DIR}/vilo.wasm ${VILO_SITE_DIR}/vilo-async.wasm
        ${VILO_SITE_DIR}/image_import.wasm ${VILO_SITE_DIR}/image_import.js
    VERBATIM)
# The page's image importer: vilo-picture's framing, resampling and quantising with Debian's
# libimagequant built from its source package (tools/build_picture_wasm.sh fetches it once).
set(VILO_PICTURE_WASM_DIR ${CMAKE_BINARY_DIR}/picture)
file(GLOB VILO_PICTURE_WASM_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/picture_tool/wasm/*
    ${PROJECT_SOURCE_DIR}/web/import/*)
add_custom_command(OUTPUT ${VILO_SITE_DIR}/image_import.wasm ${VILO_SITE_DIR}/image_import.js
    COMMAND ${PROJECT_SOURCE_DIR}/tools/build_picture_wasm.sh ${VILO_PICTURE_WASM_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VILO_SITE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${VILO_PICTURE_WASM_DIR}/image_import.wasm
        ${VILO_PICTURE_WASM_DIR}/image_import.js ${VILO_SITE_DIR}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/build_picture_wasm.sh ${VILO_PICTURE_WASM_SOURCES}
        ${PROJECT_SOURCE_DIR}/src/picture_tool/import_core.cpp
        ${PROJECT_SOURCE_DIR}/src/picture_tool/geometry.cpp
    VERBATIM)
add_custom_target(vilo_site ALL DEPENDS ${VILO_SITE_DIR}/vilo.wasm ${VILO_SITE_DIR}/vilo-async.wasm
    ${VILO_SITE_DIR}/files.json ${VILO_SITE_DIR}/image_import.wasm)

enable_testing()
add_subdirectory(tests/web)
